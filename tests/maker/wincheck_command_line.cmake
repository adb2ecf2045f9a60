# kx4160-wincheck's command line, and its stop at the first maker's library
# or function that is missing: exit 2, and no check reported after it.
# Run with -DWINCHECK=program -DSTANDINS=folder -DWITHOUT_QUERYBUF=folder -DWORK=folder
# -DVERSION=the programs' version.
cmake_policy(SET CMP0007 NEW)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/no-acqdrv ${WORK}/no-querybuf)
foreach(lib PortKit SlotScan)
  file(CREATE_LINK ${STANDINS}/lib${lib}.so ${WORK}/no-acqdrv/lib${lib}.so SYMBOLIC)
  file(CREATE_LINK ${STANDINS}/lib${lib}.so ${WORK}/no-querybuf/lib${lib}.so SYMBOLIC)
endforeach()
file(CREATE_LINK ${WITHOUT_QUERYBUF}/libacqdrv.so ${WORK}/no-querybuf/libacqdrv.so SYMBOLIC)

# One case a line: name | arguments (,-separated) | exit code | text on standard output | text on standard error.
set(cases
  "help|--help,--language,en|0|Usage: kx4160-wincheck [--maker-lib-dir DIR] [--trace FILE] [--marker FILE]|"
  "help in Chinese|--help|0|用法：kx4160-wincheck [--maker-lib-dir DIR]|"
  "version|--version|0|kx4160-wincheck ${VERSION}\n|"
  "no libraries|--language,en,--maker-lib-dir,${WORK}/nowhere|2|verdict: ERROR: SlotScan.DLL: cannot load|libSlotScan.so"
  "no acqdrv|--language,en,--maker-lib-dir,${WORK}/no-acqdrv|2|verdict: ERROR: acqdrv.dll: cannot load|libacqdrv.so"
  "no QueryBuf|--language,en,--maker-lib-dir,${WORK}/no-querybuf|2|verdict: ERROR: acqdrv.dll: |QueryBuf"
  "flag given a value|--language,en,--help=yes|2||--help takes no value"
  "trace twice|--language,en,--trace,${WORK}/a,--trace,${WORK}/b|2||--trace is given twice"
  "empty trace|--language,en,--trace=|2||--trace takes a file name, not an empty one"
  "marker without its file|--language,en,--marker|2||--marker takes a file name"
  "unknown option|--language,en,--card,sim|2||unknown option --card"
  "unknown option in Chinese|--card,sim|2||未知选项 --card"
  "stray argument|--language,en,now|2||unexpected argument now"
  "a language it does not have|--language,fr|2||--language 的值应为 zh_CN 或 en"
)
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 name)
  list(GET fields 1 args)
  list(GET fields 2 expected)
  list(GET fields 3 stdout_text)
  list(GET fields 4 stderr_text)
  string(REPLACE "," ";" args "${args}")
  execute_process(COMMAND ${WINCHECK} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 60)
  set(seen "${name}: exit ${rc}\n--- stdout\n${out}--- stderr\n${err}")
  if(NOT rc EQUAL expected)
    message(FATAL_ERROR "${name}: exit ${rc}, expected ${expected}\n${seen}")
  endif()
  string(FIND "${out}" "${stdout_text}" at_out)
  string(FIND "${err}" "${stderr_text}" at_err)
  if(at_out EQUAL -1 OR at_err EQUAL -1)
    message(FATAL_ERROR "${name}: expected \"${stdout_text}\" on standard output and \"${stderr_text}\" on standard error\n${seen}")
  endif()
  # Nothing is checked after a refusal or a missing library.
  if(NOT expected EQUAL 0 AND out MATCHES "(^|\n)(ok|FAIL) ")
    message(FATAL_ERROR "${name}: a check reported after the stop\n${seen}")
  endif()
endforeach()
