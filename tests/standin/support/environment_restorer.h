#pragma once

#include <windows.h>

#include <string>

namespace test_support {

// Puts an environment variable back as it was when the scope ends; set()
// changes it meanwhile (nullptr removes it). Child processes started in
// between inherit the changed value.
class EnvironmentRestorer {
public:
    explicit EnvironmentRestorer(const wchar_t* name) : name_(name)
    {
        wchar_t value[4096] = {};
        const DWORD length = ::GetEnvironmentVariableW(name, value, ARRAYSIZE(value));
        had_ = length > 0 && length < ARRAYSIZE(value);
        value_ = value;
    }
    ~EnvironmentRestorer() { ::SetEnvironmentVariableW(name_, had_ ? value_.c_str() : nullptr); }
    EnvironmentRestorer(const EnvironmentRestorer&) = delete;
    EnvironmentRestorer& operator=(const EnvironmentRestorer&) = delete;

    void set(const wchar_t* value) const { ::SetEnvironmentVariableW(name_, value); }

private:
    const wchar_t* name_;
    bool had_ = false;
    std::wstring value_;
};

}  // namespace test_support
