#pragma once

#include <cstdint>
#include <string>

#include "png_fixtures.h"

class PixImage;

namespace image_test {

// A folder of the BMP, GIF, TIFF and JPEG files the build made with
// ImageMagick, each frame's reference beside it as NAME.FRAME.pam.
std::wstring imageFixtures(const wchar_t* folder);
// The bytes of a file in the JPEG folder of those.
std::string jpegFixture(const wchar_t* name);
// ImageMagick's reference for frame `frame` of such a file.
ReferencePicture fixtureReference(const std::wstring& file, int frame);

// A file of the other formats written at build time by ImageMagick, e.g.
// L"tga\\rgb24-rle-topleft.tga"; its reference pixels are beside it.
std::wstring imageFixture(const std::wstring& relative);
std::string readFixture(const std::wstring& relative);
// ImageMagick's reading of the fixture (name.ref.pam, or name.N.ref.pam for
// frame N of an animation).
ReferencePicture formatFixtureReference(const std::wstring& relative, int frame = -1);

// A one-tile JPEG 2000 code stream that opj_compress wrote at build time
// (make_jpeg2000_one_tile_fixtures.sh), e.g. L"precincts-32.j2k";
// opj_decompress's reading of it is beside it as NAME.ref.pam.
std::wstring jpeg2000OneTileFixture(const std::wstring& name);

// A file that a real program wrote, checked in as
// tests/image/FORMAT/produced/NAME, and ImageMagick's reading of it.
std::wstring producedFile(const std::wstring& format, const std::wstring& name);
std::string readProduced(const std::wstring& format, const std::wstring& name);
ReferencePicture producedReference(const std::wstring& format, const std::wstring& name);

// Decodes a file with our dispatch for the given type and frame.
bool decodeFile(PixImage& image, const std::wstring& path, uint32_t typeId, int32_t frame = 0);
std::string baseName(const std::wstring& path);

}  // namespace image_test
