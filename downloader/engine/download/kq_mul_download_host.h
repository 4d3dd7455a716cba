#pragma once

#include <windows.h>

#include <string>

// What a segmented download needs from the engine that runs it. The engine
// object implements it (its thread-count cache, its quit flag, the package
// version); tests give a fixed count and their own quit flag.
class IKQMulDownloadHost {
public:
    // The number of parts for the download whose size probe took probeMs.
    // Called once per download, on the download thread.
    virtual int calcThreadCount(DWORD probeMs) = 0;

    // True once the program quits: parts stop, nothing is merged and nothing
    // is reported. Polled from every thread of the download.
    virtual bool isQuitting() const = 0;

    // The product version the package belongs to. Part files left by an
    // earlier attempt are reused only for the same URL and version.
    virtual std::wstring packageVersion() const = 0;

protected:
    ~IKQMulDownloadHost() = default;
};
