# dv_add_module(NAME SOURCES... [PARTS SOURCES...]): the saver module library NAME.so,
# with the frame built in, that exports exactly SAVER_PROC and MODULESOURCE_VERSION.
# PARTS are the module's pieces that its tests build without the library: a static
# library NAME-parts, linked into the module, that brings the module's folder and the
# frame's headers with it.
set(DV_MODULE_VERSION_SCRIPT ${CMAKE_SOURCE_DIR}/cmake/module.map)

# Everything built into a module library. Unique symbols would make dlclose a no-op,
# and a later load would not start afresh; clang makes none and has no switch for them.
function(dv_module_compile_options target)
  target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden
                                           $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
endfunction()

function(dv_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PARTS")
  add_library(${name} SHARED ${arg_UNPARSED_ARGUMENTS} $<TARGET_OBJECTS:dormivue-frame>)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/frame/include
                                             ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE dormivue-platform)
  dv_module_compile_options(${name})
  if(arg_PARTS)
    add_library(${name}-parts STATIC ${arg_PARTS})
    target_include_directories(${name}-parts PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
                                                    ${CMAKE_SOURCE_DIR}/frame/include)
    target_link_libraries(${name}-parts PUBLIC dormivue-platform)
    dv_module_compile_options(${name}-parts)
    target_link_libraries(${name} PRIVATE ${name}-parts)
  endif()
  # Under clang's sanitizers the runtime lives in the executable, so a module is left
  # with undefined sanitizer symbols until it is loaded.
  target_link_options(${name} PRIVATE -Wl,--version-script=${DV_MODULE_VERSION_SCRIPT}
                                      $<$<NOT:$<BOOL:${DV_FUZZ}>>:-Wl,--no-undefined>)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${DV_MODULE_OUTPUT_DIR}
    LINK_DEPENDS ${DV_MODULE_VERSION_SCRIPT}
    INSTALL_RPATH "$ORIGIN/../platform")
  install(TARGETS ${name} LIBRARY DESTINATION ${DV_INSTALL_MODULE_SUBDIR})
endfunction()
