# cmake -DSOURCE_DIR=<repo> -DLAYERS_FILE=<file> -P check_layers.cmake
# Fails when a file anywhere under engine/<folder>/ includes a file of an
# engine folder that <folder> does not name in USES (a folder above it, or
# one it does not declare), or a file at the top of engine/. LAYERS_FILE
# holds one "folder:used,folders" per line.
#
# Every spelling the preprocessor takes is read: quotes or angle brackets,
# paths relative to the including file, blanks before and after the "#",
# the "%:" digraph, comments between the tokens, lines continued with a
# backslash, #include_next and #import. Each header name is resolved as the
# compiler resolves it (the including file's folder first for quotes, then
# the include roots SOURCE_DIR and SOURCE_DIR/include); one found nowhere is
# a system or generated header. An include whose operand is not a written
# header name (a macro) cannot be checked and fails.
cmake_minimum_required(VERSION 3.25)

set(engine_dir ${SOURCE_DIR}/engine)
set(roots ${SOURCE_DIR} ${SOURCE_DIR}/include)
set(source_regex "\\.(h|hh|hpp|hxx|inc|inl|ipp|c|cc|cpp|cxx)$")
# Blanks are spaces, tabs, form feeds, vertical tabs and block comments; a
# line may also begin with the end of a block comment from lines above.
# Line comments need no care: a directive's "#" comes first on its line.
# Conservative where it cannot tell: an include inside a block comment of
# several lines, or in a raw string, is judged too.
string(ASCII 11 12 vt_ff)
set(blank "([ \t${vt_ff}]|/\\*([^*]|\\*+[^*/])*\\*+/)*")
set(directive "(^|\n)([^\n]*\\*/)?${blank}(#|%:)${blank}(include_next|include|import)([^\n]*)")

file(STRINGS ${LAYERS_FILE} records)
set(failures 0)

# The engine folder of a resolved path ("" for a file at the top of engine/),
# or "-" for a path outside engine/.
function(folder_of path out)
  file(RELATIVE_PATH rel ${engine_dir} ${path})
  if(rel MATCHES "^\\.\\./")
    set(${out} "-" PARENT_SCOPE)
  elseif(rel MATCHES "^([^/]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

foreach(record IN LISTS records)
  string(REGEX REPLACE "[:,]" ";" parts "${record}")
  list(GET parts 0 folder)
  list(REMOVE_AT parts 0)
  set(allowed ${folder} ${parts})
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${engine_dir}/${folder}/*)
  list(FILTER files INCLUDE REGEX "${source_regex}")
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    get_filename_component(own_dir ${f} DIRECTORY)
    file(READ ${f} text)
    # List separators and brackets would split or group the matches below.
    string(REPLACE ";" " " text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE "\r" "" text "${text}")
    string(REPLACE "\\\n" "" text "${text}")
    string(REGEX MATCHALL "${directive}" lines "${text}")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      string(REGEX MATCH "${directive}" _ "${line}")
      string(STRIP "${CMAKE_MATCH_9}" operand)
      if(operand MATCHES "^\"([^\"]+)\"")
        set(candidates ${own_dir} ${roots})
      elseif(operand MATCHES "^<([^>]+)>")
        set(candidates ${roots})
      else()
        message(SEND_ERROR "${rel}: ${line} (an include that names no header cannot be checked)")
        math(EXPR failures "${failures} + 1")
        continue()
      endif()
      set(header "${CMAKE_MATCH_1}")
      set(found "")
      foreach(dir IN LISTS candidates)
        get_filename_component(path "${dir}/${header}" ABSOLUTE)
        if(EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
          set(found "${path}")
          break()
        endif()
      endforeach()
      if(NOT found)
        continue()
      endif()
      folder_of("${found}" target)
      if(target STREQUAL "-" OR target IN_LIST allowed)
        continue()
      endif()
      file(RELATIVE_PATH target_rel ${SOURCE_DIR} ${found})
      message(SEND_ERROR "${rel}: ${line} reaches ${target_rel} (engine/${folder} may include only: ${allowed})")
      math(EXPR failures "${failures} + 1")
    endforeach()
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) reach outside their layer")
endif()
message(STATUS "Every engine folder includes only itself and the layers it names")
