# The version the Windows programs and their installer carry. Windows
# Installer compares only the first three fields of a ProductVersion, each
# at most 255.255.65535, so a fourth field cannot tell two builds apart: the
# third field is the build number, MAJOR.MINOR.BUILD (0.1.431 is version 0.1
# built from the 431st commit), and a later build upgrades an earlier one.
# The build number is the count of commits to HEAD (`git rev-list --count
# HEAD`), or KX_BUILD_NUMBER from the environment, which wins where it is set
# and is needed where there is no history to count (a source tarball, a
# shallow clone). The project's patch level is not part of it.
#
# Included by the top-level CMakeLists.txt for a Windows build; also run as
#   cmake -DMAJOR=0 -DMINOR=1 -DSOURCE_DIR=<folder> -P cmake/WindowsVersion.cmake
# which prints the version or fails as the build would (the tests do).
cmake_minimum_required(VERSION 3.25)

# out: the build number of the sources in source_dir; a fatal error when there
# is none to be had.
function(kx_build_number out source_dir)
  if(DEFINED ENV{KX_BUILD_NUMBER})
    set(number "$ENV{KX_BUILD_NUMBER}")
    set(from "KX_BUILD_NUMBER")
  else()
    set(advice "give the build number in the environment, KX_BUILD_NUMBER=N")
    find_package(Git QUIET)
    if(NOT GIT_FOUND)
      message(FATAL_ERROR "The Windows build needs a build number, and git is not installed: ${advice}")
    endif()
    # The history must be the sources' own, not that of a repository they
    # were unpacked into.
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} rev-parse --show-toplevel --is-shallow-repository
                    RESULT_VARIABLE rc OUTPUT_VARIABLE answer ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "\n" ";" answer "${answer}")
    list(POP_FRONT answer top shallow)
    file(REAL_PATH "${source_dir}" source_real)
    if(top)
      file(REAL_PATH "${top}" top)
    endif()
    if(NOT rc EQUAL 0 OR NOT top STREQUAL source_real)
      message(FATAL_ERROR "The Windows build needs a build number, and ${source_dir} has no git history "
                          "(a source tarball?): ${advice}")
    endif()
    if(shallow STREQUAL "true")
      message(FATAL_ERROR "The Windows build needs a build number, and ${source_dir} is a shallow clone, "
                          "whose count of commits is not the history's: ${advice}, or clone it whole")
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} rev-list --count HEAD
                    RESULT_VARIABLE rc OUTPUT_VARIABLE number ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "The Windows build needs a build number, and git counts no commits in ${source_dir}: "
                          "${advice}")
    endif()
    set(from "the count of commits")
  endif()
  if(NOT number MATCHES "^(0|[1-9][0-9]*)$")
    message(FATAL_ERROR "The build number from ${from} is \"${number}\", not a whole number")
  endif()
  set(${out} ${number} PARENT_SCOPE)
endfunction()

# out: MAJOR.MINOR.BUILD, or a fatal error when a field passes what Windows
# Installer can compare (255.255.65535).
function(kx_windows_version out major minor build)
  foreach(field major minor build)
    set(limit 255)
    if(field STREQUAL "build")
      set(limit 65535)
    endif()
    # Compared as text first: a number too long for CMake's integers is too large.
    string(LENGTH "${${field}}" digits)
    if(digits GREATER 5 OR ${field} GREATER limit)
      message(FATAL_ERROR "The Windows version ${major}.${minor}.${build}: its ${field} field ${${field}} "
                          "passes ${limit}, the largest Windows Installer compares (255.255.65535)")
    endif()
  endforeach()
  set(${out} ${major}.${minor}.${build} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  kx_build_number(build "${SOURCE_DIR}")
  kx_windows_version(version "${MAJOR}" "${MINOR}" "${build}")
  message("${version}")
endif()
