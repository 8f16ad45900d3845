# Fails when a portable file includes an OS, library or platform header: the game core, the text
# helpers, the command line and the portable platform pieces may include the C++ standard
# library and the project's portable headers only. Run by CTest: cmake -DSOURCE_DIR=... -P this.
cmake_minimum_required(VERSION 3.25)

set(k_standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
  cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
  csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
  exception execution expected filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
  memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
  stop_token streambuf string string_view syncstream system_error thread tuple type_traits
  typeindex typeinfo unordered_map unordered_set utility valarray variant vector version)

# Each portable place and the project folders its files may include.
set(places
  "src/display|display/ text/"
  "src/text|display/ text/"
  "src/runes|display/ text/ runes/"
  "src/readings|display/ text/ runes/ readings/"
  "src/shell|display/ text/ runes/ readings/ shell/"
  "src/platform/headless|display/ text/ platform/headless/"
  "src/platform/terminal/portable|display/ text/ platform/terminal/")
# The terminal's cell picture and key decoder are portable, so that every console can use them.
set(k_portable_terminal key_decoder terminal_box_lines terminal_colours terminal_stand_ins
    terminal_picture terminal_traits)

set(faults "")
foreach(place IN LISTS places)
  string(REPLACE "|" ";" parts "${place}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE " " ";" allowed "${allowed}")
  if(folder STREQUAL "src/platform/terminal/portable")
    set(files "")
    foreach(name IN LISTS k_portable_terminal)
      file(GLOB found "${SOURCE_DIR}/src/platform/terminal/${name}.*")
      list(APPEND files ${found})
    endforeach()
  else()
    file(GLOB files "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.hpp"
         "${SOURCE_DIR}/${folder}/*.inc")
  endif()
  foreach(path IN LISTS files)
    get_filename_component(name "${path}" NAME)
    # main picks the platform: the one shell file that includes platform headers.
    if(folder STREQUAL "src/shell" AND name STREQUAL "main.cpp")
      continue()
    endif()
    file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "<([^>]+)>")
        if(NOT CMAKE_MATCH_1 IN_LIST k_standard_headers)
          list(APPEND faults "${path}: <${CMAKE_MATCH_1}> is no C++ standard header")
        endif()
      elseif(line MATCHES "\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        set(ok FALSE)
        foreach(prefix IN LISTS allowed)
          string(FIND "${header}" "${prefix}" at)
          if(at EQUAL 0)
            set(ok TRUE)
          endif()
        endforeach()
        # Data files of the same folder, such as a glyph table.
        if(NOT header MATCHES "/" AND header MATCHES "\\.inc$")
          set(ok TRUE)
        endif()
        if(folder STREQUAL "src/platform/terminal/portable" AND ok
           AND header MATCHES "^platform/terminal/([a-z_]+)\\.")
          if(NOT CMAKE_MATCH_1 IN_LIST k_portable_terminal)
            set(ok FALSE)
          endif()
        endif()
        if(NOT ok)
          list(APPEND faults "${path}: \"${header}\" is outside what ${folder} may include")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Portable files include what they must not:\n  ${text}")
endif()
message(STATUS "Every portable file includes only the standard library and portable headers")
