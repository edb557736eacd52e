# Debian's hardening flags (dpkg-buildflags with hardening=+all: fortified functions,
# the stack protector, read-only relocations bound at load time) for the optimised
# builds, which the package is made from. Only those flags are taken: the build keeps
# its own optimisation and debug settings. Sanitizer builds go without: fortified
# functions hide accesses from AddressSanitizer, and the debug build has no
# optimisation for them to work with.
option(DV_HARDENING "Build optimised builds with Debian's hardening flags" ON)
if(NOT DV_HARDENING OR NOT CMAKE_BUILD_TYPE MATCHES "Rel" OR CMAKE_CXX_FLAGS MATCHES "sanitize")
  return()
endif()
find_program(DV_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DV_DPKG_BUILDFLAGS)
  message(WARNING "dpkg-buildflags (package dpkg-dev) is missing: built without hardening flags")
  return()
endif()

function(dv_hardening_flags variable out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DV_DPKG_BUILDFLAGS} --get ${variable}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags INCLUDE REGEX
       "^(-D_FORTIFY_SOURCE=|-fstack-protector|-fstack-clash-protection|-fcf-protection|-Wformat|-Werror=format-security|-Wl,-z,(relro|now)$)")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

dv_hardening_flags(CPPFLAGS dv_hardening_cpp)
dv_hardening_flags(CXXFLAGS dv_hardening_compile)
dv_hardening_flags(LDFLAGS dv_hardening_link)
add_compile_options(${dv_hardening_cpp} ${dv_hardening_compile})
add_link_options(${dv_hardening_link})
list(JOIN dv_hardening_cpp " " shown_cpp)
list(JOIN dv_hardening_compile " " shown_compile)
list(JOIN dv_hardening_link " " shown_link)
message(STATUS "Hardening flags: ${shown_cpp} ${shown_compile} ${shown_link}")
