// Script errors reach the control as a command of the document host's group;
// the control reads the error event's five fields through the page's
// document, window and event object (stand-ins here) and keeps the page
// running without a dialog.
#include <gtest/gtest.h>

#include <windows.h>
#include <mshtml.h>
#include <mshtmhst.h>

#include <string>
#include <vector>

#include "support/browser_interfaces_not_implemented.h"
#include "ui/controls/web/web_browser_ids.h"
#include "ui/controls/web/web_browser_ui.h"

using SkinUI::CWebBrowserUI;

namespace {

// A real, non-null group that differs from the document host's, so the refusal test covers a wrong
// group as well as a missing one.
const GUID kOtherGroup = {0x000214D0, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct ErrorLog {
    std::vector<std::wstring> reads;  // "name@locale", then "invoke <id> <flags> <locale>"
    LONG live = 0;
    HRESULT lastInvoke = S_FALSE;
    bool documentHasWindow = true;
    bool windowHasEvent = true;
    const wchar_t* refusedField = L"";  // a name GetIDsOfNames does not know
};
ErrorLog g_errors;

// Base stubs `Interface`.
template <typename Base, typename Interface>
class StandIn : public Base {
public:
    StandIn() { ++g_errors.live; }
    // Runs only when the last reference goes, so a live count above zero means that someone kept a
    // reference.
    virtual ~StandIn() { --g_errors.live; }
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(Interface)) {
            *object = static_cast<Base*>(this);
            this->AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is copied first because references_ is gone once the object deletes itself.
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

private:
    // Starts with the creator's reference. Whoever receives the new object owns that reference:
    // the VARIANT in the tests, or the caller of get_parentWindow and get_event.
    ULONG references_ = 1;
};

// The order matters: the position gives the id, so errorLine is 1000 and errorUrl is 1004, and the
// tests expect the fields to be read in this order.
const wchar_t* const kFields[] = {L"errorLine", L"errorCharacter", L"errorCode", L"errorMessage", L"errorUrl"};

class ErrorEvent final : public StandIn<web_testing::IHTMLEventObjNotImplemented, IHTMLEventObj> {
public:
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        // Names must be asked for one at a time. A batched request fails before it is logged, so
        // the expected reads would not match.
        if (iid != IID_NULL || count != 1) {
            return E_INVALIDARG;
        }
        // Logged before the refusal check, so a refused name still shows up as asked for.
        g_errors.reads.push_back(std::wstring(names[0]) + L"@" + std::to_wstring(locale));
        if (wcscmp(names[0], g_errors.refusedField) == 0) {
            return DISP_E_UNKNOWNNAME;
        }
        for (DISPID i = 0; i < 5; ++i) {
            if (wcscmp(names[0], kFields[i]) == 0) {
                ids[0] = 1000 + i;
                return S_OK;
            }
        }
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO*, UINT*) override
    {
        if (iid != IID_NULL || parameters == nullptr || parameters->cArgs != 0 || result == nullptr) {
            return E_INVALIDARG;
        }
        g_errors.reads.push_back(L"invoke " + std::to_wstring(id) + L" " + std::to_wstring(flags) + L" " +
                                 std::to_wstring(locale));
        // The message and the address come as text the caller must free.
        if (id == 1003 || id == 1004) {
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocString(L"Object expected");
        } else {
            result->vt = VT_I4;
            result->lVal = 12;
        }
        // Only errorUrl, the last field, answers with the configured result. The VARIANT is filled
        // even when that result is a failure.
        return id == 1004 ? g_errors.lastInvoke : S_OK;
    }
};

class PageWindow final : public StandIn<web_testing::IHTMLWindow2NotImplemented, IHTMLWindow2> {
public:
    STDMETHODIMP get_event(IHTMLEventObj** event) override
    {
        *event = g_errors.windowHasEvent ? new ErrorEvent : nullptr;
        // S_FALSE counts as success although the event is null, so the caller must check the
        // pointer and not just the HRESULT.
        return g_errors.windowHasEvent ? S_OK : S_FALSE;
    }
};

class PageDocument final : public StandIn<web_testing::IHTMLDocument2NotImplemented, IHTMLDocument2> {
public:
    STDMETHODIMP get_parentWindow(IHTMLWindow2** window) override
    {
        *window = nullptr;
        if (!g_errors.documentHasWindow) {
            return E_FAIL;
        }
        *window = new PageWindow;
        return S_OK;
    }
};

class ScriptErrors : public ::testing::Test {
protected:
    void SetUp() override { g_errors = ErrorLog(); }
    // Runs while browser_ still exists, so a page object that the control holds on to after Exec
    // is counted here too.
    void TearDown() override { EXPECT_EQ(0, g_errors.live) << "a page object was never released"; }

    // Exec for a script error with the document in `in`; the out VARIANT
    // starts as something else.
    HRESULT ShowScriptError(VARIANT* in, VARIANT* out)
    {
        VariantInit(out);
        out->vt = VT_I4;
        out->lVal = 5;
        return static_cast<IOleCommandTarget*>(&browser_)->Exec(&SkinUI::web_browser_ids::kDocHostCommandHandler,
                                                                 OLECMDID_SHOWSCRIPTERROR, 0, in, out);
    }

    // Held by value and never attached to a manager or given a browser object; Exec has to work on
    // the bare control.
    CWebBrowserUI browser_;
};

TEST_F(ScriptErrors, ReadsTheFiveFieldsAndKeepsThePageRunning)
{
    // Exec hands back the last Invoke's result unchanged, even a failure, yet the out value must
    // still say to keep running.
    for (HRESULT last : {S_OK, S_FALSE, DISP_E_EXCEPTION}) {
        g_errors.reads.clear();
        g_errors.lastInvoke = last;
        VARIANT in;
        VariantInit(&in);
        in.vt = VT_UNKNOWN;
        // The VARIANT takes over the document's first reference, and VariantClear below releases
        // it.
        in.punkVal = static_cast<IHTMLDocument2*>(new PageDocument);
        VARIANT out;
        EXPECT_EQ(last, ShowScriptError(&in, &out));
        VariantClear(&in);
        EXPECT_EQ(VT_BOOL, out.vt);
        EXPECT_EQ(VARIANT_TRUE, out.boolVal);
        std::vector<std::wstring> expected;
        for (DISPID i = 0; i < 5; ++i) {
            expected.push_back(std::wstring(kFields[i]) + L"@2048");
            // Flag 2 is DISPATCH_PROPERTYGET and locale 2048 is LOCALE_SYSTEM_DEFAULT; each field
            // is looked up and read before the next one is asked for.
            expected.push_back(L"invoke " + std::to_wstring(1000 + i) + L" 2 2048");
        }
        EXPECT_EQ(expected, g_errors.reads);
        EXPECT_EQ(0, g_errors.live);
    }
    EXPECT_EQ(0, browser_.ReferenceCount());
}

TEST_F(ScriptErrors, AFieldWithoutIdIsNotInvoked)
{
    struct Case {
        const wchar_t* refused;
        DISPID skipped;
        HRESULT expected;
    };
    // The result comes from the last field. With errorLine refused, errorUrl is still invoked and
    // gives the default lastInvoke, S_FALSE; with errorUrl refused, its failed lookup is the
    // result.
    for (const Case& c : {Case{L"errorLine", 1000, S_FALSE}, Case{L"errorUrl", 1004, DISP_E_UNKNOWNNAME}}) {
        g_errors.reads.clear();
        g_errors.refusedField = c.refused;
        VARIANT in;
        VariantInit(&in);
        in.vt = VT_DISPATCH;
        in.pdispVal = static_cast<IHTMLDocument2*>(new PageDocument);
        VARIANT out;
        EXPECT_EQ(c.expected, ShowScriptError(&in, &out)) << c.refused;
        VariantClear(&in);
        EXPECT_EQ(VARIANT_TRUE, out.boolVal);
        std::vector<std::wstring> expected;
        for (DISPID i = 0; i < 5; ++i) {
            expected.push_back(std::wstring(kFields[i]) + L"@2048");
            // A refused field leaves its name in the log without an invoke entry, so nine entries
            // remain of ten.
            if (1000 + i != c.skipped) {
                expected.push_back(L"invoke " + std::to_wstring(1000 + i) + L" 2 2048");
            }
        }
        EXPECT_EQ(expected, g_errors.reads) << c.refused;
    }
}

TEST_F(ScriptErrors, WithoutAnErrorEventTheErrorIsStillSwallowed)
{
    struct Case {
        const char* what;
        bool hasWindow;
        bool hasEvent;
        VARTYPE type;
    };
    const Case cases[] = {
        {"document without window", false, true, VT_UNKNOWN},
        {"window without event", true, false, VT_DISPATCH},
        {"no document in the VARIANT", true, true, VT_EMPTY},
        {"a number in the VARIANT", true, true, VT_I4},
    };
    for (const Case& c : cases) {
        g_errors.reads.clear();
        g_errors.documentHasWindow = c.hasWindow;
        g_errors.windowHasEvent = c.hasEvent;
        VARIANT in;
        VariantInit(&in);
        in.vt = c.type;
        if (c.type == VT_UNKNOWN || c.type == VT_DISPATCH) {
            // pdispVal and punkVal share storage in the VARIANT, so this one assignment serves
            // both object types.
            in.pdispVal = static_cast<IHTMLDocument2*>(new PageDocument);
        } else if (c.type == VT_I4) {
            // Not a valid pointer: Exec must look at the type before treating the value as an
            // object.
            in.lVal = 0x1234;
        }
        VARIANT out;
        // With no field read there is no Invoke result to pass on, so the answer is plain S_OK.
        EXPECT_EQ(S_OK, ShowScriptError(&in, &out)) << c.what;
        VariantClear(&in);
        EXPECT_EQ(VT_BOOL, out.vt) << c.what;
        EXPECT_EQ(VARIANT_TRUE, out.boolVal) << c.what;
        EXPECT_TRUE(g_errors.reads.empty()) << c.what;
    }
    // A VARIANT holding some other object, or none at all.
    VARIANT in;
    VariantInit(&in);
    in.vt = VT_UNKNOWN;
    // An object that is not a document: its QueryInterface returns E_NOINTERFACE for
    // IHTMLDocument2.
    in.punkVal = static_cast<IHTMLWindow2*>(new PageWindow);
    VARIANT out;
    EXPECT_EQ(S_OK, ShowScriptError(&in, &out));
    VariantClear(&in);
    EXPECT_EQ(S_OK, ShowScriptError(nullptr, &out));
    EXPECT_EQ(VARIANT_TRUE, out.boolVal);
    // Called directly because ShowScriptError writes to its out argument and cannot take null.
    EXPECT_EQ(S_OK, static_cast<IOleCommandTarget*>(&browser_)->Exec(
                        &SkinUI::web_browser_ids::kDocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, nullptr,
                        nullptr));
}

TEST_F(ScriptErrors, OtherCommandsAndGroupsAreRefused)
{
    IOleCommandTarget* target = &browser_;
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(OLECMDERR_E_UNKNOWNGROUP, target->Exec(nullptr, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out));
    EXPECT_EQ(OLECMDERR_E_UNKNOWNGROUP, target->Exec(&kOtherGroup, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out));
    // 39 and 41 are the neighbours of OLECMDID_SHOWSCRIPTERROR, which is 40, so only an exact
    // match passes.
    for (DWORD command : {static_cast<DWORD>(OLECMDID_SHOWMESSAGE), static_cast<DWORD>(OLECMDID_PRINT), 0ul, 39ul,
                          41ul}) {
        EXPECT_EQ(OLECMDERR_E_NOTSUPPORTED,
                  target->Exec(&SkinUI::web_browser_ids::kDocHostCommandHandler, command, 0, nullptr, &out))
            << command;
    }
    // One check covers all the calls above: a refused command must leave the out value untouched.
    EXPECT_EQ(VT_EMPTY, out.vt);
    OLECMD commands[2] = {{OLECMDID_SHOWSCRIPTERROR, 0}, {OLECMDID_PRINT, 0}};
    // QueryStatus refuses even the script error command that Exec handles, and leaves the cmdf
    // flags at zero.
    EXPECT_EQ(OLECMDERR_E_NOTSUPPORTED,
              target->QueryStatus(&SkinUI::web_browser_ids::kDocHostCommandHandler, 2, commands, nullptr));
    // Unlike Exec, QueryStatus gives a null group the same answer as the known one.
    EXPECT_EQ(OLECMDERR_E_NOTSUPPORTED, target->QueryStatus(nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(0u, commands[0].cmdf);
    EXPECT_EQ(0u, commands[1].cmdf);
}

}  // namespace
