# dormivue idle in the user's session: a systemd user unit (part of
# graphical-session.target) and an XDG autostart entry. Either starts it; a second
# one ends at once, naming the first. Desktops read autostart entries from /etc/xdg
# alone, whatever the prefix.
install(FILES ${CMAKE_SOURCE_DIR}/host/session_files/dormivue-idle.service
        DESTINATION lib/systemd/user)
install(FILES ${CMAKE_SOURCE_DIR}/host/session_files/dormivue-idle.desktop
        DESTINATION /etc/xdg/autostart)
# A file under /etc is the administrator's to change: the package marks it a conffile
# (set before package.cmake includes CPack).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/session)
file(WRITE ${CMAKE_BINARY_DIR}/session/conffiles "/etc/xdg/autostart/dormivue-idle.desktop\n")
list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/session/conffiles)
