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
using utility::ScopedComPtr;

constexpr DWORD kAnyServer = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// The richest view interface the object offers; empty when it offers none.
ScopedComPtr<IViewObject> FindViewObject(IOleObject* object)
{
    for (const IID* iid : {&IID_IViewObjectEx, &IID_IViewObject2, &IID_IViewObject}) {
        ScopedComPtr<IViewObject> view = utility::queryCom<IViewObject>(object, *iid);
        if (view) {
            return view;
        }
    }
    return ScopedComPtr<IViewObject>();
}

}  // namespace

ScopedComPtr<IUnknown> CActiveXUI::ObtainObject() const
{
    ScopedComPtr<IUnknown> object;
    if (!modulePath_.IsEmptyText()) {
        const auto getClassObject = utility::findModuleFunction<GetClassObjectFunction>(
            FindActiveXModule(modulePath_.GetData()), "DllGetClassObject");
        ScopedComPtr<IClassFactory> factory;
        if (getClassObject != nullptr) {
            utility::fillCom(factory, [&](void** slot) { return getClassObject(classId_, IID_IClassFactory, slot); });
        }
        if (factory) {
            utility::fillCom(object, [&](void** slot) {
                return factory.get()->CreateInstance(nullptr, IID_IOleObject, slot);
            });
        }
    }
    if (!object) {
        utility::fillCom(object, [&](void** slot) {
            return ::CoCreateInstance(classId_, nullptr, kAnyServer, IID_IOleControl, slot);
        });
    }
    return object;
}

bool CActiveXUI::CreateHostedObject()
{
    DestroyHostedObject();
    created_ = true;
    hostedObject_ = utility::queryCom<IOleObject>(ObtainObject().get());
    if (!hostedObject_) {
        return false;
    }
    site_.reset(new (std::nothrow) CActiveXCtrl(this));
    if (!site_) {
        return false;
    }
    // Local references: a handler of the notification below may release
    // or replace the members while this creation still uses them.
    const ScopedComPtr<IOleObject> object = utility::retainCom(hostedObject_.get());
    const ScopedComPtr<IOleClientSite> clientSite = utility::retainCom<IOleClientSite>(site_.get());
    DWORD misc = 0;
    object.get()->GetMiscStatus(DVASPECT_CONTENT, &misc);
    if ((misc & OLEMISC_SETCLIENTSITEFIRST) != 0) {
        object.get()->SetClientSite(clientSite.get());
    }
    const ScopedComPtr<IPersistStreamInit> persist = utility::queryCom<IPersistStreamInit>(object.get());
    if (persist && FAILED(persist.get()->InitNew())) {
        return false;
    }
    if ((misc & OLEMISC_SETCLIENTSITEFIRST) == 0) {
        object.get()->SetClientSite(clientSite.get());
    }
    ScopedComPtr<IViewObject> view = FindViewObject(object.get());
    HRESULT result = view ? S_OK : E_NOINTERFACE;
    site_.get()->SetViewObject(std::move(view));
    object.get()->SetHostNames(L"UIActiveX", nullptr);
    if (manager_ != nullptr) {
        manager_->RaiseNotification(this, L"showactivex", 0, 0, false);
        if (hostedObject_.get() != object.get()) {
            return false;  // the handler released or replaced this object
        }
    }
    if ((misc & OLEMISC_INVISIBLEATRUNTIME) == 0) {
        result = object.get()->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite.get(), 0,
                                      manager_ != nullptr ? manager_->HostWindow() : nullptr, &position_);
    }
    const ScopedComPtr<IObjectWithSite> withSite = utility::queryCom<IObjectWithSite>(object.get());
    if (withSite) {
        withSite.get()->SetSite(clientSite.get());
    }
    return SUCCEEDED(result);
}

void CActiveXUI::DestroyHostedObject()
{
    hostWindow_ = nullptr;
    {
        // Taken out of the member first, so that a call back into this host
        // while the object closes finds it already gone. Its last reference
        // goes before the site is detached: the object may still reach this
        // host through the site while it is destroyed.
        const ScopedComPtr<IOleObject> object(hostedObject_.release());
        if (object) {
            const ScopedComPtr<IObjectWithSite> withSite = utility::queryCom<IObjectWithSite>(object.get());
            if (withSite) {
                withSite.get()->SetSite(nullptr);
            }
            object.get()->Close(OLECLOSE_NOSAVE);
            object.get()->SetClientSite(nullptr);
        }
    }
    const ScopedComPtr<CActiveXCtrl> site(site_.release());
    if (site) {
        site.get()->DetachOwner();
    }
    if (manager_ != nullptr) {
        manager_->UnregisterMessageFilter(this);
    }
}

}  // namespace SkinUI
