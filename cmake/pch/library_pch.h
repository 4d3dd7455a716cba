// Precompiled for every library (vantor_library_pch in VantorTargets.cmake):
// the headers that most library sources include, directly or through our own
// headers. A header that only a few sources need stays out: a bigger
// precompiled header costs every source more to load.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>
