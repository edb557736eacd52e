# The Debian package: `cpack -G DEB` in the release build tree (or the `package-deb`
# target). Dependencies come from the libraries actually linked (dpkg-shlibdeps).
find_program(DV_GZIP gzip REQUIRED)

# Debian wants the manual page and the changelog compressed, without a time stamp in them.
function(dv_gzip_for_install source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${DV_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

# A packager names themselves here instead of editing files; the default is no one's.
set(DV_PACKAGE_MAINTAINER "Dormivue developers <dormivue@example.invalid>" CACHE STRING
    "the Debian package's maintainer, as NAME <ADDRESS> (the default address is a placeholder)")

set(dv_package_dir ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${dv_package_dir})

# The copyright file in Debian's machine-readable form, its licence text taken from
# LICENSE: the holder from its first line, the notice from the rest, each line indented
# and each empty line a lone dot.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE dv_licence)
if(NOT dv_licence MATCHES "^Copyright (\\(c\\) )?([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE does not begin with its copyright line and an empty line")
endif()
set(DV_COPYRIGHT "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n+$" "" dv_notice "${CMAKE_MATCH_3}")
string(REPLACE "\n\n" "\n.\n" dv_notice "${dv_notice}")
string(REPLACE "\n" "\n " DV_LICENCE_TEXT " ${dv_notice}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/copyright.in ${dv_package_dir}/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${dv_package_dir}/changelog @ONLY)

dv_gzip_for_install(${CMAKE_SOURCE_DIR}/host/dormivue.1 ${dv_package_dir}/dormivue.1.gz)
dv_gzip_for_install(${dv_package_dir}/changelog ${dv_package_dir}/changelog.gz)
add_custom_target(dormivue-docs ALL
  DEPENDS ${dv_package_dir}/dormivue.1.gz ${dv_package_dir}/changelog.gz)

install(FILES ${dv_package_dir}/dormivue.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${dv_package_dir}/copyright ${dv_package_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian reports of the package and why it holds no fault: cmake/debian/lintian-overrides.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME dormivue)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dormivue)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${DV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "four screen-saver modules and their saver host")
set(CPACK_PACKAGE_DESCRIPTION
  "Dormivue runs four screen savers: a map coloured with four colours (Tessmap),
a trail of bouncing lines (Caromel), a flight through white stars (Astrevo)
and blinking keyboard lights (Ledwink). The dormivue program shows them full
screen, records them as animated GIFs, and runs them as XScreenSaver hacks.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Release builds carry line tables for debugging; the package does not.
set(CPACK_STRIP_FILES ON)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/strip_notes.cmake
               ${CMAKE_BINARY_DIR}/package/strip_notes.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/package/strip_notes.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

add_custom_target(package-deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  USES_TERMINAL)
