# kx4160-station's own command line, before any window: what it refuses is
# told on standard error with exit code 2, --version answers with 0.
#   cmake -DSTATION=<kx4160-station> -DWORK=<folder> -P station_program.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/twice.conf "serial_pattern = KX-[0-9]+\nreports = ${WORK}/reports\nreports = ${WORK}/other\n")
file(WRITE ${WORK}/bad-pattern.conf "serial_pattern = KX-[0-9\nreports = ${WORK}/reports\n")
file(WRITE ${WORK}/bad-option.conf "serial_pattern = KX-[0-9]+\nreports = ${WORK}/reports\ncard_no = two\n")

# ARGS,...|exit code|what standard error says
set(cases
  "--version|0|"
  "|2|--config FILE is needed"
  "--config,${WORK}/missing.conf|2|missing.conf: no such file. The line's engineer writes"
  "--config,${WORK}/twice.conf|2|line 3: 'reports' is given twice"
  "--config,${WORK}/bad-pattern.conf|2|serial_pattern is not a regular expression"
  "--config,${WORK}/bad-option.conf|2|bad-option.conf: --card-no"
  "--config,${WORK}/twice.conf,--skip-digital|2|--skip-digital"
)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 args)
  list(GET parts 1 code)
  list(LENGTH parts n)
  set(says "")
  if(n GREATER 2)
    list(GET parts 2 says)
  endif()
  string(REPLACE "," ";" args "${args}")
  execute_process(COMMAND ${STATION} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 60)
  if(NOT rc EQUAL code)
    message(FATAL_ERROR "kx4160-station ${args}: exit ${rc}, expected ${code}\n${out}${err}")
  endif()
  string(FIND "${err}" "${says}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "kx4160-station ${args}: standard error does not say '${says}':\n${err}")
  endif()
endforeach()
if(EXISTS ${WORK}/reports)
  message(FATAL_ERROR "a refused configuration made its reports folder")
endif()
