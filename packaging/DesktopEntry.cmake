# Run when installing: writes the desktop entry (from ORV_DESKTOP_TEMPLATE)
# into the install tree's ORV_DESKTOP_DATADIR, with the path the program is
# installed at. The prefix is the one of this install (CMAKE_INSTALL_PREFIX:
# --prefix, or /usr in the package; DESTDIR in front when staged).
set(_command "${CMAKE_INSTALL_PREFIX}/${ORV_DESKTOP_BINDIR}/orvanto")
get_filename_component(_command "${_command}" ABSOLUTE)
# The desktop entry format: a percent sign is doubled; a path with a blank or
# another reserved character is put in double quotes, inside which a double
# quote, a backquote, a dollar sign and a backslash take a backslash.
string(REPLACE "%" "%%" _exec "${_command}")
if(_exec MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" _exec "${_exec}")
  foreach(_c "\"" "`" "$")
    string(REPLACE "${_c}" "\\${_c}" _exec "${_exec}")
  endforeach()
  set(_exec "\"${_exec}\"")
endif()
# In the entry's text a backslash is itself escaped once more.
string(REPLACE "\\" "\\\\" ORV_DESKTOP_EXEC "${_exec}")
set(_output "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ORV_DESKTOP_DATADIR}/orvanto.desktop")
message(STATUS "Installing: ${_output}")
configure_file("${ORV_DESKTOP_TEMPLATE}" "${_output}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_output}")
