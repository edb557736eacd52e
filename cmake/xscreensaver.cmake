# XScreenSaver's side of the modules: a program per module (dormivue-MODULE, a link to
# dormivue) and the option file its settings window reads for that program, written
# by `dormivue xscreensaver-options` from the module's settings table. Installed where
# Debian's xscreensaver looks with the prefix /usr: its hack folder (XScreenSaver also
# finds the programs on PATH) and its config folder.
set(DV_XSCREENSAVER_HACK_DIR "${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver" CACHE STRING
    "where the dormivue-MODULE programs are installed, relative to the prefix")
set(DV_XSCREENSAVER_CONFIG_DIR "${CMAKE_INSTALL_DATADIR}/xscreensaver/config" CACHE STRING
    "where their XScreenSaver option files are installed, relative to the prefix")

set(options_dir ${CMAKE_BINARY_DIR}/xscreensaver)
set(option_files)
foreach(module IN LISTS DV_MODULES)
  set(program dormivue-${module})
  set(file ${options_dir}/${program}.xml)
  # What the settings window says of the module: the paragraphs of MODULE/description.txt
  # (cmake/module_descriptions.cmake).
  set(description ${DV_MODULE_TEXT_DIR}/${module}.txt)
  # A profile of its own: writing the file never touches the user's.
  add_custom_command(OUTPUT ${file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${options_dir}
    COMMAND ${CMAKE_COMMAND} -E env DORMIVUE_MODULE_PATH=${DV_MODULE_OUTPUT_DIR}
            USER_INI=${options_dir}/scratch-profile.db
            sh -c "\"$1\" xscreensaver-options ${module} --description \"$3\" > \"$2\""
            sh $<TARGET_FILE:dormivue> ${file} ${description}
    DEPENDS dormivue ${module} ${description}
    COMMENT "XScreenSaver option file for ${program}"
    VERBATIM)
  list(APPEND option_files ${file})
  # The programs in the build tree too, beside dormivue, for the tests.
  add_custom_command(TARGET dormivue POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink dormivue $<TARGET_FILE_DIR:dormivue>/${program}
    VERBATIM)
  install(FILES ${file} DESTINATION ${DV_XSCREENSAVER_CONFIG_DIR})
  install(CODE "
    set(hack_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${DV_XSCREENSAVER_HACK_DIR}\")
    file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/${DV_XSCREENSAVER_HACK_DIR}\"
         \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/dormivue\")
    file(MAKE_DIRECTORY \"\${hack_dir}\")
    message(STATUS \"Installing: \${hack_dir}/${program} -> \${target}\")
    file(CREATE_LINK \"\${target}\" \"\${hack_dir}/${program}\" SYMBOLIC)")
endforeach()
add_custom_target(xscreensaver-options ALL DEPENDS ${option_files})
