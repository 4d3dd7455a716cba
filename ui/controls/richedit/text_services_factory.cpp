#include "ui/controls/richedit/text_services_factory.h"

#include "utility/system/module_function.h"
#include "utility/system/system_library.h"

namespace SkinUI {
namespace {

// Returns null when no CreateTextServices can be found: the caller then works
// without text services.
HRESULT WINAPI MissingTextServices(IUnknown*, ITextHost*, IUnknown** services)
{
    if (services != nullptr) {
        *services = nullptr;
    }
    return E_NOTIMPL;
}

TextServicesFactory& ReplacedFactory()
{
    static TextServicesFactory factory = nullptr;
    return factory;
}

}  // namespace

TextServicesFactory PlatformTextServicesFactory()
{
    // Loaded once; the module is never freed because services created from
    // it may still be alive at any later point.
    static const TextServicesFactory factory = []() -> TextServicesFactory {
        HMODULE library = utility::usystem::loadSystemLibrary(L"msftedit.dll").release();
        return utility::findModuleFunction<TextServicesFactory>(library, "CreateTextServices");
    }();
    return factory;
}

TextServicesFactory CurrentTextServicesFactory()
{
    if (ReplacedFactory() != nullptr) {
        return ReplacedFactory();
    }
    TextServicesFactory platform = PlatformTextServicesFactory();
    return platform != nullptr ? platform : &MissingTextServices;
}

TextServicesFactory ReplaceTextServicesFactory(TextServicesFactory factory)
{
    TextServicesFactory previous = ReplacedFactory();
    ReplacedFactory() = factory;
    return previous;
}

}  // namespace SkinUI
