# What each module of DV_MODULES says of itself, in NAME/description.txt: plain ASCII
# (the option file declares ISO-8859-1), its first line the one line the settings
# window shows, then a blank line and the paragraphs of its XScreenSaver option file.
# Read at configure time into
#   DV_MODULE_LIST_DIR/built_modules.h  host::builtModules, {"NAME", "first line"} for
#                                       each module in the order of DV_MODULES, for the
#                                       host and the tests (target dormivue-module-list);
#   DV_MODULE_TEXT_DIR/NAME.txt         the paragraphs, for the option file.
# Each is rewritten only when it changes; editing a description reconfigures.
set(DV_MODULE_LIST_DIR ${CMAKE_BINARY_DIR}/module_list)
set(DV_MODULE_TEXT_DIR ${CMAKE_BINARY_DIR}/module_text)

# Writes `content` to `file` unless the file already holds it, so that what is built
# from it is not built again.
function(dv_write_if_changed file content)
  file(WRITE ${file}.new "${content}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()

# The description's first line into `line_var`, the paragraphs after it into `text_var`.
function(dv_read_module_description module line_var text_var)
  set(file ${module}/description.txt)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${file})
    message(FATAL_ERROR "${file} is missing: a module says there what it shows "
                        "(cmake/module_descriptions.cmake)")
  endif()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_SOURCE_DIR}/${file})
  file(READ ${CMAKE_SOURCE_DIR}/${file} content)
  if(content MATCHES "[^\n -~]")
    message(FATAL_ERROR "${file} holds more than plain ASCII text and line ends")
  endif()
  if(NOT content MATCHES "^([^\n]+)\n\n([^\n].*)$")
    message(FATAL_ERROR "${file} is not one line, a blank line and the paragraphs of the "
                        "option file")
  endif()
  set(${line_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${text_var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

set(dv_module_rows "")
foreach(module IN LISTS DV_MODULES)
  dv_read_module_description(${module} line text)
  string(REPLACE "\\" "\\\\" line "${line}")
  string(REPLACE "\"" "\\\"" line "${line}")
  string(APPEND dv_module_rows "    {\"${module}\", \"${line}\"},\n")
  dv_write_if_changed(${DV_MODULE_TEXT_DIR}/${module}.txt "${text}")
endforeach()
dv_write_if_changed(${DV_MODULE_LIST_DIR}/built_modules.h "\
// The modules of this build, in the order of DV_MODULES, each with the line it says of
// itself. Written by cmake/module_descriptions.cmake from NAME/description.txt.
#pragma once

namespace host {

struct BuiltModule {
  const char* name;         // its file name without .so, as DV_MODULES names it
  const char* description;  // the first line of NAME/description.txt
};

inline constexpr BuiltModule builtModules[] = {
${dv_module_rows}};

}  // namespace host
")

add_library(dormivue-module-list INTERFACE)
target_include_directories(dormivue-module-list INTERFACE ${DV_MODULE_LIST_DIR})
