# The size of the programs, above all of the shipped installer: it is the
# first thing a user downloads.

# The linker drops the sections nothing refers to. ld's script for Windows
# keeps all unwind information (.eh_frame, .pdata) and with it every
# function that has some, so what goes is mostly data and code without
# unwind tables.
add_link_options(-Wl,--gc-sections)

# vantor_shipped_program(<target>)
# The program as it ships: without its symbol table and debug sections, with
# the link map beside it (<target>.map in its build folder), from which
# tools/size/map_sizes.py tells what each library adds.
function(vantor_shipped_program target)
  get_target_property(binary_dir ${target} BINARY_DIR)
  target_link_options(${target} PRIVATE -s "-Wl,-Map=${binary_dir}/${target}.map")
endfunction()

# vantor_optimise_for_size(<targets...>)
# Compiles <targets> for size (-Os) in optimised builds: the engine, the
# controls and the helpers spend their time waiting on the network, the user
# and the system, so their code is cut to what the download costs. The image
# decoders and the framework's layout and painting keep -O2: every picture
# and every frame pays for each cycle there.
# A precompiled header is only valid for sources built at its own
# optimisation level, so these targets reuse one of their own.
set(vantor_size_option $<$<NOT:$<CONFIG:Debug>>:-Os>)
vantor_add_library_pch(vantor_library_pch_for_size ${vantor_size_option})
function(vantor_optimise_for_size)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${vantor_size_option})
    get_target_property(pch_source ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(pch_source)
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM vantor_library_pch_for_size)
      add_dependencies(${target} vantor_library_pch_for_size)
    endif()
  endforeach()
endfunction()
