/*
 * Implements a wide string whose text pointer refers either to a buffer inside the object or to a
 * malloc block. Only assigning and appending obtain a block; the constructors, operators,
 * formatting and replacing go through these two. Both first copy a source that lies inside the
 * string's own text, because the storage step may free or move it. With no stored length, every
 * length query walks to the terminator, so a zero character ends the text wherever it stands.
 */
#include "ui/core/types/ui_string.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cwctype>

namespace SkinUI {

namespace {

int countChars(const wchar_t* text) {
    return static_cast<int>(std::wcslen(text));
}

// Copies exactly length characters, stopping early at a terminator in the
// source and padding with zeros, then terminates at index length.
void copyPadded(wchar_t* target, const wchar_t* source, int length) {
    // With length 5 and source "ab", indexes 0 and 1 are copied and 2 to 5 become zero, so the
    // target needs room for length + 1 characters.
    int i = 0;
    for (; i < length && source[i] != L'\0'; ++i) target[i] = source[i];
    for (; i <= length; ++i) target[i] = L'\0';
}

wchar_t* allocateChars(int count) {
    return static_cast<wchar_t*>(std::malloc(static_cast<size_t>(count) * sizeof(wchar_t)));
}

wchar_t* reallocateChars(wchar_t* block, int count) {
    return static_cast<wchar_t*>(std::realloc(block, static_cast<size_t>(count) * sizeof(wchar_t)));
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

}  // namespace

CUIString::CUIString() : text_(inline_) {
    inline_[0] = L'\0';
}

// Delegating to the default constructor first points text_ at the inline buffer; AssignText reads
// text_ before it writes anything.
CUIString::CUIString(const wchar_t* text, int length) : CUIString() {
    AssignText(text, length);
}

CUIString::CUIString(const CUIString& other) : CUIString() {
    AssignText(other.text_);
}

CUIString::CUIString(wchar_t ch) : CUIString() {
    inline_[0] = ch;
    inline_[1] = L'\0';
}

CUIString::~CUIString() {
    if (!IsInline()) std::free(text_);
}

CUIString& CUIString::operator=(const CUIString& other) {
    AssignText(other.text_);
    return *this;
}

CUIString& CUIString::operator=(const wchar_t* text) {
    if (text == nullptr) {
        Clear();
    } else {
        AssignText(text);
    }
    return *this;
}

bool CUIString::IsInline() const {
    return text_ == inline_;
}

// Tells whether a source would be lost if this string's storage were freed or moved.
bool CUIString::PointsIntoSelf(const wchar_t* text) const {
    // Compared as addresses: the text may belong to an unrelated object.
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    const auto begin = reinterpret_cast<std::uintptr_t>(text_);
    // The terminator's own address counts as inside: a pointer to the empty tail depends on the
    // block as well.
    const auto end = reinterpret_cast<std::uintptr_t>(text_ + Length());
    return address >= begin && address <= end;
}

// Frees the block without carrying its text over. The caller copies the text to inline_ beforehand
// or writes new text straight afterwards.
void CUIString::UseInline() {
    if (!IsInline()) {
        std::free(text_);
        text_ = inline_;
    }
}

void CUIString::AssignText(const wchar_t* text, int length) {
    if (text == nullptr) text = L"";
    if (length < 0) length = countChars(text);
    if (PointsIntoSelf(text)) {
        // Freeing or reallocating the block below would pull the source away.
        const CUIString copy(text, length);
        // The copy has storage of its own, so this inner call cannot take the same branch again.
        // Passing length on keeps the requested padding.
        AssignText(copy.text_, length);
        return;
    }
    // 62 characters still fit inline, 63 need a block. A text that became short gives its block
    // back here.
    if (length < kHeapThreshold) {
        UseInline();
    } else if (IsInline()) {
        wchar_t* block = allocateChars(length + 1);
        if (block == nullptr) return Clear();
        text_ = block;
    } else if (Length() < length) {
        wchar_t* block = reallocateChars(text_, length + 1);
        // A failed realloc leaves the old block allocated; Clear frees it through UseInline.
        if (block == nullptr) return Clear();
        text_ = block;
    }
    copyPadded(text_, text, length);
}

void CUIString::Append(const wchar_t* text) {
    if (text == nullptr) return;
    if (PointsIntoSelf(text)) {
        const CUIString copy(text);
        Append(copy.text_);
        return;
    }
    const int currentLength = Length();
    const int newLength = currentLength + countChars(text);
    if (newLength < kHeapThreshold) {
        if (!IsInline()) {
            // A block can hold a short text: AssignText(L"ab", 70) leaves two characters in 71
            // slots. Appending one more makes 3, so the text moves inline, and it must be copied
            // before UseInline frees the block.
            std::wmemcpy(inline_, text_, static_cast<size_t>(currentLength) + 1);
            UseInline();
        }
    } else if (IsInline()) {
        wchar_t* block = allocateChars(newLength + 1);
        if (block == nullptr) return;
        std::wmemcpy(block, inline_, static_cast<size_t>(currentLength) + 1);
        text_ = block;
    } else {
        wchar_t* block = reallocateChars(text_, newLength + 1);
        // text_ still refers to the untouched old block here, which is what keeps the string
        // unchanged on failure.
        if (block == nullptr) return;
        text_ = block;
    }
    // Writes the terminator at index newLength, hence the newLength + 1 slots requested above.
    std::wcscpy(text_ + currentLength, text);
}

CUIString& CUIString::operator+=(const CUIString& other) {
    Append(other.text_);
    return *this;
}

CUIString& CUIString::operator+=(const wchar_t* text) {
    Append(text);
    return *this;
}

// A zero character appends nothing, since the two-character text is then empty.
CUIString& CUIString::operator+=(wchar_t ch) {
    const wchar_t text[2] = {ch, L'\0'};
    Append(text);
    return *this;
}

CUIString CUIString::operator+(const CUIString& other) const {
    return *this + other.text_;
}

CUIString CUIString::operator+(const wchar_t* text) const {
    CUIString result(*this);
    result.Append(text);
    return result;
}

int CUIString::Compare(const wchar_t* text) const {
    // wcscmp compares wchar_t, which is 16-bit unsigned here: ordinal order.
    return sign(std::wcscmp(text_, text == nullptr ? L"" : text));
}

// Returns the runtime's value as it is, not reduced to -1, 0 or 1 as in Compare, so test only its
// sign.
int CUIString::CompareNoCase(const wchar_t* text) const {
    return _wcsicmp(text_, text == nullptr ? L"" : text);
}

bool CUIString::operator==(const wchar_t* text) const {
    return Compare(text) == 0;
}

bool CUIString::operator==(const CUIString& other) const {
    return Compare(other.text_) == 0;
}

bool CUIString::operator!=(const wchar_t* text) const {
    return Compare(text) != 0;
}

bool CUIString::operator!=(const CUIString& other) const {
    return Compare(other.text_) != 0;
}

bool CUIString::operator<(const wchar_t* text) const {
    return Compare(text) < 0;
}

bool CUIString::operator<(const CUIString& other) const {
    return Compare(other.text_) < 0;
}

int CUIString::Length() const {
    return countChars(text_);
}

bool CUIString::IsEmptyText() const {
    return text_[0] == L'\0';
}

void CUIString::Clear() {
    UseInline();
    inline_[0] = L'\0';
}

wchar_t CUIString::CharAt(int index) const {
    return text_[index];
}

const wchar_t* CUIString::GetData() const {
    return text_;
}

CUIString CUIString::Left(int count) const {
    const int length = Length();
    // A negative count must not reach the constructor, which would take it as the whole text.
    if (count < 0) count = 0;
    if (count > length) count = length;
    return CUIString(text_, count);
}

// On "abcdef", start 4 with count 10 leaves 2 characters and gives "ef"; start 6 is allowed and
// gives the empty text.
CUIString CUIString::Mid(int start, int count) const {
    const int length = Length();
    if (start < 0 || start > length) return CUIString();
    const int remaining = length - start;
    if (count < 0 || count > remaining) count = remaining;
    return CUIString(text_ + start, count);
}

int CUIString::FindText(const wchar_t* text, int start) const {
    if (text == nullptr || start < 0 || start > Length()) return -1;
    // Not left to wcsstr: the C runtime's answer for an empty pattern at the
    // end of the text varies.
    if (text[0] == L'\0') return start;
    const wchar_t* hit = std::wcsstr(text_ + start, text);
    // The position counts from the beginning of the text, not from start.
    return hit == nullptr ? -1 : static_cast<int>(hit - text_);
}

int CUIString::FindChar(wchar_t ch, int start) const {
    if (start < 0 || (start != 0 && start >= Length())) return -1;
    const wchar_t* hit = std::wcschr(text_ + start, ch);
    // wcschr finds the terminator itself when asked for L'\0'.
    if (hit == nullptr || *hit == L'\0') return -1;
    return static_cast<int>(hit - text_);
}

int CUIString::ReverseFind(wchar_t ch) const {
    // wcsrchr would report the terminator's position for a zero character.
    if (ch == L'\0') return -1;
    const wchar_t* hit = std::wcsrchr(text_, ch);
    return hit == nullptr ? -1 : static_cast<int>(hit - text_);
}

int CUIString::Replace(const wchar_t* from, const wchar_t* to) {
    // An empty pattern matches everywhere without moving on: nothing to do.
    if (from == nullptr || from[0] == L'\0') return 0;
    if (to == nullptr) to = L"";
    const int fromLength = countChars(from);
    const int toLength = countChars(to);
    int replaced = 0;
    // Each hit rebuilds the string from prefix, new text and tail, and the search resumes behind
    // the inserted text. Replacing "a" by "aa" in "aba" hits at 0, resumes at 2, hits at 3 and
    // ends with "aabaa" and a count of 2.
    for (int at = FindText(from, 0); at >= 0; at = FindText(from, at + toLength)) {
        CUIString result = Left(at);
        result.Append(to);
        result.Append(text_ + at + fromLength);
        *this = result;
        ++replaced;
    }
    return replaced;
}

// Works in place: one character replaces one, so the length and the choice of storage stay valid.
// The mapping follows the C runtime's current locale.
void CUIString::MakeLower() {
    for (wchar_t* p = text_; *p != L'\0'; ++p) *p = static_cast<wchar_t>(std::towlower(*p));
}

int CUIString::PrintfShort(const wchar_t* format, ...) {
    // Formatting into a local buffer lets the arguments refer to this string's own text, which
    // changes only in AssignText.
    wchar_t buffer[kInlineChars] = {};
    va_list arguments;
    va_start(arguments, format);
    // The sized form of wvsprintfW: same format rules, never past the buffer.
    wvnsprintfW(buffer, kInlineChars, format, arguments);
    va_end(arguments);
    buffer[kInlineChars - 1] = L'\0';
    AssignText(buffer);
    return Length();
}

}  // namespace SkinUI
