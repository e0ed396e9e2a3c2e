# Turns the reference table of cutting data (CSV) into C++ rows, so that the
# program carries the table inside and cannot start without it. Run as
#   cmake -DCSV=<cutting-data.csv> -DOUT=<cuttingdata_rows.inc> -P cuttingdata.cmake
# A malformed table stops the build with the line at fault: a bad number
# must never reach a machinist's screen as a starting value.
#
# Layout: a header line, then one line per material:
#   material_ru,material_en,v_min_m_per_min,v_max_m_per_min,fz_<class>,...
# Fields hold no commas or quotes; numbers use "." and are copied as written.

cmake_minimum_required(VERSION 3.25)

if(NOT CSV OR NOT OUT)
  message(FATAL_ERROR "cuttingdata.cmake needs -DCSV=... and -DOUT=...")
endif()

file(STRINGS "${CSV}" lines ENCODING UTF-8)
list(LENGTH lines line_count)
if(line_count LESS 2)
  message(FATAL_ERROR "${CSV}: no rows below the header")
endif()

set(number_regex "^[0-9]+(\\.[0-9]+)?$")

function(fail line_no text)
  message(FATAL_ERROR "${CSV}:${line_no}: ${text}")
endfunction()

# The header names the diameter classes; the picture shows them as named.
list(GET lines 0 header)
string(REGEX REPLACE "\r$" "" header "${header}")
string(REPLACE "," ";" header_fields "${header}")
list(LENGTH header_fields column_count)
list(SUBLIST header_fields 0 4 fixed_columns)
if(NOT fixed_columns STREQUAL "material_ru;material_en;v_min_m_per_min;v_max_m_per_min")
  fail(1 "the header must begin material_ru,material_en,v_min_m_per_min,v_max_m_per_min")
endif()
math(EXPR class_count "${column_count} - 4")
if(NOT class_count EQUAL 6)
  fail(1 "six diameter classes expected, found ${class_count}")
endif()
set(class_labels "")
foreach(i RANGE 4 9)
  list(GET header_fields ${i} name)
  if(NOT name MATCHES "^fz_([0-9.]+)(-([0-9.]+))?$")
    fail(1 "column ${name} is not fz_<diameter> or fz_<from>-<to>")
  endif()
  if(CMAKE_MATCH_3)
    # An en dash between the bounds, as printed tables write ranges.
    string(APPEND class_labels "    \"${CMAKE_MATCH_1}–${CMAKE_MATCH_3}\",\n")
  else()
    string(APPEND class_labels "    \"${CMAKE_MATCH_1}\",\n")
  endif()
endforeach()

set(rows "")
set(row_count 0)
math(EXPR last "${line_count} - 1")
foreach(index RANGE 1 ${last})
  math(EXPR line_no "${index} + 1")
  list(GET lines ${index} line)
  string(REGEX REPLACE "\r$" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "[\"\\\\;]")
    fail(${line_no} "quotes, backslashes and semicolons are not allowed")
  endif()
  string(REPLACE "," ";" fields "${line}")
  list(LENGTH fields field_count)
  if(NOT field_count EQUAL column_count)
    fail(${line_no} "${field_count} fields, the header has ${column_count}")
  endif()
  list(GET fields 0 material_ru)
  list(GET fields 1 material_en)
  if(material_ru STREQUAL "")
    fail(${line_no} "the Russian material name is empty")
  endif()
  foreach(i RANGE 2 9)
    list(GET fields ${i} value)
    if(NOT value MATCHES "${number_regex}")
      fail(${line_no} "field ${i} '${value}' is not a number written with '.'")
    endif()
  endforeach()
  list(GET fields 2 v_min)
  list(GET fields 3 v_max)
  if(v_max LESS v_min)
    fail(${line_no} "V from ${v_min} exceeds V to ${v_max}")
  endif()
  list(SUBLIST fields 4 6 feeds)
  list(JOIN feeds "\", \"" feed_text)
  string(APPEND rows
         "    {\"${material_ru}\", \"${material_en}\", \"${v_min}\", \"${v_max}\",\n"
         "     {\"${feed_text}\"}},\n")
  math(EXPR row_count "${row_count} + 1")
endforeach()

set(content "// Generated from ${CSV} by cuttingdata.cmake; edit the CSV, not this file.
inline constexpr const char* kGeneratedClassLabels[] = {
${class_labels}};
inline constexpr TCuttingRow kGeneratedRows[] = {
${rows}};
")
file(WRITE "${OUT}" "${content}")
