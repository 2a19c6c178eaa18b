# The Windows program's resources: its icon, the application manifest (visual styles, DPI awareness, supported
# systems) and the version information, both carrying the project's version. Compiled by the resource
# compiler of the toolchain (windres for MinGW, rc for MSVC).
enable_language(RC)

get_filename_component(CW_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../res/windows ABSOLUTE)
set(CW_ICON ${CW_RESOURCE_DIR}/cratewise.ico)
set(CW_VERSION_PATCH ${PROJECT_VERSION_PATCH})
if(CW_VERSION_PATCH STREQUAL "")
    set(CW_VERSION_PATCH 0)
endif()
set(CW_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${CW_VERSION_PATCH}.0")
set(CW_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${CW_VERSION_PATCH},0")
set(CW_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/cratewise.manifest)
configure_file(${CW_RESOURCE_DIR}/cratewise.manifest.in ${CW_MANIFEST} @ONLY)
configure_file(${CW_RESOURCE_DIR}/cratewise.rc.in ${CMAKE_CURRENT_BINARY_DIR}/cratewise.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/cratewise.rc PROPERTIES OBJECT_DEPENDS "${CW_MANIFEST};${CW_ICON}")

# Gives an executable the program's resources.
function(cratewise_windows_resources target)
    target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/cratewise.rc)
endfunction()
