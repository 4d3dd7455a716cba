#include <ocidl.h>

#include <new>

#include "ui/controls/activex/activex_module_source.h"
#include "ui/controls/activex/activex_site.h"
#include "ui/controls/activex/activex_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "utility/system/module_function.h"

namespace SkinUI {
namespace {

using GetClassObjectFunction = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

constexpr DWORD kAnyServer = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

}  // namespace

IUnknown* CActiveXUI::ObtainObject() const
{
    IUnknown* object = nullptr;
    if (!modulePath_.IsEmptyText()) {
        const auto getClassObject = utility::findModuleFunction<GetClassObjectFunction>(
            FindActiveXModule(modulePath_.GetData()), "DllGetClassObject");
        IClassFactory* factory = nullptr;
        if (getClassObject != nullptr &&
            SUCCEEDED(getClassObject(classId_, IID_IClassFactory, reinterpret_cast<void**>(&factory))) &&
            factory != nullptr) {
            if (FAILED(factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&object)))) {
                object = nullptr;
            }
            factory->Release();
        }
    }
    if (object == nullptr &&
        FAILED(::CoCreateInstance(classId_, nullptr, kAnyServer, IID_IOleControl, reinterpret_cast<void**>(&object)))) {
        object = nullptr;
    }
    return object;
}

bool CActiveXUI::CreateHostedObject()
{
    DestroyHostedObject();
    created_ = true;
    IUnknown* object = ObtainObject();
    if (object == nullptr) {
        return false;
    }
    const HRESULT found = object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&hostedObject_));
    object->Release();
    if (FAILED(found) || hostedObject_ == nullptr) {
        hostedObject_ = nullptr;
        return false;
    }
    site_ = new (std::nothrow) CActiveXCtrl(this);
    if (site_ == nullptr) {
        return false;
    }
    DWORD misc = 0;
    hostedObject_->GetMiscStatus(DVASPECT_CONTENT, &misc);
    IOleClientSite* clientSite = nullptr;
    site_->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&clientSite));
    HRESULT result = S_OK;
    if ((misc & OLEMISC_SETCLIENTSITEFIRST) != 0) {
        hostedObject_->SetClientSite(clientSite);
    }
    IPersistStreamInit* persist = nullptr;
    if (SUCCEEDED(hostedObject_->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
        result = persist->InitNew();
        persist->Release();
        if (FAILED(result)) {
            clientSite->Release();
            return false;
        }
    }
    if ((misc & OLEMISC_SETCLIENTSITEFIRST) == 0) {
        hostedObject_->SetClientSite(clientSite);
    }
    IViewObject* view = nullptr;
    result = hostedObject_->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&view));
    if (FAILED(result)) {
        result = hostedObject_->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&view));
    }
    if (FAILED(result)) {
        result = hostedObject_->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
    }
    site_->SetViewObject(SUCCEEDED(result) ? view : nullptr);
    hostedObject_->SetHostNames(L"UIActiveX", nullptr);
    if (manager_ != nullptr) {
        manager_->RaiseNotification(this, L"showactivex", 0, 0, false);
    }
    if ((misc & OLEMISC_INVISIBLEATRUNTIME) == 0) {
        result = hostedObject_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0,
                                       manager_ != nullptr ? manager_->HostWindow() : nullptr, &position_);
    }
    IObjectWithSite* withSite = nullptr;
    if (SUCCEEDED(hostedObject_->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite)))) {
        withSite->SetSite(static_cast<IOleClientSite*>(site_));
        withSite->Release();
    }
    clientSite->Release();
    return SUCCEEDED(result);
}

void CActiveXUI::DestroyHostedObject()
{
    hostWindow_ = nullptr;
    if (hostedObject_ != nullptr) {
        IObjectWithSite* withSite = nullptr;
        if (SUCCEEDED(hostedObject_->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite)))) {
            withSite->SetSite(nullptr);
            withSite->Release();
        }
        hostedObject_->Close(OLECLOSE_NOSAVE);
        hostedObject_->SetClientSite(nullptr);
        hostedObject_->Release();
        hostedObject_ = nullptr;
    }
    if (site_ != nullptr) {
        site_->DetachOwner();
        site_->Release();
        site_ = nullptr;
    }
    if (manager_ != nullptr) {
        manager_->UnregisterMessageFilter(this);
    }
}

}  // namespace SkinUI
