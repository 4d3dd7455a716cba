/*
 * Declares the frame and the enumerator that the ActiveX host hands to a control. Both are
 * reference-counted COM objects that must be created with new and given up through Release. The
 * frame points back to its owner and holds the control's active object; the enumerator holds the
 * one object it delivers.
 */
#pragma once

#include <windows.h>
#include <ole2.h>

#include "utility/system/scoped_com.h"

namespace SkinUI {

class CActiveXUI;

// The in-place frame a hosted control is given: the manager's window, no
// tool space, no menus.
class CActiveXFrameWnd final : public IOleInPlaceFrame {
public:
    explicit CActiveXFrameWnd(CActiveXUI* owner) : owner_(owner) {}

    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(InsertMenus)(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override;
    STDMETHOD(SetMenu)(HMENU shared, HOLEMENU menu, HWND activeObject) override;
    STDMETHOD(RemoveMenus)(HMENU shared) override;
    STDMETHOD(SetStatusText)(LPCOLESTR text) override;
    STDMETHOD(EnableModeless)(BOOL enable) override;
    STDMETHOD(TranslateAccelerator)(LPMSG message, WORD id) override;
    STDMETHOD(GetBorder)(LPRECT border) override;
    STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS widths) override;
    STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS widths) override;
    STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* object, LPCOLESTR name) override;
    STDMETHOD(GetWindow)(HWND* window) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL enterMode) override;

    // Adds no reference; a caller that keeps the pointer must take one.
    IOleInPlaceActiveObject* ActiveObject() const { return activeObject_.get(); }

private:
    // Private, so that only Release can destroy the frame and it cannot live on the stack.
    ~CActiveXFrameWnd() = default;

    // Starts at 1: the creator already owns a reference and must not add another for itself.
    LONG references_ = 1;
    // Not counted: the frame does not keep its owner alive.
    CActiveXUI* owner_;
    utility::ScopedComPtr<IOleInPlaceActiveObject> activeObject_;
};

// Enumerates the container's one object.
class CActiveXEnum final : public IEnumUnknown {
public:
    explicit CActiveXEnum(IUnknown* object);

    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(Next)(ULONG count, IUnknown** objects, ULONG* fetched) override;
    STDMETHOD(Skip)(ULONG count) override;
    STDMETHOD(Reset)() override;
    STDMETHOD(Clone)(IEnumUnknown** clone) override;

private:
    ~CActiveXEnum() = default;

    // Objects passed so far; 0 means that the object is still to be delivered.
    ULONG position_ = 0;
    LONG references_ = 1;
    utility::ScopedComPtr<IUnknown> object_;
};

}  // namespace SkinUI
