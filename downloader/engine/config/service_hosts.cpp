/*
 * Builds service addresses from a host's origin and a path. The environment variable is read anew
 * on each request; when it holds an acceptable origin, that one replaces the origins of all the
 * hosts, otherwise the built-in one for the host is used.
 */
#include "downloader/engine/config/service_hosts.h"

#include "downloader/engine/config/loopback_origin.h"
#include "utility/log/log.h"

#include <windows.h>

namespace engine {
namespace {

const wchar_t* builtInOrigin(ServiceHost host)
{
    switch (host) {
    case ServiceHost::Download: return L"https://dl.vantor-emu.com";
    case ServiceHost::Content: return L"https://res.vantor-emu.com";
    case ServiceHost::Api: return L"https://api.vantor-emu.com";
    case ServiceHost::Analytics: return L"https://collect.vantor-emu.com";
    }
    return L"https://dl.vantor-emu.com";
}

std::wstring overrideOrigin()
{
    // Without a buffer the call answers the size including the closing NUL, or 0 when the variable
    // is not set.
    const DWORD needed = GetEnvironmentVariableW(kServiceOverrideVariable, nullptr, 0);
    if (needed == 0)
        return {};
    std::wstring value(needed, L'\0');
    const DWORD written = GetEnvironmentVariableW(kServiceOverrideVariable, value.data(), needed);
    // Success gives the length without the NUL, so a result of `needed` or more means the value
    // grew between the calls.
    if (written == 0 || written >= needed)
        return {};
    value.resize(written);
    // Any program of the user can set the variable, and the installer runs
    // elevated: only this machine's own services may stand in.
    if (!isLoopbackOrigin(value)) {
        WRITE_LOG(L"service address override ignored, not a loopback address: %s", value.c_str());
        return {};
    }
    // Origins end without a slash because serviceUrl() adds none: the path must bring its own.
    while (!value.empty() && value.back() == L'/')
        value.pop_back();
    return value;
}

}  // namespace

std::wstring serviceOrigin(ServiceHost host)
{
    std::wstring origin = overrideOrigin();
    return origin.empty() ? std::wstring(builtInOrigin(host)) : origin;
}

std::wstring serviceUrl(ServiceHost host, const std::wstring& path)
{
    return serviceOrigin(host) + path;
}

}  // namespace engine
