#pragma once

#include <functional>
#include <string>

#include "ui/core/window/window_impl_base.h"
#include "utility/tasks/timer_handle.h"

// The small loading window with a spinner shown while the installer switches
// to the 32-bit-compatible product. It closes by itself once the engine knows
// that product's version (after a short minimum) or after a fixed time; its
// close callback makes the switch. Lives on the heap and deletes itself once
// its window is destroyed.
class KQTo32PlayerFrame : public SkinUI::WindowImplBase {
public:
    static constexpr UINT kTickMs = 60;
    static constexpr int kFrameCount = 12;
    static constexpr int kVersionWaitMs = 2000;
    static constexpr int kGiveUpMs = 8000;

    // Where the frame learns the product's version; the engine's unless a
    // test hands in another.
    using VersionSource = std::function<std::wstring()>;

    KQTo32PlayerFrame();

    const wchar_t* GetRegisteredClassName() const override { return L"KQTo32PlayerFrame"; }
    UINT GetClassStyleBits() const override { return CS_VREDRAW | CS_HREDRAW; }
    void AfterWindowDestroyed(HWND window) override;
    void InitWindow() override;
    const wchar_t* GetLayoutFolder() const override { return L""; }
    const wchar_t* GetLayoutFileName() const override { return L"xml_to32player.xml"; }

    void setCloseCallback(std::function<void()> callback) { closeCallback_ = std::move(callback); }
    void setVersionSource(VersionSource source) { versionSource_ = std::move(source); }

    void loadingTick();

    int frameNumber() const { return frameNumber_; }
    int elapsedMs() const { return elapsedMs_; }

private:
    ~KQTo32PlayerFrame() override = default;

    std::function<void()> closeCallback_;
    VersionSource versionSource_;
    TimerHandle loadingTimer_;
    int frameNumber_ = 1;
    int elapsedMs_ = 0;
};
