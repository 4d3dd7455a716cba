#pragma once

#include "utility/scoped_resource.h"

#include <functional>
#include <string>

// The package that is about to run, held open from its signature check until
// its process has started. The hold shares reading only, so while it lasts
// nobody can write, rename, replace or delete the file: the file that runs is
// the file that was checked.
namespace engine {

// Takes the hold, then runs check(path) under it. Empty (nothing held) when
// the file is missing, someone has it open for writing, or check refuses it;
// the caller then runs nothing. Release the hold once the process started.
utility::ScopedFileHandle holdCheckedPackage(const std::wstring& path,
                                             const std::function<bool(const std::wstring&)>& check);

}  // namespace engine
