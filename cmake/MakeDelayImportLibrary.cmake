# Makes the delay-import library of one DLL from the toolchain's import
# library of it: every function the import library offers, under the same
# symbol and imported by the same name, and the library's members that are
# no imports (gdiplus's GUID constants) as they are.
#   cmake -DNM=... -DAR=... -DDLLTOOL=... -DMACHINE=i386|i386:x86-64 -DIMPORT_LIBRARY=libX.a
#         -DDLL=X.dll -DOUTPUT=.../libX.a -P MakeDelayImportLibrary.cmake
cmake_minimum_required(VERSION 3.20)

foreach(variable NM AR DLLTOOL MACHINE IMPORT_LIBRARY DLL OUTPUT)
  if(NOT ${variable})
    message(FATAL_ERROR "MakeDelayImportLibrary: ${variable} is not set")
  endif()
endforeach()

execute_process(COMMAND ${NM} -A -g --defined-only ${IMPORT_LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${IMPORT_LIBRARY}")
endif()

# An import member defines import symbols ("I"): the import's pointer
# "__imp_<symbol>" and, for a function, its call thunk ("T <symbol>"), or the
# library's import descriptor. A DLL that exports data has
# pointers without a thunk, which a delay-loaded DLL cannot serve: such a
# library is refused. Every other member is plain code or data, kept.
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(entries)
set(import_members)
foreach(line IN LISTS lines)
  if(line MATCHES "^.*:([^:]+):[0-9a-fA-F]+ (.) (.+)$")
    list(APPEND entries "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${CMAKE_MATCH_3}")
    if(CMAKE_MATCH_2 STREQUAL "I")
      list(APPEND import_members ${CMAKE_MATCH_1})
    endif()
  endif()
endforeach()
set(functions)
set(plain_members)
set(pointer_count 0)
foreach(entry IN LISTS entries)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 member)
  list(GET fields 1 type)
  list(GET fields 2 symbol)
  if(NOT member IN_LIST import_members)
    list(APPEND plain_members ${member})
  elseif(type STREQUAL "T")
    list(APPEND functions ${symbol})
  elseif(symbol MATCHES "^__imp_")
    math(EXPR pointer_count "${pointer_count} + 1")
  endif()
endforeach()
list(REMOVE_DUPLICATES plain_members)
list(LENGTH functions function_count)
if(function_count EQUAL 0)
  message(FATAL_ERROR "${IMPORT_LIBRARY} offers no function")
endif()
if(NOT pointer_count EQUAL function_count)
  message(FATAL_ERROR "${IMPORT_LIBRARY} exports data (${pointer_count} imports, ${function_count} functions): "
                      "it cannot be delay-loaded")
endif()

# 32-bit symbols carry C's leading underscore and the stdcall "@<bytes>"; the
# DLL's export is the plain name, as dlltool's --kill-at makes it.
set(def "LIBRARY ${DLL}\nEXPORTS\n")
set(kill_at)
if(MACHINE STREQUAL "i386")
  set(kill_at --kill-at)
  list(TRANSFORM functions REPLACE "^_" "")
endif()
list(JOIN functions "\n" names)
string(APPEND def "${names}\n")

get_filename_component(folder ${OUTPUT} DIRECTORY)
get_filename_component(stem ${OUTPUT} NAME_WE)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${folder}/${stem}.def "${def}")
execute_process(COMMAND ${DLLTOOL} --machine ${MACHINE} --input-def ${folder}/${stem}.def --dllname ${DLL}
                        --output-delaylib ${OUTPUT} --temp-prefix ${stem}_tmp ${kill_at}
  WORKING_DIRECTORY ${folder} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${DLLTOOL} could not make ${OUTPUT}")
endif()

if(plain_members)
  set(member_folder ${folder}/${stem}_plain)
  file(REMOVE_RECURSE ${member_folder})
  file(MAKE_DIRECTORY ${member_folder})
  execute_process(COMMAND ${AR} x ${IMPORT_LIBRARY} ${plain_members}
    WORKING_DIRECTORY ${member_folder} RESULT_VARIABLE result)
  if(result EQUAL 0)
    execute_process(COMMAND ${AR} rs ${OUTPUT} ${plain_members}
      WORKING_DIRECTORY ${member_folder} RESULT_VARIABLE result)
  endif()
  if(NOT result EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "${AR} could not add the plain members of ${IMPORT_LIBRARY} to ${OUTPUT}")
  endif()
endif()
