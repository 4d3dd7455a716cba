#pragma once

#include <cwchar>

namespace SkinUI {

// The framework's wide-character string. Short texts (control names,
// attribute values, notification types) stay in the inline buffer, so copying
// one by value costs no allocation; longer texts live in a block from the C
// heap. No length is stored: every length is counted up to the terminator.
//
// A failed heap allocation is never reported: an assignment that cannot get
// its block leaves the empty text, an append that cannot grow leaves the
// string as it was.
class CUIString {
public:
    static constexpr int kInlineChars = 64;
    // Texts of this many characters or more go to the heap; the inline
    // buffer's last slot is never used.
    static constexpr int kHeapThreshold = kInlineChars - 1;

    CUIString();
    // length < 0: the whole text up to its terminator. A null text is empty.
    CUIString(const wchar_t* text, int length = -1);
    CUIString(const CUIString& other);
    explicit CUIString(wchar_t ch);
    ~CUIString();

    CUIString& operator=(const CUIString& other);
    // A null text clears the string.
    CUIString& operator=(const wchar_t* text);

    // Copies exactly length characters (stopping early at a terminator in the
    // source and padding with zeros); length < 0 takes the whole text. The
    // text may point into this string's own buffer.
    void AssignText(const wchar_t* text, int length = -1);
    // A null text is ignored. The text may point into this string's own
    // buffer.
    void Append(const wchar_t* text);

    CUIString& operator+=(const CUIString& other);
    CUIString& operator+=(const wchar_t* text);
    CUIString& operator+=(wchar_t ch);
    // A null text gives a plain copy.
    CUIString operator+(const CUIString& other) const;
    CUIString operator+(const wchar_t* text) const;

    // Ordinal by 16-bit code units: -1, 0 or 1. A null text compares as empty.
    int Compare(const wchar_t* text) const;
    int CompareNoCase(const wchar_t* text) const;
    bool operator==(const wchar_t* text) const;
    bool operator==(const CUIString& other) const;
    bool operator!=(const wchar_t* text) const;
    bool operator!=(const CUIString& other) const;
    bool operator<(const wchar_t* text) const;
    bool operator<(const CUIString& other) const;

    int Length() const;
    bool IsEmptyText() const;
    void Clear();
    // No range test: callers stay within 0..Length()-1.
    wchar_t CharAt(int index) const;
    const wchar_t* GetData() const;

    // count is clamped to 0..Length().
    CUIString Left(int count) const;
    // count < 0: up to the end. A start outside 0..Length() gives the empty
    // text.
    CUIString Mid(int start, int count = -1) const;
    // -1 when start < 0, start > Length() or there is no occurrence; the empty
    // text is found at start.
    int FindText(const wchar_t* text, int start = 0) const;
    // -1 when start < 0, start >= Length() (start 0 always searches) or there
    // is no occurrence.
    int FindChar(wchar_t ch, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    // Replaces every occurrence from left to right; the inserted text is never
    // searched again. Returns the number of replacements.
    int Replace(const wchar_t* from, const wchar_t* to);
    void MakeLower();
    // Formats with the user32 wsprintf rules. Output longer than 63
    // characters is cut there. Returns the number of characters kept.
    int PrintfShort(const wchar_t* format, ...);

private:
    bool IsInline() const;
    bool PointsIntoSelf(const wchar_t* text) const;
    void UseInline();

    wchar_t* text_;
    wchar_t inline_[kInlineChars];
};

}  // namespace SkinUI
