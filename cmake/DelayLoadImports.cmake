# Delay-loaded imports for one program. The Windows loader resolves a
# program's imports before its first line runs and, for a DLL that is not a
# known DLL, looks in the program's own folder first; a program started from
# a Downloads folder would then run whatever DLL lies beside it under that
# name. A delay-loaded DLL is loaded on the first call into it instead, after
# the program has confined the DLL search to the system folder.
#
# vantor_delay_load_imports(TARGET name...) makes a delay-import library for
# each named import library of the toolchain and puts their folder first in
# the target's library search path, so that every "-l<name>" of the target's
# link line, its libraries' included, takes the delay-loaded form. The
# program provides the delay-load helper's hooks (libmingwex has the helper).

set(VANTOR_DELAY_IMPORT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/MakeDelayImportLibrary.cmake)

function(vantor_delay_load_imports target)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(machine i386:x86-64)
  else()
    set(machine i386)
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_delay_imports)
  set(libraries)
  foreach(name IN LISTS ARGN)
    find_library(VANTOR_IMPORT_LIBRARY_${name} NAMES lib${name}.a REQUIRED)
    set(library ${folder}/lib${name}.a)
    add_custom_command(OUTPUT ${library}
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DAR=${CMAKE_AR} -DDLLTOOL=${CMAKE_DLLTOOL} -DMACHINE=${machine}
              -DIMPORT_LIBRARY=${VANTOR_IMPORT_LIBRARY_${name}} -DDLL=${name}.dll -DOUTPUT=${library}
              -P ${VANTOR_DELAY_IMPORT_SCRIPT}
      DEPENDS ${VANTOR_IMPORT_LIBRARY_${name}} ${VANTOR_DELAY_IMPORT_SCRIPT}
      COMMENT "Making the delay-import library of ${name}.dll"
      VERBATIM)
    list(APPEND libraries ${library})
  endforeach()
  add_custom_target(${target}_delay_imports DEPENDS ${libraries})
  add_dependencies(${target} ${target}_delay_imports)
  target_link_directories(${target} BEFORE PRIVATE ${folder})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${libraries})
endfunction()
