# Fails when a program imports a DLL at start (its PE import table) that is
# not a known DLL on every Windows the installer supports. The loader takes
# the other DLLs from the program's own folder first, before any of the
# program's code can confine the search; the installer delay-loads them.
#   cmake -DOBJDUMP=<mingw objdump> -DPROGRAM=<exe> [-DOPTIONAL=ON] -P check_static_imports.cmake
# With OPTIONAL a missing program is reported as skipped.
cmake_minimum_required(VERSION 3.20)

# Known DLLs (the loader maps them from the system's own section and never
# searches for them) on Windows 7, 8.1, 10 and 11 alike; a DLL known only on
# some of them (gdiplus from 10 on, wininet up to 8.1) is not listed.
set(known_dlls
  advapi32.dll comdlg32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll
  shell32.dll shlwapi.dll user32.dll ws2_32.dll)

if(NOT OBJDUMP OR NOT PROGRAM)
  message(FATAL_ERROR "check_static_imports: OBJDUMP and PROGRAM are needed")
endif()
if(NOT EXISTS ${PROGRAM})
  if(OPTIONAL)
    message("skipped: ${PROGRAM} is not built")
    return()
  endif()
  message(FATAL_ERROR "${PROGRAM} does not exist")
endif()

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()

# The DLL names of the import tables only: the section starts with "The
# Import Tables" and ends at the next "The ..." heading.
string(REGEX MATCHALL "[^\n]+" lines "${headers}")
set(in_imports FALSE)
set(imported)
foreach(line IN LISTS lines)
  if(line MATCHES "^The Import Tables")
    set(in_imports TRUE)
  elseif(line MATCHES "^The ")
    set(in_imports FALSE)
  elseif(in_imports AND line MATCHES "DLL Name: (.+)$")
    string(STRIP "${CMAKE_MATCH_1}" name)
    list(APPEND imported ${name})
  endif()
endforeach()
if(NOT imported)
  message(FATAL_ERROR "no import table found in ${PROGRAM}")
endif()

set(unknown)
foreach(name IN LISTS imported)
  string(TOLOWER ${name} lower)
  if(NOT lower IN_LIST known_dlls)
    list(APPEND unknown ${name})
  endif()
endforeach()
list(JOIN imported " " imported_text)
if(unknown)
  list(JOIN unknown " " unknown_text)
  message("${PROGRAM}\nimports at start DLLs that are not known DLLs: ${unknown_text}")
  message(FATAL_ERROR "refused")
endif()
message("static imports, all known DLLs: ${imported_text}")
