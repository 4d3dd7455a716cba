// Loading a layout by file name through the skin's resource lookup (disk or
// skin archive). Kept apart from the parser so that programs using only the
// parser do not pull in the manager.

#include <memory>

#include "ui/core/manager/ui_manager.h"
#include "ui/core/markup/xml_document.h"

namespace SkinUI {

bool CXmlDocument::LoadFromFile(const wchar_t* fileName, XmlEncoding encoding)
{
    Release();
    DWORD size = 0;
    const std::unique_ptr<BYTE[]> bytes(CUIManager::ReadResourceFile(fileName, &size));
    if (!bytes) {
        return false;
    }
    return LoadFromMemory(bytes.get(), size, encoding);
}

}  // namespace SkinUI
