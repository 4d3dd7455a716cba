#pragma once

#include <string>

// Why the engine could not hand over a package, so that the window can tell
// the user what went wrong instead of blaming the network for everything.
namespace engine {

enum class PackageFailure {
    kNetwork,            // no route brought the package
    kFolderNotWritable,  // the install folder cannot hold the package's files
    kNotVerified,        // a package arrived, but none passed the signature check
};

// For the log.
const wchar_t* packageFailureName(PackageFailure failure);

// Creates the folder of packagePath (with its parents) and, in it, a file of
// the longest name the segmented download writes beside the package, which
// is gone again when this returns. False when the folder or the file cannot
// be made: a folder without write rights, a path too long for the files, a
// file where a folder should be.
bool canWritePackageFiles(const std::wstring& packagePath);

// The failure all routes together amount to: the folder first (nothing can
// arrive where nothing can be written), then a refused signature (the bytes
// came, so the network is not to blame), else the network.
PackageFailure packageFailureOf(bool folderWritable, bool signatureRefused);

}  // namespace engine
