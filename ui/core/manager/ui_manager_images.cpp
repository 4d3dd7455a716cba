// The manager's image cache: images loaded once per window (or once per
// process in the shared set) under their cache key.
#include "ui/core/manager/ui_manager.h"

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>

#include "ui/core/manager/shared_resource_set.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {
namespace {

// The records are freed before RemoveAll because the map holds them as untyped pointers and
// afterwards no key leads to them. A pointer to one of these images kept elsewhere dangles from
// here on.
void FreeImagesOf(CUIStringMap& images)
{
    for (int i = 0; i < images.GetSize(); ++i) {
        const wchar_t* key = images.KeyAt(i);
        if (key != nullptr) {
            CUIRender::FreeImageRecord(static_cast<UIImageRecord*>(images.Find(key, false)), true);
        }
    }
    images.RemoveAll();
}

}  // namespace

// Radius 0 gives the bare name; a radius of 8 turns "bg.png" into "bg.png_redius8". AddImage and
// LookupImage both build their keys here, so the suffix has to stay the same for both.
CUIString CUIManager::ImageCacheKey(const wchar_t* name, int cornerRadius)
{
    CUIString key(name);
    if (cornerRadius != 0) {
        wchar_t suffix[32];
        swprintf(suffix, 32, L"_redius%d", cornerRadius);
        key += suffix;
    }
    return key;
}

// The window's own images come first, so one of them hides a shared image of the same key.
UIImageRecord* CUIManager::ImageByKey(const wchar_t* key)
{
    if (key == nullptr) {
        return nullptr;
    }
    if (auto* own = static_cast<UIImageRecord*>(resources_.images.Find(key))) {
        return own;
    }
    return static_cast<UIImageRecord*>(SharedResourceSet().images.Find(key));
}

UIImageRecord* CUIManager::AddImage(const wchar_t* name, const wchar_t* resourceType, DWORD maskColor,
                                    bool keepPixels, bool shared, bool noScale, int cornerRadius)
{
    if (name == nullptr || name[0] == L'\0') {
        return nullptr;
    }
    UIImageRecord* image = nullptr;
    if (resourceType != nullptr) {
        // A name starting with a digit is a numeric resource id; a colour
        // ("*COLOR*") is always its text, which may start with a digit too.
        const wchar_t* source = name;
        if (iswdigit(name[0]) && wcscmp(resourceType, L"*COLOR*") != 0) {
            // The id travels in the pointer itself: "101" becomes id 101, and the cast to WORD
            // keeps the low 16 bits.
            source = MAKEINTRESOURCEW(static_cast<WORD>(wcstoul(name, nullptr, 10)));
        }
        image = CUIRender::LoadImageRecord(source, resourceType, maskColor, noScale, 0);
    } else {
        image = CUIRender::LoadImageRecord(name, nullptr, maskColor, noScale, cornerRadius);
    }
    if (image == nullptr) {
        return nullptr;
    }
    image->adjustableColor = keepPixels;
    if (resourceType != nullptr) {
        image->resourceType = resourceType;
    }
    image->maskColor = maskColor;
    if (keepPixels) {
        const size_t bytes = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4;
        // Four bytes per pixel: 100 by 50 pixels take 20000 bytes. If the allocation fails,
        // keptPixels is null and the image is still cached, so a reader must test it.
        image->keptPixels = new (std::nothrow) BYTE[bytes];
        if (image->keptPixels != nullptr) {
            memcpy(image->keptPixels, image->pixels, bytes);
        }
    }

    const CUIString key = ImageCacheKey(name, resourceType != nullptr ? 0 : cornerRadius);
    CUIStringMap& images = (shared || useSharedResources_) ? SharedResourceSet().images : resources_.images;
    // A new image replaces one of the same key and the old record is freed at once, so a pointer
    // kept from an earlier lookup must not be used after this.
    if (auto* old = static_cast<UIImageRecord*>(images.Find(key.GetData()))) {
        CUIRender::FreeImageRecord(old, true);
        images.Remove(key.GetData());
    }
    // A record the map refuses would have no owner, so it is freed here.
    if (!images.Insert(key.GetData(), image)) {
        CUIRender::FreeImageRecord(image, true);
        return nullptr;
    }
    return image;
}

// A hit comes back as it was first loaded: maskColor, keepPixels and noScale are not in the key
// and count only on a miss.
UIImageRecord* CUIManager::LookupImage(const wchar_t* name, const wchar_t* resourceType, DWORD maskColor,
                                       bool keepPixels, bool noScale, int cornerRadius)
{
    if (name == nullptr) {
        return nullptr;
    }
    const CUIString key = ImageCacheKey(name, cornerRadius);
    if (UIImageRecord* cached = ImageByKey(key.GetData())) {
        return cached;
    }
    if (AddImage(name, resourceType, maskColor, keepPixels, false, noScale, cornerRadius) == nullptr) {
        return nullptr;
    }
    CUIStringMap& images = useSharedResources_ ? SharedResourceSet().images : resources_.images;
    return static_cast<UIImageRecord*>(images.Find(key.GetData()));
}

void CUIManager::RemoveAllImages(bool shared)
{
    FreeImagesOf(shared ? SharedResourceSet().images : resources_.images);
}

}  // namespace SkinUI
