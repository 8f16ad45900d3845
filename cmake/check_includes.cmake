# Fails when a file includes what its place may not: the game core, the text helpers and the
# command line include the C++ standard library and the portable folders below them only; each
# platform folder includes the portable folders, its own, the shared pieces it is built on and
# the system headers of its one system. Run by CTest: cmake -DSOURCE_DIR=... -P this.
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

# The system headers of each system and library, by the name the table below gives them; a name
# ending in '/' stands for every header under it.
set(k_system_posix dirent.h dlfcn.h fcntl.h netdb.h poll.h signal.h sys/file.h sys/ioctl.h
    sys/mman.h sys/resource.h sys/socket.h sys/stat.h sys/un.h termios.h unistd.h)
set(k_system_png png.h zlib.h emmintrin.h tmmintrin.h)
set(k_system_window SDL.h SDL_syswm.h wayland-client.h xkbcommon/ linux/input-event-codes.h)
set(k_system_web emscripten.h)
set(k_system_windows windows.h initguid.h knownfolders.h sddl.h shellapi.h shlobj.h wincodec.h)

# The terminal's cell picture and key decoder are portable, so that every console can use them;
# `terminal-portable` in the table stands for these headers alone.
set(k_portable_terminal key_decoder terminal_box_lines terminal_colours terminal_stand_ins
    terminal_picture terminal_traits)

# Each place, the project headers its files may include (folders end in '/', anything else is
# one header), and the systems whose headers it may include beyond the standard library. A file
# with a row of its own (an entry file) is checked by that row alone.
set(places
  "src/text|text/|"
  "src/display|display/ text/|"
  "src/runes|display/ text/ runes/|"
  "src/readings|display/ text/ runes/ readings/|"
  # run builds the headless platform, the same on every system, itself.
  "src/shell|display/ text/ runes/ readings/ shell/ platform/headless/|"
  "src/platform/headless|display/ text/ platform/headless/|"
  "src/platform/terminal/portable|display/ text/ terminal-portable|"
  "src/platform/terminal|display/ text/ platform/terminal/ platform/posix/|posix"
  # The plain-text platform: portable; each system's side hands it standard input and output.
  "src/platform/text|display/ text/ platform/text/|"
  # The OS side of the headless run's key file and snapshot folder, the text platform's streams
  # and the window module's loader.
  "src/platform/posix|display/ text/ platform/posix/ platform/headless/ platform/text/text_platform.hpp platform/window/window_module.hpp|posix png"
  "src/platform/window|display/ text/ platform/window/ platform/posix/ xdg-shell-client-protocol.h xdg-decoration-unstable-v1-client-protocol.h|posix window"
  "src/platform/web|display/ text/ platform/web/ platform/posix/system_clock.hpp|web"
  "src/platform/windows|display/ text/ platform/windows/ platform/headless/ terminal-portable platform/text/text_platform.hpp|windows"
  # Each system's entry file: the one place above the shell, where a system's platforms meet run.
  "src/platform/posix/main.cpp|display/ text/ shell/ platform/posix/ platform/headless/ platform/terminal/ platform/text/|"
  "src/platform/windows/main.cpp|display/ text/ shell/ platform/windows/ platform/headless/ platform/text/|"
  "src/platform/web/main.cpp|display/ shell/ platform/web/|")

set(files_with_a_row "")
foreach(place IN LISTS places)
  if(place MATCHES "^([^|]+\\.cpp)\\|")
    list(APPEND files_with_a_row "${SOURCE_DIR}/${CMAKE_MATCH_1}")
  endif()
endforeach()

# The files of a place: one file, the terminal's portable half, or a folder's sources.
function(files_of folder out)
  set(files "")
  if(folder MATCHES "\\.cpp$")
    set(files "${SOURCE_DIR}/${folder}")
  elseif(folder STREQUAL "src/platform/terminal/portable")
    foreach(name IN LISTS k_portable_terminal)
      file(GLOB found "${SOURCE_DIR}/src/platform/terminal/${name}.*")
      list(APPEND files ${found})
    endforeach()
  else()
    file(GLOB files "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.hpp"
         "${SOURCE_DIR}/${folder}/*.inc")
    list(REMOVE_ITEM files ${files_with_a_row})
  endif()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

function(project_header_allowed header allowed out)
  set(ok FALSE)
  foreach(prefix IN LISTS allowed)
    if(prefix STREQUAL "terminal-portable")
      if(header MATCHES "^platform/terminal/([a-z_]+)\\.(hpp|inc)$"
         AND CMAKE_MATCH_1 IN_LIST k_portable_terminal)
        set(ok TRUE)
      endif()
    elseif(prefix MATCHES "/$")
      string(FIND "${header}" "${prefix}" at)
      if(at EQUAL 0)
        set(ok TRUE)
      endif()
    elseif(header STREQUAL prefix)
      set(ok TRUE)
    endif()
  endforeach()
  # Data files of the same folder, such as a glyph table.
  if(NOT header MATCHES "/" AND header MATCHES "\\.inc$")
    set(ok TRUE)
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

function(system_header_allowed header systems out)
  set(ok FALSE)
  if(header IN_LIST k_standard_headers)
    set(ok TRUE)
  endif()
  foreach(system IN LISTS systems)
    foreach(name IN LISTS k_system_${system})
      if(header STREQUAL name OR (name MATCHES "/$" AND header MATCHES "^${name}"))
        set(ok TRUE)
      endif()
    endforeach()
  endforeach()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

set(faults "")
foreach(place IN LISTS places)
  string(REPLACE "|" ";" parts "${place}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  list(LENGTH parts count)
  set(systems "")
  if(count GREATER 2)
    list(GET parts 2 systems)
  endif()
  string(REPLACE " " ";" allowed "${allowed}")
  string(REPLACE " " ";" systems "${systems}")
  files_of("${folder}" files)
  foreach(path IN LISTS files)
    file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "<([^>]+)>")
        system_header_allowed("${CMAKE_MATCH_1}" "${systems}" ok)
        if(NOT ok)
          list(APPEND faults "${path}: <${CMAKE_MATCH_1}> is outside what ${folder} may include")
        endif()
      elseif(line MATCHES "\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        project_header_allowed("${header}" "${allowed}" ok)
        if(NOT ok)
          list(APPEND faults "${path}: \"${header}\" is outside what ${folder} may include")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Files include what their place must not:\n  ${text}")
endif()
message(STATUS "Every file includes only what its place may")
