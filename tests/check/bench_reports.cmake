# kx4160-check as a station runs it: the limits file, the identity and the
# three report files through the program's own command line, and a limits
# file with an error refused before anything is checked.
# Run with -DCHECK=path/to/kx4160-check -DLIMITS=default-limits -DWORK=folder.
cmake_policy(SET CMP0007 NEW)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# expect(MESSAGE CONDITION...): fails with MESSAGE unless the if() condition holds.
function(expect what)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${what}")
  endif()
endfunction()

file(READ ${LIMITS} limits)
string(REPLACE "version = 1" "version = 7" limits "${limits}")
string(REPLACE "noise_pp_max_codes = 24" "noise_pp_max_codes = 30" limits "${limits}")
file(WRITE ${WORK}/line3.conf "${limits}")
file(SHA256 ${WORK}/line3.conf hash)

# The first bench in English, the second in Chinese (the default): the head
# names the board and the limits in either.
foreach(serial KX-1 KX-2)
  if(serial STREQUAL KX-1)
    set(language --language en)
    set(board "board: serial ${serial}, operator 张工, fixture bench 3\n")
    set(limits_line "limits: \"KX4160 default limits\" version 7, ${WORK}/line3.conf, sha256 ${hash}\n")
  else()
    set(language)
    set(board "被测板卡：序列号 ${serial}、操作员 张工、夹具 bench 3\n")
    set(limits_line "限值：“KX4160 default limits” 版本 7，${WORK}/line3.conf，sha256 ${hash}\n")
  endif()
  execute_process(
    COMMAND ${CHECK} --duration 2 --limits ${WORK}/line3.conf --serial ${serial} --operator 张工
            --fixture "bench 3" --json-file ${WORK}/${serial}.json --junit ${WORK}/${serial}.xml --log ${WORK}/log.csv
            ${language}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect("${serial}: exit ${rc}\n${out}${err}" rc EQUAL 0)
  string(FIND "${out}" "${board}" at)
  expect("no board line:\n${out}" at GREATER -1)
  string(FIND "${out}" "${limits_line}" at)
  expect("no limits line:\n${out}" at GREATER -1)

  file(READ ${WORK}/${serial}.json json)
  string(JSON verdict GET "${json}" verdict)
  string(JSON got GET "${json}" identity serial)
  string(JSON sha GET "${json}" limits sha256)
  string(JSON pp GET "${json}" limits values noise_pp_max_codes)
  expect("JSON: ${verdict} ${got} ${sha} ${pp}"
         verdict STREQUAL PASS AND got STREQUAL ${serial} AND sha STREQUAL ${hash} AND pp EQUAL 30)
  file(READ ${WORK}/${serial}.xml xml)
  string(FIND "${xml}" "<testsuite name=\"kx4160-check ${serial}\"" at)
  expect("JUnit:\n${xml}" at GREATER -1)
endforeach()

file(STRINGS ${WORK}/log.csv lines ENCODING UTF-8)
list(LENGTH lines n)
expect("log: ${lines}" n EQUAL 3)
list(GET lines 0 head)
expect("log header: ${head}"
       head STREQUAL "time,serial,operator,fixture,verdict,failed_steps,total_seconds,limits_sha256,not_tested,backend")
list(GET lines 2 last)
expect("log line: ${last}" last MATCHES "^[^,]+,KX-2,张工,bench 3,PASS,,[0-9.]+,${hash},,sim$")

# One wrong key: exit 2, the file and line named, no report written.
file(APPEND ${WORK}/line3.conf "noise_pp_max = 30\n")
file(READ ${WORK}/line3.conf conf)
string(REGEX MATCHALL "\n" ends "${conf}")
list(LENGTH ends line)
execute_process(COMMAND ${CHECK} --language en --limits ${WORK}/line3.conf --junit ${WORK}/bad.xml
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect("bad limits: exit ${rc}" rc EQUAL 2)
string(FIND "${err}" "limits file ${WORK}/line3.conf:${line}: unknown key \"noise_pp_max\"" at)
expect("bad limits message:\n${err}" at GREATER -1)
expect("a report of a run that did not start" NOT EXISTS ${WORK}/bad.xml)
