# The desktop's side of `dormivue settings`: its entry in the menus (Settings) and its
# icon, Tessmap's own icon resource drawn as PNGs at build time by a small tool of the
# build tree, installed into the hicolor theme.
set(DV_DESKTOP_ICON_MODULE tessmap)
set(DV_DESKTOP_ICON_SIDES 48 96 256)

add_executable(dormivue-module-icon ${CMAKE_SOURCE_DIR}/host/tools/module_icon.cpp)
target_link_libraries(dormivue-module-icon PRIVATE dormivue-platform PNG::PNG)
set_target_properties(dormivue-module-icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(icon_dir ${CMAKE_BINARY_DIR}/desktop)
set(icons)
foreach(side IN LISTS DV_DESKTOP_ICON_SIDES)
  set(icon ${icon_dir}/${side}/dormivue-settings.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}/${side}
    COMMAND dormivue-module-icon $<TARGET_FILE:${DV_DESKTOP_ICON_MODULE}> ${side} ${icon}
    DEPENDS dormivue-module-icon ${DV_DESKTOP_ICON_MODULE}
    COMMENT "The settings icon at ${side}x${side}"
    VERBATIM)
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps)
endforeach()
add_custom_target(desktop-icons ALL DEPENDS ${icons})
install(FILES ${CMAKE_SOURCE_DIR}/host/dormivue-settings.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
