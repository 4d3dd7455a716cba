#include "tests/downloader/engine/support/config_cache_lock.h"

#include <windows.h>

namespace testsupport {

namespace {

// Longer than any test that holds the lock may run.
constexpr DWORD kLockWaitMs = 120000;

}  // namespace

ConfigCacheLock::ConfigCacheLock()
    : mutex_(::CreateMutexW(nullptr, FALSE, L"VantorTest-ConfigCacheFile"))
{
    if (mutex_.get() != nullptr) {
        const DWORD waited = ::WaitForSingleObject(mutex_.get(), kLockWaitMs);
        // An abandoned lock (a test process that crashed) is ours all the same.
        held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
}

ConfigCacheLock::~ConfigCacheLock()
{
    if (held_) {
        ::ReleaseMutex(mutex_.get());
    }
}

}  // namespace testsupport
