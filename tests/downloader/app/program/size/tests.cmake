# The size tools' own tests, on small maps and headers, on the build machine.
add_test(NAME size_tools_selftest COMMAND ${VANTOR_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/size/test_size_tools.py)

# The installer as it ships: stripped and within its size ceiling, checked on
# the built files themselves. The 32-bit program, the one users download, is
# checked when the sibling build folder that tools/build.sh makes holds it.
if(NOT TARGET vantor_installer)
  return()
endif()
set(VANTOR_SHIPPED_I686_INSTALLER "${CMAKE_BINARY_DIR}/../i686/downloader/app/program/VantorInstaller.exe"
  CACHE FILEPATH "The 32-bit installer program whose size the size test checks, when built")
# Ceilings in bytes, a little above today's sizes (4,792,320 bytes for i686 and
# 4,500,992 for x86_64); the 32-bit program stays under 5 MB.
set(shipped_i686_ceiling 4950000)
set(shipped_x86_64_ceiling 4650000)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(own_ceiling ${shipped_x86_64_ceiling})
else()
  set(own_ceiling ${shipped_i686_ceiling})
endif()
add_test(NAME installer_shipped_size
  COMMAND ${VANTOR_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/size/check_shipped_size.py
          --program $<TARGET_FILE:vantor_installer> ${own_ceiling}
          --if-built ${VANTOR_SHIPPED_I686_INSTALLER} ${shipped_i686_ceiling})
