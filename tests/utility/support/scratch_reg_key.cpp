#include "scratch_reg_key.h"

#include <windows.h>

#include <atomic>

namespace testsupport {

ScratchRegKey::ScratchRegKey()
{
    static std::atomic<unsigned> counter{0};
    path_ = std::string(kTestRoot) + "\\" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(::GetTickCount()) + "-" + std::to_string(counter++);
}

ScratchRegKey::~ScratchRegKey()
{
    ::RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    ::RegDeleteKeyA(HKEY_CURRENT_USER, path_.c_str());
    // Fails, as it should, while other tests still hold keys below it.
    ::RegDeleteKeyA(HKEY_CURRENT_USER, kTestRoot);
}

}  // namespace testsupport
