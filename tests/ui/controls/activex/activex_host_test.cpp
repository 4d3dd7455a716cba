// The ActiveX host with a small ActiveX control of the test's own: the test
// program exports DllGetClassObject and stands in as the module the layout
// names, so the host loads the control through the module's class factory
// (nothing is registered). The control draws a known
// colour, records the window messages it gets and counts its live objects,
// in a windowless, a windowed and an invisible-at-run-time variant.
#include <gtest/gtest.h>

#include <windows.h>
#include <ocidl.h>
#include <ole2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/activex_windows.h"
#include "support/control_host.h"
#include "support/ole_control_defaults.h"
#include "ui/controls/activex/activex_module_source.h"
#include "ui/controls/activex/activex_ui.h"
#include "ui/core/manager/ui_manager.h"

using controls_testing::ActiveXWindows;
using controls_testing::ClassIdText;
using controls_testing::ControlHost;
using controls_testing::PaintInto;
using SkinUI::CActiveXUI;
using testing_support::OffscreenDib;

namespace {

// {5E0F6A21-7C1B-4B7E-9D51-3A9C0E6B1101} and the two next ones.
const CLSID kWindowlessControl = {0x5E0F6A21, 0x7C1B, 0x4B7E, {0x9D, 0x51, 0x3A, 0x9C, 0x0E, 0x6B, 0x11, 0x01}};
const CLSID kWindowedControl = {0x5E0F6A21, 0x7C1B, 0x4B7E, {0x9D, 0x51, 0x3A, 0x9C, 0x0E, 0x6B, 0x11, 0x02}};
const CLSID kInvisibleControl = {0x5E0F6A21, 0x7C1B, 0x4B7E, {0x9D, 0x51, 0x3A, 0x9C, 0x0E, 0x6B, 0x11, 0x03}};

// A COLORREF keeps red in the lowest byte, so this is 0x60A020, while kInkRgb writes the same
// colour with red highest, the form the pixel checks compare with.
constexpr COLORREF kInk = RGB(0x20, 0xA0, 0x60);
constexpr DWORD kInkRgb = 0x20A060;

// What the test control saw, across all its instances.
struct ControlLog {
    // The constructor raises it and the destructor lowers it, so a count above zero after a test
    // means that a reference was kept.
    LONG liveObjects = 0;
    // A windowless control records whatever the host forwards. The windowed one records only left
    // presses and key presses that reach its own window.
    std::vector<UINT> messages;
    // The last rectangle given to SetObjectRects. DoVerb also reads it to place the control's own
    // window, so it is more than a record.
    RECT objectRect = {0, 0, 0, 0};
    HWND ownWindow = nullptr;
    bool siteSet = false;
    int draws = 0;
};
// Global because the host makes the controls through the class factory, which leaves the test
// without a pointer to them. SetUp resets it for each test.
ControlLog g_log;

LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // BeginPaint and EndPaint also validate the update region. Without them Windows would keep
    // sending WM_PAINT.
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(kInk);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_LBUTTONDOWN || message == WM_KEYDOWN) {
        g_log.messages.push_back(message);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A reference-counted control that acts as object, view and in-place object at once. DoVerb
// activates it through the client site, SetObjectRects positions it, and Close undoes the
// activation. What it goes through is written to g_log for the tests to check.
class TestControl final : public controls_testing::IOleObjectDefaults, public IViewObjectEx, public IOleInPlaceObjectWindowless {
public:
    TestControl(bool windowless, DWORD misc) : windowless_(windowless), misc_(misc) { ++g_log.liveObjects; }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        // IUnknown is answered with the IOleObject base each time, as COM requires one identity
        // pointer per object. The casts matter because every interface base has its own address
        // within the object.
        if (iid == IID_IUnknown || iid == IID_IOleObject) {
            *object = static_cast<IOleObject*>(this);
        } else if (iid == IID_IViewObject || iid == IID_IViewObject2 || iid == IID_IViewObjectEx) {
            *object = static_cast<IViewObjectEx*>(this);
        } else if (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow ||
                   (windowless_ && iid == IID_IOleInPlaceObjectWindowless)) {
            *object = static_cast<IOleInPlaceObjectWindowless*>(this);
        } else {
            // A windowed control also ends up here when asked for IOleInPlaceObjectWindowless,
            // although the class implements it. That keeps the two variants distinguishable from
            // outside.
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is copied first, since no member may be read after `delete this`.
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override
    {
        // The new site gets its reference before the old one loses its own, so setting the same
        // site again cannot destroy it midway.
        if (site != nullptr) {
            site->AddRef();
        }
        if (site_ != nullptr) {
            site_->Release();
        }
        site_ = site;
        g_log.siteSet = site != nullptr;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** site) override
    {
        *site = site_;
        // The caller receives a reference of its own and has to release it.
        if (site_ != nullptr) {
            site_->AddRef();
        }
        return S_OK;
    }
    STDMETHODIMP Close(DWORD) override
    {
        // Runs from the host and again from the destructor. Clearing each member after use makes a
        // second call do nothing.
        if (inPlaceSite_ != nullptr) {
            inPlaceSite_->OnInPlaceDeactivate();
            inPlaceSite_->Release();
            inPlaceSite_ = nullptr;
        }
        if (ownWindow_ != nullptr) {
            DestroyWindow(ownWindow_);
            ownWindow_ = nullptr;
            g_log.ownWindow = nullptr;
        }
        return S_OK;
    }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) override
    {
        // Only the first in-place activation with a site goes on. UI activation is accepted
        // without doing anything, and other verbs, a repeated activation or a null site get
        // E_NOTIMPL.
        if (verb != OLEIVERB_INPLACEACTIVATE || inPlaceSite_ != nullptr || site == nullptr) {
            return verb == OLEIVERB_UIACTIVATE ? S_OK : E_NOTIMPL;
        }
        IOleInPlaceSiteEx* inPlace = nullptr;
        if (FAILED(site->QueryInterface(IID_IOleInPlaceSiteEx, reinterpret_cast<void**>(&inPlace)))) {
            return E_FAIL;
        }
        // Keeps the reference that QueryInterface returned. Close gives it back after telling the
        // site about the deactivation.
        inPlaceSite_ = inPlace;
        BOOL noRedraw = FALSE;
        // The flag tells the site that this control will have no window, so drawing and input must
        // come through the host.
        HRESULT result = inPlace->OnInPlaceActivateEx(&noRedraw, windowless_ ? ACTIVATE_WINDOWLESS : 0);
        if (SUCCEEDED(result) && !windowless_) {
            HWND parent = nullptr;
            // The parent is whatever window the site names, which the windowed test checks to be
            // the host's own child window.
            result = inPlace->GetWindow(&parent);
            if (SUCCEEDED(result)) {
                WNDCLASSW windowClass = {};
                windowClass.lpfnWndProc = &OwnWindowProc;
                windowClass.hInstance = GetModuleHandleW(nullptr);
                windowClass.lpszClassName = L"VantorTestActiveXContent";
                // The class stays registered after the first control, so later calls fail. The
                // result is ignored because the existing class serves just as well.
                RegisterClassW(&windowClass);
                const RECT& r = g_log.objectRect;
                ownWindow_ = CreateWindowExW(0, L"VantorTestActiveXContent", L"", WS_CHILD | WS_VISIBLE, r.left, r.top,
                                             r.right - r.left, r.bottom - r.top, parent, nullptr,
                                             GetModuleHandleW(nullptr), nullptr);
                g_log.ownWindow = ownWindow_;
            }
        }
        return result;
    }
    STDMETHODIMP SetExtent(DWORD, SIZEL* size) override
    {
        extent_ = *size;
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD, SIZEL* size) override
    {
        *size = extent_;
        return S_OK;
    }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override
    {
        *status = misc_;
        return S_OK;
    }

    // IViewObjectEx
    STDMETHODIMP Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override
    {
        // This control draws only into a rectangle it is given and does not fall back to its
        // in-place position.
        if (bounds == nullptr) {
            return E_INVALIDARG;
        }
        ++g_log.draws;
        RECT r = {bounds->left, bounds->top, bounds->right, bounds->bottom};
        HBRUSH brush = CreateSolidBrush(kInk);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        return S_OK;
    }
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return E_NOTIMPL; }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
    STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
    // A separate overload that belongs to the view interface. The extent stored by SetExtent is
    // reported by the IOleObject one above.
    STDMETHODIMP GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL) override { return E_NOTIMPL; }
    STDMETHODIMP GetRect(DWORD, LPRECTL) override { return E_NOTIMPL; }
    STDMETHODIMP GetViewStatus(DWORD*) override { return E_NOTIMPL; }
    // Only the left half of the control is its hit area.
    STDMETHODIMP QueryHitPoint(DWORD, LPCRECT bounds, POINT point, LONG, DWORD* result) override
    {
        // With bounds from 40 to 240 the middle is 140, and PtInRect leaves out the right edge, so
        // x from 40 to 139 is a hit. The mouse test presses at 60 and at 200.
        RECT left = *bounds;
        left.right = (left.left + left.right) / 2;
        *result = PtInRect(&left, point) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }
    STDMETHODIMP QueryHitRect(DWORD, LPCRECT, LPCRECT, LONG, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) override
    {
        return E_NOTIMPL;
    }

    // IOleInPlaceObjectWindowless
    STDMETHODIMP GetWindow(HWND* window) override
    {
        *window = ownWindow_;
        // A windowless control has no window to report and fails here, as does a windowed one
        // before activation or after Close.
        return ownWindow_ != nullptr ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override
    {
        // Recorded even before the window exists, because DoVerb creates the window from this
        // value. An existing window is moved along.
        g_log.objectRect = *position;
        if (ownWindow_ != nullptr) {
            MoveWindow(ownWindow_, position->left, position->top, position->right - position->left,
                       position->bottom - position->top, TRUE);
        }
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnWindowMessage(UINT message, WPARAM, LPARAM, LRESULT* result) override
    {
        // Returning S_OK with a result of 0 reports the message as handled, so the log shows
        // exactly what the host let through.
        g_log.messages.push_back(message);
        *result = 0;
        return S_OK;
    }
    STDMETHODIMP GetDropTarget(IDropTarget**) override { return E_NOTIMPL; }

    SIZEL extent_ = {0, 0};

private:
    // Private, so that the object can end only through Release. Both calls give back references to
    // the site that the host did not take away before.
    ~TestControl()
    {
        Close(0);
        SetClientSite(nullptr);
        --g_log.liveObjects;
    }

    // Starts at 1 for the creator, which CreateInstance drops once the caller has its own
    // reference.
    ULONG references_ = 1;
    bool windowless_;
    DWORD misc_;
    IOleClientSite* site_ = nullptr;
    IOleInPlaceSiteEx* inPlaceSite_ = nullptr;
    HWND ownWindow_ = nullptr;
};

// Makes the variant that its class id stands for. Like the control it starts with the creator's
// reference, and it deletes itself when the last one goes.
class TestFactory final : public IClassFactory {
public:
    explicit TestFactory(const CLSID& classId) : classId_(classId) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = this;
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        // Aggregation would need a separate inner IUnknown, which the control does not have.
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        // The windowless id gives (true, 0), the windowed one (false, 0), and the invisible one is
        // windowless too but carries OLEMISC_INVISIBLEATRUNTIME.
        auto* control = new TestControl(classId_ != kWindowedControl,
                                        classId_ == kInvisibleControl ? OLEMISC_INVISIBLEATRUNTIME : 0);
        const HRESULT result = control->QueryInterface(iid, object);
        // After a successful query the caller's reference keeps the control alive. After a failed
        // one this release deletes it, so neither case needs its own branch.
        control->Release();
        return result;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    ~TestFactory() = default;
    ULONG references_ = 1;
    CLSID classId_;
};

}  // namespace

// The class factory entry point that COM expects of an in-process server, here exported by the
// test program itself. Unknown class ids are refused before a factory is made.
extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** object)
{
    *object = nullptr;
    if (classId != kWindowlessControl && classId != kWindowedControl && classId != kInvisibleControl) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    auto* factory = new TestFactory(classId);
    const HRESULT result = factory->QueryInterface(iid, object);
    // Same pattern as in CreateInstance: the factory survives only if the query handed out a
    // reference.
    factory->Release();
    return result;
}

namespace {

std::wstring OwnModule()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// The name under which the test program stands in for a control's DLL.
constexpr wchar_t kTestControlModule[] = L"vantor_test_control.dll";

// The module names the host asked its source for.
std::vector<std::wstring> g_askedModules;

HMODULE TestControlModule(const wchar_t* bareName)
{
    // Noted before the name is judged, so that g_askedModules also shows requests that are turned
    // down.
    g_askedModules.push_back(bareName);
    // GetModuleHandleW(nullptr) is the running program, which exports DllGetClassObject. Any other
    // name gets null, as if the module could not be found.
    return std::wstring(bareName) == kTestControlModule ? GetModuleHandleW(nullptr) : nullptr;
}

// The test program as the one module of that name while it lives.
class TestModuleSource {
public:
    // Keeps the source that was in place, for the destructor to restore, and starts with an empty
    // list of requests.
    TestModuleSource() : previous_(SkinUI::ReplaceActiveXModuleSource(&TestControlModule)) { g_askedModules.clear(); }
    ~TestModuleSource() { SkinUI::ReplaceActiveXModuleSource(previous_); }
    TestModuleSource(const TestModuleSource&) = delete;
    TestModuleSource& operator=(const TestModuleSource&) = delete;

private:
    SkinUI::ActiveXModuleSource previous_;
};

// Gives each test a shown window with a manager and the test program as module source. Members are
// destroyed in reverse order, so the window goes before the module source is restored.
class ActiveXHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log = ControlLog();
        ShowWindow(host_.window.hwnd(), SW_SHOWNORMAL);
    }
    // Runs before the fixture's members are destroyed, so a test has to dispose its hosts itself
    // to get the count to zero.
    void TearDown() override { EXPECT_EQ(0, g_log.liveObjects) << "a hosted object was never released"; }

    // A host attached to the window's manager; disposed by the test.
    CActiveXUI* NewHost(const std::wstring& attributes)
    {
        auto* host = new CActiveXUI;
        host->SetControlName(L"embedded");
        host->AttachManager(&host_.manager(), host_.root);
        // Applied last, because a class id with delaycreate off creates the control at once, and
        // by then the host needs its manager, name and parent.
        host->ApplyAttributeString(attributes.c_str());
        return host;
    }
    // Ends in a blank so that the next attribute can be appended directly.
    std::wstring Module() const { return std::wstring(L"modulename=\"") + kTestControlModule + L"\" "; }

    TestModuleSource moduleSource_;
    ControlHost host_{320, 200};
};

TEST_F(ActiveXHost, BrokenClassIdsCreateNothing)
{
    // The null id, a program id nobody registered, a malformed id and an empty text all have to
    // leave the class id at GUID_NULL.
    for (const wchar_t* text : {L"{00000000-0000-0000-0000-000000000000}", L"Vantor.NoSuchControl.1", L"{not a guid}",
                                L""}) {
        CActiveXUI* host = NewHost(Module() + L"delaycreate=\"false\" clsid=\"" + text + L"\"");
        EXPECT_FALSE(host->CreationAttempted()) << text;
        EXPECT_FALSE(host->HasHostedObject()) << text;
        EXPECT_TRUE(host->GetClassId() == GUID_NULL) << text;
        // Layout is what triggers a delayed creation, so this shows that the rejected id left
        // nothing pending either.
        host->SetBounds(RECT{10, 10, 110, 60});
        EXPECT_FALSE(host->HasHostedObject()) << text;
        // Starts from a non-null value to prove that the failing query clears its output.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(E_PENDING, host->QueryHostedObject(IID_IOleObject, &object));
        EXPECT_EQ(nullptr, object);
        EXPECT_EQ(E_POINTER, host->QueryHostedObject(IID_IOleObject, nullptr));
        host->Dispose();
    }
    CActiveXUI host;
    EXPECT_FALSE(host.SetClassId(GUID_NULL));
    EXPECT_STREQ(L"ActiveX", host.GetTypeName());
    EXPECT_EQ(&host, host.LookupInterface(L"ActiveX"));
    EXPECT_EQ(static_cast<UINT>(SkinUI::kUIBehaviorTabStop), host.GetBehaviorFlags());
}

TEST_F(ActiveXHost, DelayedCreationWaitsForTheFirstLayout)
{
    // No delaycreate attribute is given, so this also pins down waiting as the default.
    CActiveXUI* host = NewHost(Module() + L"clsid=\"" + ClassIdText(kWindowlessControl) + L"\"");
    EXPECT_TRUE(host->CreatesOnLayout());
    EXPECT_FALSE(host->CreationAttempted());
    EXPECT_EQ(0, g_log.liveObjects);
    host->SetBounds(RECT{10, 10, 110, 60});
    EXPECT_TRUE(host->CreationAttempted());
    EXPECT_TRUE(host->HasHostedObject());
    EXPECT_EQ(1, g_log.liveObjects);
    // The raised notification came between site set-up and activation.
    const auto raised = host_.Raised();
    EXPECT_NE(raised.end(), std::find(raised.begin(), raised.end(), L"showactivex:embedded"));
    host->Dispose();
}

TEST_F(ActiveXHost, ImmediateCreationWhenDelayIsOffBeforeTheClassId)
{
    // delaycreate comes before clsid in the text: the test relies on the switch being off by the
    // time the class id is applied.
    CActiveXUI* host = NewHost(Module() + L"delaycreate=\"false\" clsid=\"" + ClassIdText(kWindowlessControl) + L"\"");
    EXPECT_TRUE(host->HasHostedObject());
    EXPECT_TRUE(g_log.siteSet);
    // Setting the class id again makes a new object and releases the old one.
    host->SetClassId(kWindowlessControl);
    // Two live objects would mean that the replaced one was kept, zero that no new one was made.
    EXPECT_EQ(1, g_log.liveObjects);
    host->Dispose();
}

TEST_F(ActiveXHost, AModuleWithoutTheClassFallsBackToComAndFails)
{
    SkinUI::ReplaceActiveXModuleSource(nullptr);  // the system folder itself; restored by the fixture
    // The first module does not exist, while the second loads but exports no DllGetClassObject.
    // Either way only registered classes remain, and this one is not registered.
    for (const wchar_t* module : {L"missing-vantor-control.dll", L"kernel32.dll"}) {
        CActiveXUI* host = NewHost(std::wstring(L"modulename=\"") + module + L"\" delaycreate=\"false\" clsid=\"" +
                                   ClassIdText(kWindowlessControl) + L"\"");
        EXPECT_TRUE(host->CreationAttempted());
        EXPECT_FALSE(host->HasHostedObject());
        host->Dispose();
    }
}

// A layout that names a module by path (the program's own folder, a share, a
// parent folder) would make the host run whatever DLL lies there: such names
// never reach the module source, and with nothing registered nothing is made.
TEST_F(ActiveXHost, ModuleNamesThatAreNotBareFileNamesAreNeverLoaded)
{
    // The name the test source would accept, placed in the program's own folder, so that only the
    // path in front of it can be the reason for refusal.
    const std::wstring ownFolderModule = OwnModule().substr(0, OwnModule().rfind(L'\\') + 1) + kTestControlModule;
    const std::wstring names[] = {
        OwnModule(),
        ownFolderModule,
        L".\\" + std::wstring(kTestControlModule),
        L"..\\" + std::wstring(kTestControlModule),
        L"skin/" + std::wstring(kTestControlModule),
        L"\\\\server\\share\\" + std::wstring(kTestControlModule),
        L"C:" + std::wstring(kTestControlModule),
        std::wstring(kTestControlModule) + L":stream",
        std::wstring(L"vantor_test\ncontrol.dll"),
    };
    for (const std::wstring& name : names) {
        // The list grows with every request, so it is cleared to tie the emptiness check below to
        // this name.
        g_askedModules.clear();
        CActiveXUI* host = NewHost(L"modulename=\"" + name + L"\" delaycreate=\"false\" clsid=\"" +
                                   ClassIdText(kWindowlessControl) + L"\"");
        // The attempt itself still counts, which tells a refused module name from a host that
        // never tried.
        EXPECT_TRUE(host->CreationAttempted()) << name;
        EXPECT_FALSE(host->HasHostedObject()) << name;
        EXPECT_TRUE(g_askedModules.empty()) << name;
        host->Dispose();
    }
}

TEST_F(ActiveXHost, WindowlessControlIsDrawnByTheHostAndGetsFilteredMessages)
{
    CActiveXUI* host = NewHost(Module() + L"clsid=\"" + ClassIdText(kWindowlessControl) + L"\"");
    host->SetBounds(RECT{40, 30, 240, 130});
    ASSERT_TRUE(host->IsInPlaceActive());
    EXPECT_TRUE(host->IsWindowless());
    EXPECT_EQ(host_.window.hwnd(), host->GetHostedWindow());
    EXPECT_TRUE(ActiveXWindows(host_.window.hwnd()).empty());
    EXPECT_EQ(40, g_log.objectRect.left);  // window coordinates
    EXPECT_EQ(130, g_log.objectRect.bottom);

    OffscreenDib dib(320, 200, 0xFFFFFFFF);
    PaintInto(host, dib);
    // The control covers 200 by 100 pixels, all of them ink. The next check expects the other
    // 44000 of the 64000 pixels to be white, so nothing was drawn outside the bounds.
    EXPECT_EQ(200 * 100, dib.CountRgb(RECT{40, 30, 240, 130}, kInkRgb));
    EXPECT_EQ(320 * 200 - 200 * 100, dib.CountRgb(RECT{0, 0, 320, 200}, 0xFFFFFF));

    // A press in the hit area reaches the control and is consumed; one in
    // the right half is not its business.
    HWND window = host_.window.hwnd();
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 50));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(60, 50));
    EXPECT_EQ((std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}), g_log.messages);
    // The press above is what gave the host the focus, and the key checks that follow depend on
    // it.
    ASSERT_TRUE(host->HasFocus());
    // Keys while the host has the focus, none once it lost it.
    g_log.messages.clear();
    SendMessageW(window, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ((std::vector<UINT>{WM_KEYDOWN}), g_log.messages);
    host_.manager().MoveFocus(nullptr, true);
    SendMessageW(window, WM_KEYDOWN, 'B', 0);
    // Still the one message from the first key: the second was not forwarded.
    EXPECT_EQ(1u, g_log.messages.size());
    g_log.messages.clear();
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 50));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(200, 50));
    EXPECT_TRUE(g_log.messages.empty());
    host->SetAcceptsMouse(false);
    // The same point as the accepted press, so only the switched-off mouse input can explain the
    // silence.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 50));
    EXPECT_TRUE(g_log.messages.empty());

    host->Dispose();
    g_log.messages.clear();
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 50));
    EXPECT_TRUE(g_log.messages.empty());  // the filter is gone with the host
}

TEST_F(ActiveXHost, WindowedControlLivesInAChildWindowThatFollowsTheHost)
{
    CActiveXUI* host = NewHost(Module() + L"clsid=\"" + ClassIdText(kWindowedControl) + L"\"");
    host->SetBounds(RECT{40, 30, 240, 130});
    ASSERT_TRUE(host->IsInPlaceActive());
    EXPECT_FALSE(host->IsWindowless());
    const std::vector<HWND> children = ActiveXWindows(host_.window.hwnd());
    ASSERT_EQ(1u, children.size());
    HWND child = children[0];
    // For a windowed control the host reports its child window, whereas the windowless case
    // reports the manager's window.
    EXPECT_EQ(child, host->GetHostedWindow());
    wchar_t title[32] = {};
    GetWindowTextW(child, title, 32);
    EXPECT_STREQ(L"UIActiveX", title);
    ASSERT_NE(nullptr, g_log.ownWindow);
    EXPECT_EQ(child, GetParent(g_log.ownWindow));
    // The host's left edge of 40 becomes 0 and its width of 200 the right edge, since the child
    // window already sits at the host's position.
    EXPECT_EQ(0, g_log.objectRect.left);  // the child window's own coordinates
    EXPECT_EQ(200, g_log.objectRect.right);

    RECT placed = {};
    GetWindowRect(child, &placed);
    // A RECT is passed as two points, which turns both corners from screen into client
    // coordinates.
    MapWindowPoints(nullptr, host_.window.hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_TRUE(EqualRect(&placed, &host->GetBounds()));
    // The child paints on its own WM_PAINT, which a loaded machine can delay.
    host_.window.PumpUntil([&] { return host_.window.ScreenPixel(140, 80) == kInkRgb; }, 10000);
    EXPECT_EQ(kInkRgb, host_.window.ScreenPixel(140, 80));

    // Moves the host from (40, 30) to (60, 40), and the child has to follow without a new layout.
    host->OffsetBounds(20, 10);
    GetWindowRect(child, &placed);
    MapWindowPoints(nullptr, host_.window.hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(60, placed.left);
    EXPECT_EQ(40, placed.top);
    host->SetBounds(RECT{10, 10, 110, 60});
    GetWindowRect(child, &placed);
    EXPECT_EQ(100, placed.right - placed.left);
    // The new bounds from 10 to 110 are 100 wide, and the control must be told as well, not just
    // the child window resized.
    EXPECT_EQ(100, g_log.objectRect.right);
    host->SetShown(false);
    EXPECT_FALSE(IsWindowVisible(child));
    host->SetShown(true);
    EXPECT_TRUE(IsWindowVisible(child));
    // The windowless drawing path leaves a windowed control alone.
    const int draws = g_log.draws;
    OffscreenDib dib(320, 200, 0xFFFFFFFF);
    PaintInto(host, dib);
    EXPECT_EQ(draws, g_log.draws);

    host->Dispose();
    EXPECT_FALSE(IsWindow(child));
    EXPECT_TRUE(ActiveXWindows(host_.window.hwnd()).empty());
}

TEST_F(ActiveXHost, InvisibleAtRunTimeIsNeverActivated)
{
    CActiveXUI* host = NewHost(Module() + L"delaycreate=\"false\" clsid=\"" + ClassIdText(kInvisibleControl) + L"\"");
    // The object is created as usual and only its activation is left out, so existence and
    // activity are checked apart.
    EXPECT_TRUE(host->HasHostedObject());
    EXPECT_FALSE(host->IsInPlaceActive());
    EXPECT_EQ(nullptr, host->GetHostedWindow());
    host->Dispose();
}

TEST_F(ActiveXHost, TheSiteAnswersItsInterfacesAndEnumeratesTheObject)
{
    CActiveXUI* host = NewHost(Module() + L"delaycreate=\"false\" clsid=\"" + ClassIdText(kWindowlessControl) + L"\"");
    IOleObject* object = nullptr;
    // Each interface fetched in this test carries its own reference, which must be released before
    // TearDown counts the live objects.
    ASSERT_EQ(S_OK, host->QueryHostedObject(IID_IOleObject, reinterpret_cast<void**>(&object)));
    IOleClientSite* site = nullptr;
    ASSERT_EQ(S_OK, object->GetClientSite(&site));
    ASSERT_NE(nullptr, site);
    struct Case {
        const IID* iid;
        // The last two rows are interfaces the site must refuse.
        HRESULT expected;
    } cases[] = {{&IID_IOleInPlaceSiteWindowless, S_OK}, {&IID_IOleInPlaceSiteEx, S_OK}, {&IID_IOleWindow, S_OK},
                 {&IID_IOleControlSite, S_OK},           {&IID_IOleContainer, S_OK},    {&IID_IObjectWithSite, S_OK},
                 {&IID_IDispatch, E_NOINTERFACE},        {&IID_IViewObject, E_NOINTERFACE}};
    for (const Case& c : cases) {
        IUnknown* part = nullptr;
        EXPECT_EQ(c.expected, site->QueryInterface(*c.iid, reinterpret_cast<void**>(&part)));
        if (part != nullptr) {
            part->Release();
        }
    }
    IOleContainer* container = nullptr;
    ASSERT_EQ(S_OK, site->GetContainer(&container));
    IEnumUnknown* objects = nullptr;
    ASSERT_EQ(S_OK, container->EnumObjects(OLECONTF_EMBEDDINGS, &objects));
    IUnknown* first = nullptr;
    ULONG fetched = 0;
    EXPECT_EQ(S_OK, objects->Next(1, &first, &fetched));
    EXPECT_EQ(1u, fetched);
    EXPECT_NE(nullptr, first);
    IUnknown* second = nullptr;
    // The enumerator holds just the one hosted object, so a second request ends with S_FALSE and a
    // count of 0.
    EXPECT_EQ(S_FALSE, objects->Next(1, &second, &fetched));
    EXPECT_EQ(0u, fetched);
    objects->Reset();
    IUnknown* again = nullptr;
    // A null count is allowed when a single element is asked for.
    EXPECT_EQ(S_OK, objects->Next(1, &again, nullptr));
    again->Release();
    first->Release();
    objects->Release();
    container->Release();

    // Windowless: no DC from the site, the manager's window as its window.
    IOleInPlaceSiteWindowless* windowless = nullptr;
    ASSERT_EQ(S_OK, site->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&windowless)));
    // A non-null start value shows that the refused request also clears the handle.
    HDC dc = reinterpret_cast<HDC>(1);
    EXPECT_EQ(S_FALSE, windowless->GetDC(nullptr, 0, &dc));
    EXPECT_EQ(nullptr, dc);
    HWND window = nullptr;
    EXPECT_EQ(S_OK, windowless->GetWindow(&window));
    EXPECT_EQ(host_.window.hwnd(), window);
    // S_FALSE is the site's way of saying that the control does not have the focus. SetFocus below
    // changes the answer.
    EXPECT_EQ(S_FALSE, windowless->GetFocus());
    EXPECT_EQ(S_OK, windowless->SetFocus(TRUE));
    EXPECT_EQ(S_OK, windowless->GetFocus());
    EXPECT_TRUE(host->HasFocus());

    // Once the host is gone the site refuses what needs it.
    object->Release();
    host->Dispose();
    // The references still held keep the site object itself alive after the host is disposed, so
    // these calls are valid and must fail with an error.
    EXPECT_EQ(E_UNEXPECTED, windowless->SetFocus(TRUE));
    EXPECT_EQ(E_UNEXPECTED, windowless->GetWindow(&window));
    windowless->Release();
    site->Release();
}

}  // namespace
