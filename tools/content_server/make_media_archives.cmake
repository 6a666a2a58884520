# Records the sample course's recordings with espeak-ng and packs one media archive per course
# language: <OUTPUT_DIR>/<CODE>.zip, its entries laid out as the program unpacks them.
#
#   cmake -DRECORDINGS=recordings.tsv -DOUTPUT_DIR=dir -DESPEAK=espeak-ng -P make_media_archives.cmake
#
# recordings.tsv: one recording a line, "<code> TAB <path in the archive> TAB <voice> TAB <text>";
# lines starting with # are comments.

foreach(required RECORDINGS OUTPUT_DIR ESPEAK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "make_media_archives: ${required} is not set")
  endif()
endforeach()

file(STRINGS "${RECORDINGS}" lines ENCODING UTF-8)
set(staging "${OUTPUT_DIR}/staging")
file(REMOVE_RECURSE "${staging}")
set(codes "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields count)
  if(NOT count EQUAL 4)
    message(FATAL_ERROR "make_media_archives: not four fields: ${line}")
  endif()
  list(GET fields 0 code)
  list(GET fields 1 path)
  list(GET fields 2 voice)
  list(GET fields 3 text)
  if(path MATCHES "^/" OR path MATCHES "\\.\\.")
    message(FATAL_ERROR "make_media_archives: the path must stay inside the archive: ${path}")
  endif()
  get_filename_component(folder "${staging}/${code}/${path}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  execute_process(COMMAND "${ESPEAK}" -v "${voice}" -w "${staging}/${code}/${path}" "${text}"
    RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "make_media_archives: espeak-ng failed for ${path}: ${error}")
  endif()
  list(APPEND codes "${code}")
endforeach()

list(REMOVE_DUPLICATES codes)
foreach(code IN LISTS codes)
  file(GLOB_RECURSE entries RELATIVE "${staging}/${code}" "${staging}/${code}/*")
  list(SORT entries)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT_DIR}/${code}.zip" --format=zip -- ${entries}
    WORKING_DIRECTORY "${staging}/${code}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "make_media_archives: packing ${code}.zip failed")
  endif()
endforeach()
file(REMOVE_RECURSE "${staging}")
