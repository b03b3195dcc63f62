# The floors of src/, lowest first. A folder includes only the folders on
# the floors below it: the session sits just above the platform and the
# settings, the terminal models above the session, the stages above what
# they use, the flow at the top of the core calling them down, the windows
# over all of it. Nothing below calls up; what a lower floor has to tell,
# it tells through the session's events or returns.
#
# Run at each build (-DSOURCE_DIR=the project -DSTAMP=file written when
# every include looks down): refuses an include that looks up. Run alone
# from the project's folder, `cmake -P cmake/CheckFloors.cmake`, it prints
# the include arrows between the folders, each with its count, and every
# one that runs back up.
#
# A new folder takes its place in this list, or the build says it stands
# on no floor. The script host (scripting/) needs nothing of the session;
# speech (speech/) hears what the screen shows, so it stands below it.
cmake_minimum_required(VERSION 3.25)
set(floors platform settings scripting session terminal speech screen files net automation command flow ui)

if(NOT SOURCE_DIR)
  set(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/..")
endif()
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h")

set(pairs "")
set(up "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" from "${source}")
  list(FIND floors "${from}" fromFloor)
  if(fromFloor EQUAL -1)
    list(APPEND up "src/${source}: the folder ${from}/ stands on no floor")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" to "${header}")
    list(FIND floors "${to}" toFloor)
    if(toFloor EQUAL -1 OR to STREQUAL from)
      continue()
    endif()
    list(APPEND pairs "${from} -> ${to}")
    if(toFloor GREATER fromFloor)
      list(APPEND up "src/${source} includes ${header}: ${from}/ is below ${to}/")
    endif()
  endforeach()
endforeach()

if(STAMP)
  if(up)
    list(JOIN up "\n  " refused)
    message(FATAL_ERROR "A floor looks only down (cmake/CheckFloors.cmake):\n  ${refused}")
  endif()
  file(TOUCH "${STAMP}")
  return()
endif()

# The arrows between the folders, each with the includes it stands for,
# from the top floor down.
set(unique ${pairs})
list(REMOVE_DUPLICATES unique)
list(LENGTH unique arrows)
set(upArrows 0)
list(REVERSE floors)
foreach(from IN LISTS floors)
  foreach(pair IN LISTS unique)
    if(NOT pair MATCHES "^${from} -> ")
      continue()
    endif()
    set(same ${pairs})
    list(FILTER same INCLUDE REGEX "^${pair}$")
    list(LENGTH same count)
    string(REGEX REPLACE "^.* -> " "" to "${pair}")
    set(list ${floors})
    list(REVERSE list)
    list(FIND list "${from}" fromFloor)
    list(FIND list "${to}" toFloor)
    if(toFloor GREATER fromFloor)
      math(EXPR upArrows "${upArrows} + 1")
      message("  ${pair}: ${count}  (runs back up)")
    else()
      message("  ${pair}: ${count}")
    endif()
  endforeach()
endforeach()
message("${arrows} arrows between the folders of src/, ${upArrows} of them back up")
foreach(line IN LISTS up)
  message("  ${line}")
endforeach()
