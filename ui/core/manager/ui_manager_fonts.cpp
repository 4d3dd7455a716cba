// The fonts of a window and of the shared set: registered by decimal id, a
// default font per window (an empty face name standing for the shared one),
// and text metrics read through the window DC on first use.
#include "ui/core/manager/ui_manager.h"

#include <cwchar>
#include <new>

#include "ui/core/manager/shared_resource_set.h"

namespace SkinUI {
namespace {

// Every registered font starts from the system's GUI font; only the face,
// height and the three styles are changed.
HFONT CreateGuiFontVariant(const wchar_t* face, int height, bool bold, bool underline, bool italic)
{
    LOGFONTW logFont = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    if (face != nullptr) {
        // wcsncpy writes no terminator when the name fills the count, so the last place is set by
        // hand; longer names are cut to 31 characters.
        wcsncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
        logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
    }
    logFont.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks GDI for the character height, without internal leading, instead of
    // the cell height: size 12 becomes -12.
    logFont.lfHeight = -height;
    if (bold) {
        logFont.lfWeight += FW_BOLD;
    }
    if (underline) {
        logFont.lfUnderline = TRUE;
    }
    if (italic) {
        logFont.lfItalic = TRUE;
    }
    return ::CreateFontIndirectW(&logFont);
}

void ReadMetrics(HDC dc, UIFontRecord& record)
{
    // Without a DC the metrics stay zero, and a later lookup by id or handle tries again.
    if (dc == nullptr || record.font == nullptr) {
        return;
    }
    // The previous font must go back into the DC, because a font cannot be deleted properly while
    // it is selected.
    HGDIOBJ previous = ::SelectObject(dc, record.font);
    ::GetTextMetricsW(dc, &record.metrics);
    ::SelectObject(dc, previous);
}

void DeleteFontRecord(UIFontRecord* record)
{
    if (record != nullptr) {
        if (record->font != nullptr) {
            ::DeleteObject(record->font);
        }
        delete record;
    }
}

// Deletes the GDI fonts along with their records, before the map forgets the pointers.
void DeleteFontsOf(CUIStringMap& fonts)
{
    for (int i = 0; i < fonts.GetSize(); ++i) {
        if (const wchar_t* key = fonts.KeyAt(i)) {
            DeleteFontRecord(static_cast<UIFontRecord*>(fonts.Find(key, false)));
        }
    }
    fonts.RemoveAll();
}

CUIString FontKey(int id)
{
    // Room for the longest int, "-2147483648", which takes 11 characters and the terminator.
    wchar_t key[16];
    swprintf(key, 16, L"%d", id);
    return CUIString(key);
}

// Compares the size the caller asked for, not the height of the font that was made, so callers
// search with the values they registered.
bool RecordMatches(const UIFontRecord& record, const wchar_t* face, int size, bool bold, bool underline,
                   bool italic)
{
    return record.faceName == face && record.size == size && record.bold == bold &&
           record.underline == underline && record.italic == italic;
}

// Walks the whole map, because the keys are ids and say nothing about face or handle.
template <typename Predicate>
UIFontRecord* FindRecordIf(CUIStringMap& fonts, Predicate matches)
{
    for (int i = 0; i < fonts.GetSize(); ++i) {
        const wchar_t* key = fonts.KeyAt(i);
        auto* record = key != nullptr ? static_cast<UIFontRecord*>(fonts.Find(key, false)) : nullptr;
        if (record != nullptr && matches(*record)) {
            return record;
        }
    }
    return nullptr;
}

// The window's own set first, then the shared one.
template <typename Predicate>
UIFontRecord* FindRegisteredFont(CUIStringMap& own, Predicate matches)
{
    UIFontRecord* record = FindRecordIf(own, matches);
    return record != nullptr ? record : FindRecordIf(SharedResourceSet().fonts, matches);
}

}  // namespace

// Registering an id again replaces its font and deletes the old handle, so nobody may go on using
// an HFONT obtained for that id before. The returned handle stays owned by the record; null means
// nothing was registered.
HFONT CUIManager::RegisterFont(int id, const wchar_t* face, int size, bool bold, bool underline, bool italic,
                               bool shared)
{
    HFONT font = CreateGuiFontVariant(face, size, bold, underline, italic);
    if (font == nullptr) {
        return nullptr;
    }
    auto* record = new (std::nothrow) UIFontRecord;
    if (record == nullptr) {
        ::DeleteObject(font);
        return nullptr;
    }
    record->font = font;
    record->faceName = face;
    record->size = size;
    record->bold = bold;
    record->underline = underline;
    record->italic = italic;
    ReadMetrics(windowDc_, *record);

    const CUIString key = FontKey(id);
    // In shared mode the font goes to the shared set even when the caller did not ask for it.
    CUIStringMap& fonts = (shared || useSharedResources_) ? SharedResourceSet().fonts : resources_.fonts;
    if (auto* old = static_cast<UIFontRecord*>(fonts.Find(key.GetData(), false))) {
        DeleteFontRecord(old);
        fonts.Remove(key.GetData());
    }
    // The map refused the record, so it and its font are released here.
    if (!fonts.Insert(key.GetData(), record)) {
        DeleteFontRecord(record);
        return nullptr;
    }
    return font;
}

void CUIManager::ChangeDefaultFont(const wchar_t* face, int size, bool bold, bool underline, bool italic,
                                   bool shared)
{
    // Only the font itself is made at the scaled height; the record below keeps the unscaled size.
    HFONT font = CreateGuiFontVariant(face, ScaleValue(size), bold, underline, italic);
    if (font == nullptr) {
        return;
    }
    // The record is overwritten in place, so pointers to it stay good, but the old HFONT dies.
    // Here the argument alone chooses the set; shared mode plays no part.
    UIFontRecord& record = shared ? SharedResourceSet().defaultFont : resources_.defaultFont;
    if (record.font != nullptr) {
        ::DeleteObject(record.font);
    }
    record.font = font;
    record.faceName = face;
    record.size = size;
    record.bold = bold;
    record.underline = underline;
    record.italic = italic;
    // The old font's metrics must not survive: if no DC is at hand, the zero height makes the next
    // lookup read the new ones.
    record.metrics = {};
    ReadMetrics(windowDc_, record);
}

// Never null: a window that has set no default face gets the shared record itself, so a change
// made through the pointer reaches every window that falls back on it.
UIFontRecord* CUIManager::DefaultFontRecord()
{
    if (resources_.defaultFont.faceName.IsEmptyText()) {
        return &SharedResourceSet().defaultFont;
    }
    return &resources_.defaultFont;
}

// Tries the window's fonts, then the shared ones, then the default font; a negative id goes
// straight to the default. The answer is never null.
UIFontRecord* CUIManager::FontRecordById(int id)
{
    UIFontRecord* record = nullptr;
    if (id >= 0) {
        const CUIString key = FontKey(id);
        record = static_cast<UIFontRecord*>(resources_.fonts.Find(key.GetData()));
        if (record == nullptr) {
            record = static_cast<UIFontRecord*>(SharedResourceSet().fonts.Find(key.GetData()));
        }
    }
    if (record == nullptr) {
        record = DefaultFontRecord();
    }
    // Fonts registered before the window had a DC get their metrics here, on first use.
    if (record->metrics.tmHeight == 0) {
        ReadMetrics(windowDc_, *record);
    }
    return record;
}

// Same order of search as FontRecordById, but it leaves unread metrics alone.
HFONT CUIManager::FontById(int id)
{
    if (id >= 0) {
        const CUIString key = FontKey(id);
        if (auto* own = static_cast<UIFontRecord*>(resources_.fonts.Find(key.GetData()))) {
            return own->font;
        }
        if (auto* shared = static_cast<UIFontRecord*>(SharedResourceSet().fonts.Find(key.GetData()))) {
            return shared->font;
        }
    }
    return DefaultFontRecord()->font;
}

// Does not fall back on the default font: null tells the caller that no registered font matches
// and one has to be registered.
HFONT CUIManager::FindFont(const wchar_t* face, int size, bool bold, bool underline, bool italic)
{
    if (face == nullptr) {
        return nullptr;
    }
    UIFontRecord* record = FindRegisteredFont(resources_.fonts, [&](const UIFontRecord& candidate) {
        return RecordMatches(candidate, face, size, bold, underline, italic);
    });
    return record != nullptr ? record->font : nullptr;
}

// The default fonts are not in the maps, so their handles, like null and unknown ones, end at the
// window's default record.
UIFontRecord* CUIManager::FontRecordByHandle(HFONT font)
{
    UIFontRecord* record = nullptr;
    if (font != nullptr) {
        record = FindRegisteredFont(resources_.fonts,
                                    [font](const UIFontRecord& candidate) { return candidate.font == font; });
    }
    if (record == nullptr) {
        record = DefaultFontRecord();
    }
    if (record->metrics.tmHeight == 0) {
        ReadMetrics(windowDc_, *record);
    }
    return record;
}

// Every handle given out from the chosen set becomes invalid. The default font is kept outside the
// map and survives.
void CUIManager::RemoveAllFonts(bool shared)
{
    DeleteFontsOf(shared ? SharedResourceSet().fonts : resources_.fonts);
}

}  // namespace SkinUI
