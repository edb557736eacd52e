# dv_add_module(NAME SOURCES...): a saver module library NAME.so that builds the frame
# in and exports exactly SAVER_PROC and MODULESOURCE_VERSION.
set(DV_MODULE_VERSION_SCRIPT ${CMAKE_SOURCE_DIR}/cmake/module.map)

function(dv_add_module name)
  add_library(${name} SHARED ${ARGN} $<TARGET_OBJECTS:dormivue-frame>)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/frame/include
                                             ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE dormivue-platform)
  # Unique symbols would make dlclose a no-op, and a later load would not start afresh.
  # Clang makes no unique symbols and has no switch for them.
  target_compile_options(${name} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden
                                         $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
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
