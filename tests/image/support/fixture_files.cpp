/*
 * Maps fixture names to paths under root folders set by build macros, and reads the files there as
 * raw bytes or as parsed PAM reference pictures. decodeFile takes such a path and runs the image's
 * own decoder on the contents through a memory stream.
 */
#include "fixture_files.h"

#include "image/core/pix_image.h"
#include "image/stream/pix_mem_file.h"
#include "mem_stream.h"
#include "png_fixtures.h"
#include "temp_path.h"

namespace image_test {

std::wstring imageFixtures(const wchar_t* folder)
{
    return std::wstring(VANTOR_IMAGE_FIXTURES_W) + L"\\" + folder;
}

std::string jpegFixture(const wchar_t* name)
{
    return readWholeFile(imageFixtures(L"jpeg") + L"\\" + name);
}

// The frame number replaces the extension: flag.gif with frame 2 is looked up as flag.2.pam.
ReferencePicture fixtureReference(const std::wstring& file, int frame)
{
    const size_t dot = file.rfind(L'.');
    return readPam(readWholeFile(file.substr(0, dot) + L"." + std::to_wstring(frame) + L".pam"));
}

std::wstring imageFixture(const std::wstring& relative)
{
    return std::wstring(VANTOR_FORMAT_FIXTURES_W) + L"\\" + relative;
}

std::string readFixture(const std::wstring& relative)
{
    return readWholeFile(imageFixture(relative));
}

// Here the extension stays, unlike in fixtureReference: a.tga gives a.tga.ref.pam, and with frame
// 1 a.tga.1.ref.pam. Any negative frame means no number.
ReferencePicture formatFixtureReference(const std::wstring& relative, int frame)
{
    const std::wstring suffix = frame < 0 ? L".ref.pam" : L"." + std::to_wstring(frame) + L".ref.pam";
    return readPam(readFixture(relative + suffix));
}

std::wstring jpeg2000OneTileFixture(const std::wstring& name)
{
    return std::wstring(VANTOR_JPEG2000_ONE_TILE_FIXTURES_W) + L"\\" + name;
}

std::wstring producedFile(const std::wstring& format, const std::wstring& name)
{
    return std::wstring(VANTOR_PRODUCED_FILES_W) + L"\\" + format + L"\\produced\\" + name;
}

std::string readProduced(const std::wstring& format, const std::wstring& name)
{
    return readWholeFile(producedFile(format, name));
}

ReferencePicture producedReference(const std::wstring& format, const std::wstring& name)
{
    return readPam(readWholeFile(std::wstring(VANTOR_PRODUCED_REFERENCES_W) + L"\\" + format + L"\\" + name +
                                 L".ref.pam"));
}

bool decodeFile(PixImage& image, const std::wstring& path, uint32_t typeId, int32_t frame)
{
    // Decode takes no frame argument, so the choice has to be in the image's info before the call.
    image.Info().frameIndex = frame;
    PixMemFile stream;
    fillStream(stream, readWholeFile(path));
    return image.Decode(&stream, typeId);
}

// Either kind of slash separates. A path without one comes back whole, and one that ends in a
// slash gives an empty name.
std::string baseName(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return narrow(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

}  // namespace image_test
