# Run by CPack on its staging tree before the package is made: the compiler's notes
# (.comment, .note) are of no use in an installed program, and Debian's tools remove
# them too. CPack's own stripping keeps them.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND "@CMAKE_OBJCOPY@" --remove-section=.comment --remove-section=.note
                          "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
