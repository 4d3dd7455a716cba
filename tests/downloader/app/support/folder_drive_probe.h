#pragma once

#include "tests/utility/support/fake_storage_probe.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace gametest {

// A drive that holds one folder and knows what is written into it: its free
// space is what it had when the probe was made less what the folder's files
// have gained since, so a partial download fills it as it would a real drive.
// Every path on the folder's drive letter is answered so.
class FolderDriveProbe : public vantor_test::FakeStorageProbe {
public:
    FolderDriveProbe(const std::wstring& folder, ULONGLONG freeAtStart);

    bool freeBytesAvailable(const std::wstring& path, ULONGLONG& bytes) const override;

private:
    std::wstring folder_;
    ULONGLONG freeAtStart_;
    std::uint64_t heldAtStart_;
};

// The bytes of the files below folder, its subfolders' too.
std::uint64_t bytesHeldIn(const std::wstring& folder);

}  // namespace gametest
