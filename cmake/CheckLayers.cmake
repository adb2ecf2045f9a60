# The layers of docs/architecture.md, checked against every #include of the
# sources: each folder includes itself and what its row below allows, by the
# folder's name (never "../"), and the Qt-free folders include no Qt header.
# check/ is itself layered: each of its sub-folders (its rooms) includes
# itself and the rooms its row allows. A row names a folder ("common": all of
# it), a room ("check/model") or one header ("common/Language.h").
# The compiler already refuses a folder the target does not link; this also
# refuses a link that runs up the layers.
#   cmake -DSOURCE_DIR=<the project's source folder> -P cmake/CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)

set(allowed_app acquisition console ui common driver)
# The production line's station: a window over the check's own runner and
# filing, and the store they write to.
set(allowed_station check store ui common driver)
set(allowed_console acquisition ui common driver)
set(allowed_acquisition ui common driver)
set(allowed_ui common/Language.h common/CardLock.h)
set(allowed_common)
set(allowed_driver common)
set(allowed_wincheck check common driver)
set(allowed_standin common driver)
# The results store, and the program that reads it: they take the check's
# result model and its writers, never its steps or its command line.
set(allowed_store check/base check/model check/writers common driver)
set(allowed_results store check/base check/model check/writers common driver)

# check/'s rooms, from the bottom: helpers of no card, the result model,
# the card's steps and the writers beside them, the run of the steps in
# order, and the command line on top.
set(check_rooms base model steps writers run cli)
set(allowed_check/base common driver)
set(allowed_check/model check/base common driver)
set(allowed_check/steps check/model check/base common driver)
set(allowed_check/writers check/model check/base common driver)
set(allowed_check/run check/steps check/model check/base common driver)
set(allowed_check/cli store check/run check/writers check/steps check/model check/base common driver)

# The trace is a decorator no backend knows: the simulated card and the
# maker's libraries never include it (driver/Backend.cpp, which puts a
# backend together, hands it what they report).
set(backend_folders_regex "^driver/(maker|sim)/")
set(trace_folder_regex "^driver/trace/")

set(qt_free common driver check wincheck standin store results)
list(JOIN check_rooms "|" check_rooms_regex)
list(JOIN check_rooms ", " check_rooms_text)
set(layers app station console acquisition ui common driver check wincheck standin store results)

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not a folder: '${SOURCE_DIR}'")
endif()

# The room a path lies in: its folder, or for check/ its sub-folder
# ("check/model"); empty for a file of check/ itself, which has no room.
function(room_of path out)
  string(REGEX MATCH "^[^/]+" folder "${path}")
  set(room "${folder}")
  if(folder STREQUAL "check")
    set(room "")
    if(path MATCHES "^check/([^/]+)/")
      set(room "check/${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out} "${room}" PARENT_SCOPE)
endfunction()

# Whether a row lets its room include the header: a folder or room of the
# row holds it, or the row names it.
function(row_allows row header out)
  set(allowed FALSE)
  foreach(entry IN LISTS row)
    string(LENGTH "${entry}/" length)
    string(SUBSTRING "${header}" 0 ${length} start)
    if(header STREQUAL entry OR start STREQUAL "${entry}/")
      set(allowed TRUE)
    endif()
  endforeach()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

set(violations)
set(files_checked 0)
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(source IN LISTS sources)
    math(EXPR files_checked "${files_checked} + 1")
    room_of("${source}" room)
    if(room STREQUAL "")
      list(APPEND violations "${source}: lies in check/ itself: put it in one of its rooms (${check_rooms_text})")
      continue()
    endif()
    if(layer STREQUAL "check" AND NOT room MATCHES "^check/(${check_rooms_regex})$")
      list(APPEND violations "${source}: ${room}/ is not one of check/'s rooms (${check_rooms_text})")
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" header "${line}")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<")
        if(layer IN_LIST qt_free AND header MATCHES "^Q")
          list(APPEND violations "${source}: <${header}>: ${layer}/ is Qt-free")
        endif()
        continue()
      endif()
      if(header MATCHES "(^|/)\\.\\.(/|$)")
        list(APPEND violations "${source}: \"${header}\": include by the folder's name, not by \"..\"")
        continue()
      endif()
      if(NOT header MATCHES "/")
        continue()
      endif()
      if(source MATCHES "${backend_folders_regex}" AND header MATCHES "${trace_folder_regex}")
        list(APPEND violations "${source}: \"${header}\": a backend may not include the trace, a decorator over it")
        continue()
      endif()
      room_of("${header}" header_room)
      if(header_room STREQUAL room)
        continue()
      endif()
      row_allows("${allowed_${room}}" "${header}" allowed)
      if(NOT allowed)
        if(header_room STREQUAL "")
          string(REGEX MATCH "^[^/]+" header_room "${header}")
        endif()
        list(APPEND violations "${source}: \"${header}\": ${room}/ may not include ${header_room}/")
      endif()
    endforeach()
  endforeach()
endforeach()

if(files_checked EQUAL 0)
  message(FATAL_ERROR "CheckLayers: no sources found under ${SOURCE_DIR}")
endif()
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "includes against the layers:\n  ${text}")
endif()
message(STATUS "layers kept: ${files_checked} files")
