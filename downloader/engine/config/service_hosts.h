#pragma once

#include <string>

namespace engine {

// The maker's web services the engine talks to. Each is an origin
// ("scheme://host[:port]") to which a service path is appended.
enum class ServiceHost {
    Download,   // configuration file and release packages
    Content,    // per-openid configuration files of region "cn"
    Api,        // per-openid properties, upload URLs, ad-conversion report
    Analytics,  // analytics collection
};

// Name of the environment variable that, when set, replaces the origin of
// every service (e.g. "http://127.0.0.1:8080/t/demo"): the demo and the tests
// point the whole engine at the local stand-in with it. It is read on every
// call, so a test may change it at run time. Only a loopback origin is
// honoured (isLoopbackOrigin); any other value is logged and ignored.
inline constexpr wchar_t kServiceOverrideVariable[] = L"VANTOR_SERVICE_URL";

// The origin of a service: the override when set to a loopback origin
// (without a trailing '/'), else the built-in "https://" host.
std::wstring serviceOrigin(ServiceHost host);

// serviceOrigin(host) + path; path starts with '/'.
std::wstring serviceUrl(ServiceHost host, const std::wstring& path);

}  // namespace engine
