# dv_wayland_protocol(XML OUT_VAR): the client side of a Wayland protocol, generated from
# its description by wayland-scanner into the current build folder; the generated code
# is appended to OUT_VAR, the header is XML's name with -client-protocol.h.
find_package(PkgConfig REQUIRED)
pkg_get_variable(wayland_scanner wayland-scanner wayland_scanner)

function(dv_wayland_protocol xml out)
  get_filename_component(name ${xml} NAME_WE)
  set(header ${CMAKE_CURRENT_BINARY_DIR}/${name}-client-protocol.h)
  set(code ${CMAKE_CURRENT_BINARY_DIR}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header}
    COMMAND ${wayland_scanner} client-header ${xml} ${header}
    DEPENDS ${xml} VERBATIM)
  add_custom_command(OUTPUT ${code}
    COMMAND ${wayland_scanner} private-code ${xml} ${code}
    DEPENDS ${xml} ${header} VERBATIM)
  set(${out} ${${out}} ${code} PARENT_SCOPE)
endfunction()
