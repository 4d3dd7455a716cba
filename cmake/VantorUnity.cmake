# Unity batches: a target's sources compile a few at a time as one translation
# unit, so that the Windows headers, the precompiled header and the templates
# the sources share are paid for once per batch instead of once per source.
# The precompiled header stays: CMake puts it before each batch as it did
# before each source. Sources with compile options of their own are left out
# by CMake; a source that cannot share a batch says why and sets
# SKIP_UNITY_BUILD_INCLUSION. The test programs use it too
# (cmake/VantorUnityTests.cmake).
include_guard(GLOBAL)

# vantor_unity_batches(<batch size> <targets...>)
# <targets> compile in unity batches of at most <batch size> sources, taken in
# the order of their source lists.
function(vantor_unity_batches batch_size)
  set_target_properties(${ARGN} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_MODE BATCH
    UNITY_BUILD_BATCH_SIZE ${batch_size})
endfunction()

# VANTOR_UNITY_LIBRARY_BATCH: sources per batch of the libraries and programs.
# Measured on the utility library's 67 sources (x86_64, CPU time, no compiler
# cache, on a loaded machine): 216 s one by one, 56 s in batches of 8, 43 s in
# batches of 16. A library source is edited more rarely than a test, so the
# larger batch's longer rebuild of one file costs less than it saves.
set(VANTOR_UNITY_LIBRARY_BATCH 16 CACHE STRING "Library and program sources per unity batch")
# Off compiles each source on its own, which names the file in a compiler
# message and rebuilds only the edited source.
option(VANTOR_UNITY_LIBRARIES "Build the libraries and programs in unity batches" ON)

# vantor_unity_libraries(<targets...>)
# The libraries, programs and tools <targets> compile in unity batches.
function(vantor_unity_libraries)
  if(VANTOR_UNITY_LIBRARIES)
    vantor_unity_batches(${VANTOR_UNITY_LIBRARY_BATCH} ${ARGN})
  endif()
endfunction()
