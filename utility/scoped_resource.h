/*
 * Ties a platform handle's lifetime to a C++ object, so that leaving a scope releases it. The
 * template holds the ownership logic, and reset is the one place that closes: the destructor, move
 * assignment and put go through it. The traits supply the value that means empty and the closing
 * call, so the alias must match the way the handle was obtained.
 */
#pragma once

#include <windows.h>

namespace utility {

// Owns one platform resource and releases it exactly once. Each kind of
// resource is described by a small traits type:
//   struct Traits {
//       using pointer = ...;                 // the handle type
//       static pointer invalid() noexcept;   // the "no resource" value
//       static void close(pointer) noexcept; // releases a valid resource
//   };
template <typename Traits>
class ScopedResource {
public:
    using pointer = typename Traits::pointer;

    ScopedResource() noexcept = default;
    explicit ScopedResource(pointer resource) noexcept : resource_(resource) {}
    ~ScopedResource() { reset(); }

    ScopedResource(const ScopedResource&) = delete;
    ScopedResource& operator=(const ScopedResource&) = delete;

    // release empties the other object, so its destructor finds nothing to close and the handle
    // keeps a single owner.
    ScopedResource(ScopedResource&& other) noexcept : resource_(other.release()) {}
    ScopedResource& operator=(ScopedResource&& other) noexcept
    {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }

    pointer get() const noexcept { return resource_; }
    bool valid() const noexcept { return resource_ != Traits::invalid(); }
    explicit operator bool() const noexcept { return valid(); }

    // Gives up ownership without releasing.
    pointer release() noexcept
    {
        pointer resource = resource_;
        resource_ = Traits::invalid();
        return resource;
    }

    void reset(pointer resource = Traits::invalid()) noexcept
    {
        // Passing the handle already held closes nothing, since storing it again after closing
        // would leave a dead handle here. An empty owner skips the close too.
        if (resource_ != resource && valid()) {
            Traits::close(resource_);
        }
        resource_ = resource;
    }

    // For out parameters: releases what is held and hands out the slot.
    pointer* put() noexcept
    {
        // Without this the callee would overwrite the held handle and leak it. What it writes
        // through the pointer is owned at once.
        reset();
        return &resource_;
    }

private:
    pointer resource_ = Traits::invalid();
};

// For handles whose failure value is null, such as events; INVALID_HANDLE_VALUE would count as
// valid here.
struct KernelHandleTraits {
    using pointer = HANDLE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer handle) noexcept { ::CloseHandle(handle); }
};

// CreateFileW and the Tool Help snapshot report failure as INVALID_HANDLE_VALUE.
struct FileHandleTraits {
    using pointer = HANDLE;
    static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(pointer handle) noexcept { ::CloseHandle(handle); }
};

struct FindHandleTraits {
    using pointer = HANDLE;
    static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(pointer handle) noexcept { ::FindClose(handle); }
};

struct RegKeyTraits {
    using pointer = HKEY;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer key) noexcept { ::RegCloseKey(key); }
};

struct ModuleTraits {
    using pointer = HMODULE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer module) noexcept { ::FreeLibrary(module); }
};

// Unmapping takes the view's start address, so store the pointer as it was mapped, not one moved
// into the view.
struct MappedViewTraits {
    using pointer = const void*;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer view) noexcept { ::UnmapViewOfFile(view); }
};

// DestroyWindow works only on the thread that created the window, so the owner must release it
// there.
struct WindowTraits {
    using pointer = HWND;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer window) noexcept { ::DestroyWindow(window); }
};

// DeleteObject fails on a pen, brush or bitmap still selected into a device context, so select
// another one first.
struct GdiObjectTraits {
    using pointer = HGDIOBJ;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer object) noexcept { ::DeleteObject(object); }
};

// For contexts made with CreateCompatibleDC or CreateDC; one from GetDC needs ReleaseDC instead.
struct MemoryDcTraits {
    using pointer = HDC;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer dc) noexcept { ::DeleteDC(dc); }
};

using ScopedHandle = ScopedResource<KernelHandleTraits>;
using ScopedFileHandle = ScopedResource<FileHandleTraits>;
using ScopedFindHandle = ScopedResource<FindHandleTraits>;
using ScopedRegKey = ScopedResource<RegKeyTraits>;
using ScopedModule = ScopedResource<ModuleTraits>;
using ScopedMappedView = ScopedResource<MappedViewTraits>;
using ScopedWindow = ScopedResource<WindowTraits>;
using ScopedGdiObject = ScopedResource<GdiObjectTraits>;
using ScopedMemoryDc = ScopedResource<MemoryDcTraits>;

}  // namespace utility
