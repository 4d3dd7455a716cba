#pragma once

#include "utility/scoped_resource.h"

namespace testsupport {

// The engine reads its edition configuration from the machine-wide file
// "C:\\tarvelex" when it exists. Every test that runs the configuration
// thread holds this lock (a named mutex shared by the test processes) so
// that a test creating the file never changes what another one reads.
class ConfigCacheLock {
public:
    ConfigCacheLock();
    ~ConfigCacheLock();
    ConfigCacheLock(const ConfigCacheLock&) = delete;
    ConfigCacheLock& operator=(const ConfigCacheLock&) = delete;

    bool held() const { return held_; }

private:
    utility::ScopedHandle mutex_;
    bool held_ = false;
};

}  // namespace testsupport
