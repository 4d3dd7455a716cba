/*
 * Supplies a registry of six toy picture formats that share one image class, so format dispatch
 * can be exercised without real codecs. Each registry entry creates an image bound to one row of a
 * spec table, and its decode and encode hooks cast back to that class. A decode appends to a
 * process-wide trial log, which grows until a caller clears it, and an encode overwrites a shared
 * ghost flag. Pictures built by fakePicture have the layout that Decode reads.
 */
#include "fake_formats.h"

#include <cstring>
#include <stdexcept>

#include "image/stream/pix_file.h"
#include "image/core/pix_image.h"
#include "image/stream/pix_stream_reader.h"

namespace image_test {
namespace {

// constructedType goes to the base constructor and resultType is what a successful decode reports.
// They differ for FakeJAS alone, which starts as 0 and ends as 13.
struct FakeSpec {
    const char* name;
    char magic[3];
    uint32_t constructedType;
    uint32_t resultType;
    bool throws;
    bool multiFrame;
};

// createFake picks a row by its index, so the order here is tied to the entries below: moving row
// 1 would make kJpg build another format.
const FakeSpec kSpecs[] = {
    {"FakeBMP", "B1", 1, 1, false, false}, {"FakeJPG", "TH", 3, 3, true, false},
    {"FakeICO", "I5", 5, 5, false, true},  {"FakePNG", "P4", 4, 4, false, false},
    {"FakeJAS", "J2", 0, 13, false, false}, {"FakePSD", "PS", 20, 20, false, false},
};

class FakeFormatImage : public PixImage {
public:
    explicit FakeFormatImage(const FakeSpec& spec) : PixImage(spec.constructedType), spec_(spec) {}

    bool Decode(PixFile* stream)
    {
        // Logged before anything is read, so runs that fail or throw are in the list too, with the
        // position they started from.
        fakeTrials().push_back({spec_.name, stream->Position(), info_.frameIndex, info_.escapeCode});
        PixStreamReader reader(*stream);
        char magic[2];
        if (!reader.ReadBytes(magic, 2) || std::memcmp(magic, spec_.magic, 2) != 0) {
            return fail("not this format");
        }
        // Reached only once the magic has matched, so pictures of other formats fail normally.
        // Nothing in this class or its hooks catches the exception.
        if (spec_.throws) {
            throw std::runtime_error("decoder bug");
        }
        const uint16_t width = reader.ReadU16();
        const uint16_t height = reader.ReadU16();
        if (reader.Failed()) {
            return fail("truncated header");
        }
        // With an escape code of -1 just the size and type are filled in. No pixels are allocated
        // or read, so six bytes of picture are enough to succeed.
        if (info_.escapeCode == -1) {
            header_.biWidth = width;
            header_.biHeight = height;
            info_.typeId = spec_.resultType;
            return true;
        }
        if (Create(width, height, 24, spec_.resultType) == nullptr) {
            return fail(nullptr);
        }
        const size_t rowBytes = static_cast<size_t>(width) * 3;
        for (int32_t y = 0; y < height; ++y) {
            if (!reader.ReadBytes(RowAddress(y), rowBytes)) {
                return fail("truncated pixels");
            }
        }
        return true;
    }

    bool Encode(PixFile* stream)
    {
        // Stored ahead of the checks, so a refused encode updates the flag as well.
        fakeEncoderSawGhost() = IsGhost();
        if (stream == nullptr) {
            SetLastError("null file handler");
            return false;
        }
        if (!HasDib()) {
            SetLastError("null image!!!");
            return false;
        }
        const uint16_t size[2] = {static_cast<uint16_t>(Width()), static_cast<uint16_t>(Height())};
        stream->WriteBlock(spec_.magic, 1, 2);
        stream->WriteBlock(size, 2, 2);
        for (int32_t y = 0; y < Height(); ++y) {
            stream->WriteBlock(RowAddress(y), 3, static_cast<size_t>(Width()));
        }
        return true;
    }

private:
    // A null reason keeps the text already there (from Create).
    bool fail(const char* reason)
    {
        if (reason != nullptr) {
            SetLastError((std::string(spec_.name) + ": " + reason).c_str());
        }
        // The frame count is set on this failing path only; a successful decode leaves frameCount
        // as it was.
        if (spec_.multiFrame) {
            info_.frameCount = 3;
        }
        return false;
    }

    const FakeSpec& spec_;
};

template <int N>
PixImage* createFake()
{
    return new FakeFormatImage(kSpecs[N]);
}

// The cast is unchecked: the object must have come from createFake.
bool decodeFake(PixImage& object, PixFile* stream)
{
    return static_cast<FakeFormatImage&>(object).Decode(stream);
}

bool encodeFake(PixImage& object, PixFile* stream)
{
    return static_cast<FakeFormatImage&>(object).Encode(stream);
}

const PixFormatEntry kBmp{"FakeBMP", 1, 1, createFake<0>, decodeFake, nullptr, false};
const PixFormatEntry kJpg{"FakeJPG", 3, 3, createFake<1>, decodeFake, nullptr, false};
const PixFormatEntry kIco{"FakeICO", 5, 5, createFake<2>, decodeFake, encodeFake, true};
const PixFormatEntry kPng{"FakePNG", 4, 4, createFake<3>, decodeFake, encodeFake, false};
const PixFormatEntry kJas{"FakeJAS", 11, 15, createFake<4>, decodeFake, nullptr, false};
const PixFormatEntry kPsd{"FakePSD", 20, 20, createFake<5>, decodeFake, nullptr, false};

}  // namespace

const PixFormatRegistry& fakeFormats()
{
    static const PixFormatRegistry registry{&kBmp, &kJpg, &kIco, &kPng, &kJas, &kPsd};
    return registry;
}

std::vector<FakeTrial>& fakeTrials()
{
    static std::vector<FakeTrial> trials;
    return trials;
}

bool& fakeEncoderSawGhost()
{
    static bool sawGhost = false;
    return sawGhost;
}

// The magic needs at least two characters. A 2 x 1 picture is 6 header bytes and then 0,0,0 and
// 1,0,1, 12 bytes in all; pixel values above 255 keep their low byte.
std::string fakePicture(const char* magic, uint16_t width, uint16_t height)
{
    std::string bytes(magic, 2);
    bytes += static_cast<char>(width & 0xFF);
    bytes += static_cast<char>(width >> 8);
    bytes += static_cast<char>(height & 0xFF);
    bytes += static_cast<char>(height >> 8);
    for (uint16_t y = 0; y < height; ++y) {
        for (uint16_t x = 0; x < width; ++x) {
            bytes += static_cast<char>(x);
            bytes += static_cast<char>(y);
            bytes += static_cast<char>(x + y);
        }
    }
    return bytes;
}

}  // namespace image_test
