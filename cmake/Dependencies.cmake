# Imported targets for the libraries, named cratewise::<name> so the native and the cross build can
# provide them differently.
# A native Windows build takes the libraries from vcpkg's CMake packages; Linux and the MinGW cross build
# (cmake/toolchains/mingw-w64-x86_64.cmake) read pkg-config files.
if(DEFINED VCPKG_TOOLCHAIN OR MSVC)
    set(CW_FROM_VCPKG ON)
else()
    set(CW_FROM_VCPKG OFF)
    find_package(PkgConfig REQUIRED)
endif()

find_package(nlohmann_json 3.11 QUIET)
add_library(cratewise::json INTERFACE IMPORTED)
if(nlohmann_json_FOUND)
    target_link_libraries(cratewise::json INTERFACE nlohmann_json::nlohmann_json)
else()
    # The cross compiler does not search the host's include folder, where the header-only package lives.
    find_path(CW_JSON_INCLUDE_DIR nlohmann/json.hpp REQUIRED)
    target_include_directories(cratewise::json INTERFACE ${CW_JSON_INCLUDE_DIR})
endif()

add_library(cratewise::curl INTERFACE IMPORTED)
add_library(cratewise::pcre2 INTERFACE IMPORTED)
add_library(cratewise::utf8proc INTERFACE IMPORTED)
if(CW_FROM_VCPKG)
    find_package(CURL CONFIG REQUIRED)
    find_package(PCRE2 CONFIG REQUIRED COMPONENTS 8BIT)
    find_package(utf8proc CONFIG REQUIRED)
    target_link_libraries(cratewise::curl INTERFACE CURL::libcurl)
    target_link_libraries(cratewise::pcre2 INTERFACE PCRE2::8BIT)
    target_link_libraries(cratewise::utf8proc INTERFACE utf8proc::utf8proc)
else()
    pkg_check_modules(CW_CURL REQUIRED IMPORTED_TARGET libcurl)
    pkg_check_modules(CW_PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
    pkg_check_modules(CW_UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
    target_link_libraries(cratewise::curl INTERFACE PkgConfig::CW_CURL)
    target_link_libraries(cratewise::pcre2 INTERFACE PkgConfig::CW_PCRE2)
    target_link_libraries(cratewise::utf8proc INTERFACE PkgConfig::CW_UTF8PROC)
    if(WIN32)
        # Static libraries: what they need in turn is only in their private link flags.
        target_link_libraries(cratewise::curl INTERFACE ${CW_CURL_STATIC_LDFLAGS})
    endif()
endif()

add_library(cratewise::platform_deps INTERFACE IMPORTED)
if(WIN32)
    # DPAPI, the known folders, the shell's open operation, COM strings.
    target_link_libraries(cratewise::platform_deps INTERFACE crypt32 shell32 ole32 oleaut32 uuid)
else()
    pkg_check_modules(CW_SECRET REQUIRED IMPORTED_TARGET libsecret-1)
    pkg_check_modules(CW_SODIUM REQUIRED IMPORTED_TARGET libsodium)
    target_link_libraries(cratewise::platform_deps INTERFACE PkgConfig::CW_SECRET PkgConfig::CW_SODIUM)
endif()

if(CRATEWISE_GUI)
    find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base adv)
    add_library(cratewise::wx INTERFACE IMPORTED)
    target_include_directories(cratewise::wx INTERFACE ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(cratewise::wx INTERFACE ${wxWidgets_DEFINITIONS})
    target_compile_options(cratewise::wx INTERFACE ${wxWidgets_CXX_FLAGS})
    # wx-config of a MinGW build asks for the GUI subsystem for everything that links wx; the program asks
    # for it itself (WIN32), and the test programs stay console programs.
    list(FILTER wxWidgets_LIBRARIES EXCLUDE REGEX "^-mwindows$|^-Wl,--subsystem,windows$")
    target_link_libraries(cratewise::wx INTERFACE ${wxWidgets_LIBRARIES})
    if(NOT WIN32)
        pkg_check_modules(CW_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
        target_link_libraries(cratewise::wx INTERFACE PkgConfig::CW_GTK)
    endif()
endif()
