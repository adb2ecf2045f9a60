# kx4160-test where its windows cannot open: no display named, or one named
# that nothing answers. Each ends with exit code 2 and a sentence that says
# so, never with Qt's abort and its advice to reinstall.
# Run with -DPROGRAM=kx4160-test.
cmake_policy(SET CMP0007 NEW)
# Nothing listens on this X display: no socket of the number, no server.
set(absent_display ":7391")
if(EXISTS /tmp/.X11-unix/X7391)
  message(FATAL_ERROR "an X server answers on ${absent_display}: the case needs a display nobody serves")
endif()

# One case a line: name | DISPLAY | what standard error says, <semi> for a
# semicolon (a CMake list's separator).
set(advice "start it on a desktop<semi> kx4160-check tests a card without one")
set(cases
  "no display named||kx4160-test: no display: ${advice}"
  "a display nothing answers|${absent_display}|kx4160-test: no display: cannot open a window on \"${absent_display}\"<semi> ${advice}"
)
# The tests' own platform is offscreen, which needs no display.
unset(ENV{QT_QPA_PLATFORM})
unset(ENV{WAYLAND_DISPLAY})
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 name)
  list(GET fields 1 display)
  list(GET fields 2 said)
  string(REPLACE "<semi>" ";" said "${said}")
  if(display STREQUAL "")
    unset(ENV{DISPLAY})
  else()
    set(ENV{DISPLAY} "${display}")
  endif()
  execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(seen "${name}: exit ${rc}\n--- stdout\n${out}--- stderr\n${err}")
  if(NOT rc STREQUAL "2")
    message(FATAL_ERROR "${name}: exit ${rc}, expected 2\n${seen}")
  endif()
  string(FIND "${err}" "${said}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: standard error does not say \"${said}\"\n${seen}")
  endif()
  string(FIND "${err}" "einstall" reinstall)
  if(NOT reinstall EQUAL -1)
    message(FATAL_ERROR "${name}: Qt's advice to reinstall is shown\n${seen}")
  endif()
endforeach()
