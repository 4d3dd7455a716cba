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
    // The shared parent stays: deleting it while another test program is
    // creating its own key below it makes that creation fail with
    // ERROR_KEY_DELETED. It lives in the run's throwaway Wine prefix.
}

}  // namespace testsupport
