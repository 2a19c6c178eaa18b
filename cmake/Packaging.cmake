# Install layout and packages: the Debian package through CPack on Linux; on Windows the portable folder, from
# which the NSIS installer and the portable zip are made (target windows_packages).
include(GNUInstallDirs)

set(CW_APP_ID example.cratewise.CratewiseClient)
# The maker's address is written down once, with the program's other product facts.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/src/core/client/product.hpp CW_MAKER_LINE REGEX "kMakerUrl = ")
string(REGEX REPLACE ".*kMakerUrl = \"([^\"]+)\".*" "\\1" CW_MAKER_URL "${CW_MAKER_LINE}")
set(CW_MAINTAINER "Cratewise Client developers <developers@cratewise.example>")
set(CW_SUMMARY "Accessible keyboard-driven client for the Discogs music database")
# Release dates follow SOURCE_DATE_EPOCH when it is set, so a release build is reproducible.
string(TIMESTAMP CW_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP CW_RELEASE_TIME_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(CW_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(CW_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/packaging)

# Reads the manifest of a release through the program's own update check; scripts/test-packages.sh runs it on
# what scripts/release.sh wrote, on the machine that made the release.
if(CRATEWISE_TESTS AND TARGET cratewise_test_support AND NOT WIN32)
    add_executable(release_manifest_test ${CW_PACKAGING_DIR}/tests/release_manifest_test.cpp)
    target_link_libraries(release_manifest_test PRIVATE cratewise_test_support)
endif()

if(NOT TARGET cratewise)
    return()
endif()

if(WIN32)
    # A flat folder: the program, its licence and the notices of the libraries linked into it.
    install(TARGETS cratewise RUNTIME DESTINATION .)
    install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
    file(GLOB CW_LICENSE_TEXTS ${CW_PACKAGING_DIR}/licenses/*.txt)
    install(FILES ${CW_LICENSE_TEXTS} DESTINATION licenses)

    find_program(CW_MAKENSIS makensis)
    if(CW_MAKENSIS)
        set(stage_root ${CMAKE_CURRENT_BINARY_DIR}/package-stage)
        set(stage ${stage_root}/CratewiseClient)
        set(installer ${CMAKE_CURRENT_BINARY_DIR}/CratewiseClient-${PROJECT_VERSION}-setup.exe)
        set(portable ${CMAKE_CURRENT_BINARY_DIR}/CratewiseClient-${PROJECT_VERSION}-portable.zip)
        add_custom_target(windows_packages
            COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage_root}
            COMMAND ${CMAKE_COMMAND} --install ${CMAKE_CURRENT_BINARY_DIR} --prefix ${stage} --strip
            COMMAND ${CW_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage}
                    -DOUTFILE=${installer} -DMAKER_URL=${CW_MAKER_URL} ${CW_PACKAGING_DIR}/windows/installer.nsi
            COMMAND ${CMAKE_COMMAND} -E rm -f ${portable}
            COMMAND ${CMAKE_COMMAND} -E chdir ${stage_root}
                    ${CMAKE_COMMAND} -E tar cf ${portable} --format=zip CratewiseClient
            DEPENDS cratewise
            BYPRODUCTS ${installer} ${portable}
            COMMENT "Windows installer and portable zip"
            VERBATIM)
    endif()
    return()
endif()

# Linux: the program, its desktop entry, AppStream metadata, icons, manual page and Debian documentation.
install(TARGETS cratewise RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_file(${CW_PACKAGING_DIR}/linux/cratewise-client.desktop.in ${CW_GENERATED_DIR}/${CW_APP_ID}.desktop @ONLY)
configure_file(${CW_PACKAGING_DIR}/linux/cratewise-client.metainfo.xml.in
               ${CW_GENERATED_DIR}/${CW_APP_ID}.metainfo.xml @ONLY)
configure_file(${CW_PACKAGING_DIR}/linux/changelog.in ${CW_GENERATED_DIR}/changelog @ONLY)
configure_file(${CW_PACKAGING_DIR}/linux/cratewise.1.in ${CW_GENERATED_DIR}/cratewise.1 @ONLY)
install(FILES ${CW_GENERATED_DIR}/${CW_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CW_GENERATED_DIR}/${CW_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CW_PACKAGING_DIR}/icons/cratewise-client.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${CW_APP_ID}.svg)

# Debian wants manual pages and changelogs compressed without a time stamp.
find_program(CW_GZIP gzip REQUIRED)
set(generated_docs ${CW_GENERATED_DIR}/cratewise.1.gz ${CW_GENERATED_DIR}/changelog.gz)
add_custom_command(OUTPUT ${CW_GENERATED_DIR}/cratewise.1.gz
    COMMAND ${CW_GZIP} -9nkf ${CW_GENERATED_DIR}/cratewise.1
    DEPENDS ${CW_GENERATED_DIR}/cratewise.1 VERBATIM)
add_custom_command(OUTPUT ${CW_GENERATED_DIR}/changelog.gz
    COMMAND ${CW_GZIP} -9nkf ${CW_GENERATED_DIR}/changelog
    DEPENDS ${CW_GENERATED_DIR}/changelog VERBATIM)

# The bitmap icons are drawn from the one SVG at build time.
set(CW_ICON_SIZES 16 24 32 48 64 128 256)
find_program(CW_RSVG_CONVERT rsvg-convert)
set(generated_icons)
if(CW_RSVG_CONVERT)
    foreach(size IN LISTS CW_ICON_SIZES)
        set(png ${CW_GENERATED_DIR}/icons/${size}x${size}/${CW_APP_ID}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CW_GENERATED_DIR}/icons/${size}x${size}
            COMMAND ${CW_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${CW_PACKAGING_DIR}/icons/cratewise-client.svg
            DEPENDS ${CW_PACKAGING_DIR}/icons/cratewise-client.svg VERBATIM)
        list(APPEND generated_icons ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
else()
    message(WARNING "rsvg-convert not found: the PNG icons are left out of the install (package librsvg2-bin)")
endif()
add_custom_target(cratewise_packaging_files ALL DEPENDS ${generated_docs} ${generated_icons})

install(FILES ${CW_GENERATED_DIR}/cratewise.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(CW_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/cratewise-client)
install(FILES ${CW_PACKAGING_DIR}/linux/copyright ${CW_GENERATED_DIR}/changelog.gz DESTINATION ${CW_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cratewise-client)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Cratewise Client developers")
set(CPACK_PACKAGE_CONTACT "${CW_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CW_SUMMARY}")
set(CPACK_PACKAGE_HOMEPAGE_URL ${CW_MAKER_URL})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CW_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary on the first line and indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Cratewise Client searches the Discogs music database and keeps your record
collection and wantlist. It is made for people who work with a screen reader
such as Orca and the keyboard: one window with five pages of plain native
controls, where every fact is plain text that the keyboard reaches.")
include(CPack)
