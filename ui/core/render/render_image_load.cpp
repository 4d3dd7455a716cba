/*
 * Turns an image name into a bitmap record ready for painting. The name is either a hexadecimal
 * colour, which becomes a single pixel, or the key to encoded bytes that are decoded and, where
 * display scaling asks for it, resized. The byte readers share one failure signal, an empty
 * vector, which the decoder then refuses. Corners are rounded on the plain pixels, and only after
 * that does CreateImageRecord premultiply them into a bitmap.
 */
#include <memory>
#include <string>
#include <vector>

#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/render_image_pixels.h"
#include "ui/core/render/ui_render.h"
#include "utility/files/file_handle.h"

namespace SkinUI {

namespace {

const wchar_t kColorType[] = L"*COLOR*";

std::vector<BYTE> TakeResourceFile(const wchar_t* name)
{
    DWORD size = 0;
    // The unique_ptr takes over the returned array, so it is freed on every path out and the
    // caller gets its own copy.
    std::unique_ptr<BYTE[]> bytes(CUIManager::ReadResourceFile(name, &size));
    if (!bytes || size == 0) {
        return {};
    }
    return std::vector<BYTE>(bytes.get(), bytes.get() + size);
}

std::vector<BYTE> ReadModuleResource(const wchar_t* name, const wchar_t* type)
{
    HMODULE module = CUIManager::ResourceModule();
    HRSRC found = ::FindResourceW(module, name, type);
    if (found == nullptr) {
        return {};
    }
    const DWORD size = ::SizeofResource(module, found);
    HGLOBAL loaded = ::LoadResource(module, found);
    // Locked resource data belongs to the module and needs no release, so it is copied out.
    const BYTE* data = loaded != nullptr ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    if (data == nullptr || size == 0) {
        return {};
    }
    return std::vector<BYTE>(data, data + size);
}

std::vector<BYTE> ReadWholeFile(const wchar_t* name)
{
    utility::ufile::FileHandle file;
    if (!file.openRead(name) || file.size() == 0) {
        return {};
    }
    std::vector<BYTE> bytes(file.size());
    if (file.read(bytes.data(), file.size()) != file.size()) {
        return {};
    }
    return bytes;
}

// The encoded image: from the module's resources, the resource folder or
// skin archive (the 200 % set first when it applies), or a file.
std::vector<BYTE> ReadImageBytes(const wchar_t* name, const wchar_t* resourceType, bool noScale,
                                 bool* fromEnlargedSet)
{
    *fromEnlargedSet = false;
    std::vector<BYTE> bytes;
    if (resourceType != nullptr) {
        bytes = ReadModuleResource(name, resourceType);
    } else if (IS_INTRESOURCE(name)) {
        // A numeric id without a resource type names nothing that can be opened. It has to leave
        // here, because the tests below read name as a string and an id is not a readable pointer.
        return {};
    } else if (name[0] != L'\0' && name[1] == L':') {
        // A colon in second place marks a drive path such as C:\a.png, which cannot take the
        // folder prefix. Testing name[0] first keeps an empty name from being read past its end.
        bytes = TakeResourceFile(name);
    } else if (!CUIManager::IsScalingEnabled() || noScale) {
        bytes = TakeResourceFile(name);
    } else {
        // The flag is settled before the fallback to the plain image, since DisplayScaledSize
        // shrinks enlarged images but grows plain ones.
        bytes = TakeResourceFile((std::wstring(L"enlarge200\\") + name).c_str());
        *fromEnlargedSet = !bytes.empty();
        if (bytes.empty()) {
            bytes = TakeResourceFile(name);
        }
    }
    // The last resort for a string name, whichever lookup above came back empty.
    if (bytes.empty() && !IS_INTRESOURCE(name)) {
        bytes = ReadWholeFile(name);
    }
    return bytes;
}

bool ParseColorName(const wchar_t* name, DWORD* color)
{
    if (IS_INTRESOURCE(name)) {
        return false;
    }
    if (*name == L'#') {
        ++name;
    }
    // Without any hex digit wcstoul leaves end at name, which is the failure test. Text after the
    // digits is ignored.
    wchar_t* end = nullptr;
    *color = static_cast<DWORD>(::wcstoul(name, &end, 16));
    return end != name;
}

}  // namespace

UIImageRecord* CUIRender::LoadImageRecord(const wchar_t* name, const wchar_t* resourceType, DWORD maskColor,
                                          bool noScale, int cornerRadius)
{
    if (name == nullptr) {
        return nullptr;
    }
    RgbaImage image;
    // The type may also be a numeric id, which wcscmp must not dereference.
    if (resourceType != nullptr && !IS_INTRESOURCE(resourceType) && ::wcscmp(resourceType, kColorType) == 0) {
        DWORD color = 0;
        if (!ParseColorName(name, &color)) {
            return nullptr;
        }
        image.width = 1;
        image.height = 1;
        // The value is read as alpha, red, green, blue from the top byte down: 80FF0000 gives the
        // bytes FF, 00, 00, 80.
        image.pixels = {static_cast<BYTE>(color >> 16), static_cast<BYTE>(color >> 8), static_cast<BYTE>(color),
                        static_cast<BYTE>(color >> 24)};
    } else {
        bool fromEnlargedSet = false;
        const std::vector<BYTE> bytes = ReadImageBytes(name, resourceType, noScale, &fromEnlargedSet);
        if (!DecodeRgbaImage(bytes.data(), bytes.size(), &image)) {
            return nullptr;
        }
        int width = 0;
        int height = 0;
        // At factor 1.5 a 200 by 100 image of the enlarged set becomes 150 by 75, while a plain
        // one of that size becomes 300 by 150.
        if (CUIManager::IsScalingEnabled() && !noScale &&
            DisplayScaledSize(image.width, image.height, fromEnlargedSet, CUIManager::ScaleFactor(), &width,
                              &height)) {
            // A failed resize keeps the unscaled pixels.
            ResizeRgbaNearest(image, width, height, &image);
        }
    }
    if (cornerRadius != 0) {
        RoundImageCorners(image.pixels.data(), image.width, image.height, CUIManager::ScaleValue(cornerRadius), 1);
    }
    return CreateImageRecord(image, maskColor);
}

}  // namespace SkinUI
