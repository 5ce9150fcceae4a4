# Run as: cmake -DAPP_DIR=<app folder> -DROOMS=<room:use,use|room:...> -P rooms_check.cmake
# Fails, naming each offending line, when a file of a room includes a header of a room that is
# not among its uses, or when the main window's header is included outside the window's own
# files (ZoetraWindow*.cpp) and startup.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" rooms "${ROOMS}")
set(names "")
foreach(room ${rooms})
  string(REGEX MATCH "^[^:]+" name "${room}")
  list(APPEND names ${name})
endforeach()
if(NOT names)
  message(FATAL_ERROR "no rooms given")
endif()

set(faults "")
foreach(room ${rooms})
  string(REGEX MATCH "^[^:]+" name "${room}")
  string(REGEX REPLACE "^[^:]*:" "" uses "${room}")
  string(REPLACE "," ";" uses "${uses}")
  file(GLOB files "${APP_DIR}/${name}/*.h" "${APP_DIR}/${name}/*.cpp")
  foreach(file ${files})
    get_filename_component(base "${file}" NAME)
    file(STRINGS "${file}" includes REGEX "^#include \"[a-z]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" target "${line}")
      if(target IN_LIST names AND NOT target STREQUAL name AND NOT target IN_LIST uses)
        list(APPEND faults "${name}/${base}: ${line} (${name} may use: ${uses})")
      endif()
      if(line MATCHES "\"window/ZoetraWindow.h\"" AND NOT name STREQUAL "startup"
         AND NOT base MATCHES "^ZoetraWindow.*\\.cpp$")
        list(APPEND faults "${name}/${base}: ${line} (the window's own files and startup only)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes against the rooms' uses:\n  ${text}")
endif()
list(LENGTH names count)
message(STATUS "${count} rooms include only their uses")
