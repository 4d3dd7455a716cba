#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "image/core/pix_image.h"
#include "image/mng/mng_memory_budget.h"

struct PixFormatEntry;

struct FreeWithCRuntime {
    void operator()(void* block) const { std::free(block); }
};

// What libmng's callbacks share with the decoder (the handle's user data).
// Canvas rows are bottom-up blue-green-red after the final swap, the alpha
// plane one byte per pixel in the same row order.
struct MngDecodeState {
    PixFile* stream = nullptr;
    // The decode's budget, which the canvas and alpha plane come out of too.
    MngMemoryBudget* budget = nullptr;
    std::unique_ptr<BYTE, ReleaseToMngBudget> canvas;
    std::unique_ptr<BYTE, ReleaseToMngBudget> alpha;
    uint32_t delay = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowSize = 0;
    uint16_t depth = 0;
    int32_t backgroundIndex = -1;
    RGBQUAD backgroundColor{};
};

// MNG and JNG through libmng, which draws each frame onto a 24-bit canvas
// with a separate alpha plane. The decoder lets libmng show the whole
// animation once to count the frames, keeping the canvas as it stood after
// frame frameIndex (0 = the first frame shown).
class PixImageMNG : public PixImage {
public:
    PixImageMNG();
    ~PixImageMNG() override;

    // With escapeCode -1 on entry, returns the frame size and typeId 17
    // after the first display step.
    bool Decode(PixFile* stream);

private:
    bool Fail(const char* message);
    bool FailWithLibraryText();
    void InstallCallbacks();
    // Keeps a copy of the canvas when `frame` is the one asked for.
    bool TakeFrameIfAsked(int32_t frame);
    bool CopyCanvas();

    // libmng's handle (mng_handle), released by the destructor. The budget
    // outlives the handle and the state, whose blocks it accounts for.
    void* handle_ = nullptr;
    MngMemoryBudget budget_;
    MngDecodeState state_;
    std::unique_ptr<BYTE, FreeWithCRuntime> frameCanvas_;
    std::unique_ptr<BYTE, FreeWithCRuntime> frameAlpha_;
};

const PixFormatEntry& pixFormatMng();
