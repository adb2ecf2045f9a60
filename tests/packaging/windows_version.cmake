# The Windows version of a build, MAJOR.MINOR.BUILD: the build number from
# KX_BUILD_NUMBER or the count of commits, a stop where there is neither, and
# a stop at a field past 255.255.65535.
# Run with -DMODULE=cmake/WindowsVersion.cmake -DSOURCE_DIR=the sources -DWORK=a folder.
cmake_policy(SET CMP0007 NEW)
find_package(Git REQUIRED)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tarball)

# A history of three commits, and a shallow clone of it with one.
set(history ${WORK}/history)
file(MAKE_DIRECTORY ${history})
set(git ${GIT_EXECUTABLE} -C ${history} -c user.name=kx -c user.email=kx@localhost)
execute_process(COMMAND ${GIT_EXECUTABLE} -C ${history} init -q COMMAND_ERROR_IS_FATAL ANY)
foreach(n 1 2 3)
  file(WRITE ${history}/file "${n}\n")
  execute_process(COMMAND ${git} add file COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${git} commit -q -m "commit ${n}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
execute_process(COMMAND ${GIT_EXECUTABLE} clone -q --depth 1 file://${history} ${WORK}/shallow
                COMMAND_ERROR_IS_FATAL ANY)

# One case a line: name | sources | MAJOR | MINOR | KX_BUILD_NUMBER ("-": not
# set) | exit code | what is printed (the version, or part of the refusal).
set(cases
  "the count of commits|${history}|0|1|-|0|0.1.3"
  "KX_BUILD_NUMBER wins over the count|${history}|0|1|431|0|0.1.431"
  "KX_BUILD_NUMBER where there is no history|${WORK}/tarball|0|1|17|0|0.1.17"
  "the largest build Windows compares|${WORK}/tarball|255|255|65535|0|255.255.65535"
  "no history and no KX_BUILD_NUMBER|${WORK}/tarball|0|1|-|1|has no git history"
  "a shallow clone and no KX_BUILD_NUMBER|${WORK}/shallow|0|1|-|1|is a shallow clone"
  "a build past 65535|${WORK}/tarball|0|1|65536|1|its build field 65536 passes 65535"
  "a build far past 65535|${WORK}/tarball|0|1|99999999999999999999|1|passes 65535"
  "a major past 255|${WORK}/tarball|256|1|1|1|its major field 256 passes 255"
  "a minor past 255|${WORK}/tarball|0|256|1|1|its minor field 256 passes 255"
  "a build number that is not a number|${WORK}/tarball|0|1|12a|1|is \"12a\", not a whole number"
  "an empty build number|${WORK}/tarball|0|1||1|is \"\", not a whole number"
)
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 name)
  list(GET fields 1 sources)
  list(GET fields 2 major)
  list(GET fields 3 minor)
  list(GET fields 4 number)
  list(GET fields 5 expected)
  list(GET fields 6 said)
  if(number STREQUAL "-")
    unset(ENV{KX_BUILD_NUMBER})
  else()
    set(ENV{KX_BUILD_NUMBER} "${number}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DMAJOR=${major} -DMINOR=${minor} -DSOURCE_DIR=${sources} -P ${MODULE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(seen "${name}: exit ${rc}\n--- stdout\n${out}--- stderr\n${err}")
  if(NOT rc EQUAL expected)
    message(FATAL_ERROR "${name}: exit ${rc}, expected ${expected}\n${seen}")
  endif()
  # The version is the whole of what a good case prints; a refusal names its cause.
  string(REGEX REPLACE "[ \n]+" " " flat "${err}")
  if(expected EQUAL 0 AND NOT err STREQUAL "${said}\n")
    message(FATAL_ERROR "${name}: printed \"${err}\", not the version ${said}\n${seen}")
  endif()
  string(FIND "${flat}" "${said}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: does not say \"${said}\"\n${seen}")
  endif()
endforeach()

# The sources of this build count as its history does.
unset(ENV{KX_BUILD_NUMBER})
execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --is-shallow-repository
                OUTPUT_VARIABLE shallow RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(rc EQUAL 0 AND shallow STREQUAL "false")
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-list --count HEAD
                  OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} -DMAJOR=0 -DMINOR=1 -DSOURCE_DIR=${SOURCE_DIR} -P ${MODULE}
                  ERROR_VARIABLE err COMMAND_ERROR_IS_FATAL ANY)
  if(NOT err STREQUAL "0.1.${count}\n")
    message(FATAL_ERROR "the project's sources: \"${err}\", not 0.1.${count}")
  endif()
endif()
