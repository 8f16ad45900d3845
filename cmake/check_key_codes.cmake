# Fails when the page's keys.js and src/text/key_codes.hpp name different key codes: the page
# cannot include the header, so it spells each name and value again, and this holds the two
# equal. Run by CTest: cmake -DSOURCE_DIR=... -P this.
cmake_minimum_required(VERSION 3.25)

# Every "NAME=VALUE" that the lines matching `pattern` define, the name in group 1 and the value
# in group 2.
function(key_codes_in path pattern out)
  file(STRINGS "${path}" lines REGEX "${pattern}")
  set(codes "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "${pattern}" found "${line}")
    list(APPEND codes "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
  endforeach()
  list(SORT codes)
  set(${out} "${codes}" PARENT_SCOPE)
endfunction()

key_codes_in("${SOURCE_DIR}/src/text/key_codes.hpp"
             "^inline constexpr unsigned char k_key_([a-z_]+) = ([0-9]+);" header)
key_codes_in("${SOURCE_DIR}/web/keys.js" "^const k_key_([a-z_]+) = ([0-9]+);" page)
if(NOT header)
  message(FATAL_ERROR "src/text/key_codes.hpp names no key code")
endif()
if(NOT header STREQUAL page)
  message(FATAL_ERROR "web/keys.js names the key codes ${page}, src/text/key_codes.hpp ${header}")
endif()
message(STATUS "The page names the game's key codes as the header does: ${header}")
