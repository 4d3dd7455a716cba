// The ActiveX host with a control that refuses what the host asks of it:
// the interfaces COM and the host query, or its own initialisation. The
// control is served through COM for a class id of the test's own, is owned
// by the test and never frees itself, so every reference the host takes and
// gives back is counted, and a reference given back twice is seen instead of
// freeing the object under the host.
#include <gtest/gtest.h>

#include <windows.h>
#include <ocidl.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "support/activex_windows.h"
#include "support/control_host.h"
#include "support/ole_control_defaults.h"
#include "ui/controls/activex/activex_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "utility/system/scoped_com.h"

using controls_testing::ActiveXWindows;
using controls_testing::ClassIdText;
using controls_testing::ControlHost;
using controls_testing::PaintInto;
using SkinUI::CActiveXUI;
using testing_support::OffscreenDib;

namespace {

// {5E0F6A21-7C1B-4B7E-9D51-3A9C0E6B1201}
const CLSID kRefusingControl = {0x5E0F6A21, 0x7C1B, 0x4B7E, {0x9D, 0x51, 0x3A, 0x9C, 0x0E, 0x6B, 0x12, 0x01}};

// How the control answers one group of interface queries.
enum class Answer {
    Offer,
    Refuse,
    RefuseLeavingJunk,  // E_NOINTERFACE, with a pointer left in the out slot anyway
    YesButNothing,      // S_OK, with no pointer
};

struct Behaviour {
    const char* name;
    Answer control;   // IOleControl, what the host asks COM for
    Answer oleObject; // IOleObject
    Answer optional;  // the view, in-place, persistence and object-with-site interfaces
    bool initFails;   // offers IPersistStreamInit, whose InitNew fails
    bool keptByHost;  // the host holds the object until it is released
    size_t childWindows;  // "ActiveXWnd" windows made for it
};

// Stands where a faulty control leaves junk: any call through it is counted.
class Decoy final : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID, void** object) override
    {
        ++touched;
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++touched); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(++touched); }

    int touched = 0;
};

bool IsOptional(REFIID iid)
{
    for (const IID* optional : {&IID_IViewObjectEx, &IID_IViewObject2, &IID_IViewObject, &IID_IOleInPlaceObject,
                                &IID_IOleInPlaceObjectWindowless, &IID_IObjectWithSite, &IID_IPersistStreamInit}) {
        if (iid == *optional) {
            return true;
        }
    }
    return false;
}

class RefusingControl final : public controls_testing::IOleObjectDefaults,
                              public controls_testing::IOleControlDefaults,
                              public IPersistStreamInit {
public:
    explicit RefusingControl(const Behaviour& behaviour) : behaviour_(behaviour) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        if (iid == IID_IUnknown) {
            return Hand(static_cast<IOleObject*>(this), object);
        }
        if (iid == IID_IOleControl) {
            return Answered(behaviour_.control, static_cast<IOleControl*>(this), object);
        }
        if (iid == IID_IOleObject) {
            return Answered(behaviour_.oleObject, static_cast<IOleObject*>(this), object);
        }
        if (iid == IID_IPersistStreamInit && behaviour_.initFails) {
            return Hand(static_cast<IPersistStreamInit*>(this), object);
        }
        if (IsOptional(iid)) {
            // The control implements none of these: it has nothing to offer.
            return Answered(behaviour_.optional, nullptr, object);
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++references_); }
    STDMETHODIMP_(ULONG) Release() override
    {
        if (references_ == 0) {
            overReleased_ = true;
            return 0;
        }
        return static_cast<ULONG>(--references_);
    }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override
    {
        clientSite_ = utility::retainCom(site);
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** site) override
    {
        *site = utility::retainCom(clientSite_.get()).release();
        return S_OK;
    }
    // In-place activation asks the host's site to activate it windowless,
    // and the site then asks for the in-place interfaces this control lacks.
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) override
    {
        if (verb != OLEIVERB_INPLACEACTIVATE) {
            return E_NOTIMPL;
        }
        const auto inPlaceSite = utility::queryCom<IOleInPlaceSiteEx>(site);
        if (!inPlaceSite) {
            return E_UNEXPECTED;
        }
        BOOL noRedraw = FALSE;
        return inPlaceSite.get()->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
    }
    // IPersistStreamInit
    STDMETHODIMP GetClassID(CLSID* classId) override
    {
        *classId = kRefusingControl;
        return S_OK;
    }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(LPSTREAM) override { return E_NOTIMPL; }
    STDMETHODIMP Save(LPSTREAM, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP InitNew() override { return E_FAIL; }

    LONG References() const { return references_; }
    bool OverReleased() const { return overReleased_; }
    bool HoldsClientSite() const { return clientSite_.valid(); }
    const Decoy& Junk() const { return junk_; }

private:
    HRESULT Hand(IUnknown* part, void** object)
    {
        *object = part;
        AddRef();
        return S_OK;
    }
    HRESULT Answered(Answer answer, IUnknown* part, void** object)
    {
        switch (answer) {
        case Answer::Offer:
            return part != nullptr ? Hand(part, object) : E_NOINTERFACE;
        case Answer::RefuseLeavingJunk:
            *object = static_cast<IUnknown*>(&junk_);
            return E_NOINTERFACE;
        case Answer::YesButNothing:
            return S_OK;
        case Answer::Refuse:
            break;
        }
        return E_NOINTERFACE;
    }

    Behaviour behaviour_;
    LONG references_ = 0;
    bool overReleased_ = false;
    utility::ScopedComPtr<IOleClientSite> clientSite_;
    Decoy junk_;
};

// Hands out the test's current control for every instance COM asks for.
class RefusingFactory final : public controls_testing::UncountedClassFactory {
public:
    RefusingControl* control = nullptr;

protected:
    HRESULT MakeInstance(REFIID iid, void** object) override
    {
        return control != nullptr ? control->QueryInterface(iid, object) : E_UNEXPECTED;
    }
};

// COM for the test's thread, with the factory served for the test's class id.
class RefusingRegistration {
public:
    RefusingRegistration()
    {
        initialized_ = SUCCEEDED(CoInitialize(nullptr));
        registered_ = CoRegisterClassObject(kRefusingControl, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                            &cookie_);
    }
    ~RefusingRegistration()
    {
        if (SUCCEEDED(registered_)) {
            CoRevokeClassObject(cookie_);
        }
        if (initialized_) {
            CoUninitialize();
        }
    }
    RefusingRegistration(const RefusingRegistration&) = delete;
    RefusingRegistration& operator=(const RefusingRegistration&) = delete;

    HRESULT result() const { return registered_; }
    void Serve(RefusingControl* control) { factory_.control = control; }

private:
    RefusingFactory factory_;
    bool initialized_ = false;
    DWORD cookie_ = 0;
    HRESULT registered_ = E_FAIL;
};

class ActiveXRefusingControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, registration_.result());
        ShowWindow(host_.window.hwnd(), SW_SHOWNORMAL);
    }

    RefusingRegistration registration_;
    ControlHost host_{320, 200};
};

const Behaviour kBehaviours[] = {
    {"refuses what COM asks for", Answer::Refuse, Answer::Offer, Answer::Refuse, false, false, 0},
    {"refuses IOleObject", Answer::Offer, Answer::Refuse, Answer::Refuse, false, false, 0},
    {"refuses IOleObject leaving junk", Answer::Offer, Answer::RefuseLeavingJunk, Answer::Refuse, false, false, 0},
    {"says yes to IOleObject with nothing", Answer::Offer, Answer::YesButNothing, Answer::Refuse, false, false, 0},
    // Activation falls back to a windowed one, which finds no in-place object either.
    {"refuses every other interface", Answer::Offer, Answer::Offer, Answer::Refuse, false, true, 1},
    {"refuses every other interface leaving junk", Answer::Offer, Answer::Offer, Answer::RefuseLeavingJunk, false,
     true, 1},
    {"says yes to every other interface with nothing", Answer::Offer, Answer::Offer, Answer::YesButNothing, false,
     true, 1},
    {"fails its initialisation", Answer::Offer, Answer::Offer, Answer::Refuse, true, true, 0},
};

TEST_F(ActiveXRefusingControl, CreationFailsAndEveryReferenceComesBack)
{
    for (const Behaviour& behaviour : kBehaviours) {
        SCOPED_TRACE(behaviour.name);
        RefusingControl control(behaviour);
        registration_.Serve(&control);
        auto* host = new CActiveXUI;
        host->SetControlName(L"refusing");
        host->AttachManager(&host_.manager(), host_.root);
        host->ApplyAttributeString((L"delaycreate=\"false\" clsid=\"" + ClassIdText(kRefusingControl) + L"\"").c_str());

        EXPECT_TRUE(host->CreationAttempted());
        EXPECT_EQ(behaviour.keptByHost, host->HasHostedObject());
        EXPECT_EQ(behaviour.keptByHost, control.References() > 0);
        EXPECT_FALSE(host->IsInPlaceActive());
        // Asked again, the host gives back the first object and fails the same way.
        EXPECT_FALSE(host->CreateHostedObject());
        EXPECT_EQ(behaviour.keptByHost, host->HasHostedObject());
        // A half-made host still takes layout, painting and messages.
        host->SetBounds(RECT{40, 30, 240, 130});
        OffscreenDib dib(320, 200, 0xFFFFFFFF);
        PaintInto(host, dib);
        SendMessageW(host_.window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 50));
        SendMessageW(host_.window.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(60, 50));
        const std::vector<HWND> children = ActiveXWindows(host_.window.hwnd());
        EXPECT_EQ(behaviour.childWindows, children.size());

        host->Dispose();
        registration_.Serve(nullptr);
        EXPECT_EQ(0, control.References());
        EXPECT_FALSE(control.OverReleased());
        EXPECT_FALSE(control.HoldsClientSite());
        EXPECT_EQ(0, control.Junk().touched);
        EXPECT_TRUE(ActiveXWindows(host_.window.hwnd()).empty());
        for (HWND child : children) {
            EXPECT_FALSE(host_.manager().UnregisterNativeWindow(child)) << "the manager still lists a gone window";
        }
    }
}

}  // namespace
