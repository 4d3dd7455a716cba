/*
 * Checks how CUIManager registers, finds, replaces and deletes fonts. A manager has its own fonts
 * by id and its own default, and behind them stands a set shared with the other managers; a lookup
 * gives a UIFontRecord or its HFONT. The tests read the real properties back from GDI through
 * LogFontOf. Shared fonts and the scale factor outlive a manager, so tests that touch them clear
 * or reset them before they end.
 */
#include <gtest/gtest.h>

#include "support/test_host_window.h"
#include "ui/core/manager/ui_manager.h"

namespace {

using SkinUI::CUIManager;
using SkinUI::UIFontRecord;

LOGFONTW LogFontOf(HFONT font)
{
    LOGFONTW logFont = {};
    // GetObjectW returns the number of bytes written, so a full LOGFONTW also confirms that the
    // handle is a font.
    EXPECT_EQ(static_cast<int>(sizeof(logFont)), GetObjectW(font, sizeof(logFont), &logFont));
    return logFont;
}

bool IsLiveFont(HFONT font)
{
    // A deleted handle has no object type, so this tells whether the font still exists.
    return GetObjectType(font) == OBJ_FONT;
}

TEST(ManagerFonts, UnknownAndNegativeIdsGiveTheSharedDefaultFontWhileTheWindowHasNone)
{
    CUIManager manager;
    UIFontRecord* shared = manager.DefaultFontRecord();
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(shared->font, nullptr);
    EXPECT_FALSE(shared->faceName.IsEmptyText());

    // The shared default is the system GUI font with the default character set.
    LOGFONTW gui = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(gui), &gui);
    EXPECT_EQ(shared->faceName, gui.lfFaceName);
    // A negative lfHeight means character height, while the record keeps the size as a positive
    // number: size 13 goes with -13.
    EXPECT_EQ(shared->size, -gui.lfHeight);
    EXPECT_EQ(LogFontOf(shared->font).lfCharSet, DEFAULT_CHARSET);

    EXPECT_EQ(manager.FontById(-1), shared->font);
    EXPECT_EQ(manager.FontById(7), shared->font);
    EXPECT_EQ(manager.FontRecordById(7), shared);

    // Once the window has a default font of its own, unknown and negative ids give that one.
    manager.ChangeDefaultFont(L"Tahoma", 13, false, false, false);
    UIFontRecord* own = manager.DefaultFontRecord();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->faceName, L"Tahoma");
    EXPECT_EQ(manager.FontById(-1), own->font);
    EXPECT_EQ(manager.FontById(7), own->font);
    EXPECT_EQ(LogFontOf(own->font).lfHeight, -13);
    // Another window still falls back on the shared default.
    CUIManager other;
    EXPECT_EQ(other.FontById(-1), shared->font);
}

TEST(ManagerFonts, RegisteringAnIdAgainReplacesAndDeletesTheEarlierFont)
{
    CUIManager manager;
    HFONT first = manager.RegisterFont(3, L"Arial", 12, false, false, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager.FontById(3), first);
    HFONT second = manager.RegisterFont(3, L"Arial", 20, true, true, true);
    ASSERT_NE(second, nullptr);
    // The earlier handle is deleted by the replacement, so a handle has to be fetched again after
    // its id is registered anew.
    EXPECT_FALSE(IsLiveFont(first));
    EXPECT_EQ(manager.FontById(3), second);

    const LOGFONTW logFont = LogFontOf(second);
    EXPECT_STREQ(logFont.lfFaceName, L"Arial");
    EXPECT_EQ(logFont.lfHeight, -20);
    EXPECT_GE(logFont.lfWeight, FW_BOLD);
    EXPECT_TRUE(logFont.lfUnderline);
    EXPECT_TRUE(logFont.lfItalic);
    EXPECT_EQ(logFont.lfCharSet, DEFAULT_CHARSET);

    UIFontRecord* record = manager.FontRecordById(3);
    EXPECT_EQ(record->font, second);
    EXPECT_EQ(record->size, 20);
    EXPECT_TRUE(record->bold && record->underline && record->italic);
}

TEST(ManagerFonts, AFaceNameIsCutToWhatALogFontHolds)
{
    CUIManager manager;
    const wchar_t* longFace = L"A face name far longer than thirty-two characters";
    HFONT font = manager.RegisterFont(1, longFace, 12, false, false, false);
    ASSERT_NE(font, nullptr);
    // LF_FACESIZE counts the closing zero, so 31 characters of the name remain.
    EXPECT_EQ(wcslen(LogFontOf(font).lfFaceName), static_cast<size_t>(LF_FACESIZE - 1));
}

TEST(ManagerFonts, FindFontWantsEveryValueExactlyAndLooksAtTheWindowBeforeTheSharedSet)
{
    CUIManager manager;
    CUIManager other;
    HFONT shared = other.RegisterFont(40, L"Arial", 14, true, false, false, true);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(manager.FindFont(L"Arial", 14, true, false, false), shared);

    HFONT own = manager.RegisterFont(41, L"Arial", 14, true, false, false);
    // Both sets now hold a font with the same values. This manager finds its own first; the other
    // has none of its own and gets the shared one.
    EXPECT_EQ(manager.FindFont(L"Arial", 14, true, false, false), own);
    EXPECT_EQ(other.FindFont(L"Arial", 14, true, false, false), shared);

    struct Miss {
        const wchar_t* face;
        int size;
        bool bold, underline, italic;
    };
    // Each row differs from the registered bold Arial 14 in exactly one value, so one ignored
    // value would already show as a match.
    const Miss misses[] = {
        {L"arial", 14, true, false, false},  // the face is compared case-sensitively
        {L"Arial", 15, true, false, false},
        {L"Arial", 14, false, false, false},
        {L"Arial", 14, true, true, false},
        {L"Arial", 14, true, false, true},
    };
    for (const Miss& miss : misses) {
        EXPECT_EQ(manager.FindFont(miss.face, miss.size, miss.bold, miss.underline, miss.italic), nullptr)
            << miss.face << " " << miss.size;
    }
    EXPECT_EQ(manager.FontRecordByHandle(shared)->font, shared);
    EXPECT_EQ(manager.FontRecordByHandle(own)->font, own);
    // A handle that was not registered gives the default record and not null.
    EXPECT_EQ(manager.FontRecordByHandle(static_cast<HFONT>(GetStockObject(SYSTEM_FONT))),
              manager.DefaultFontRecord());
    other.RemoveAllFonts(true);
    EXPECT_FALSE(IsLiveFont(shared));
    // Id 40 existed only in the shared set, so after the clearing it counts as unknown.
    EXPECT_EQ(manager.FontById(40), manager.DefaultFontRecord()->font);
}

TEST(ManagerFonts, ASharedFontServesEveryWindowUntilTheSharedSetIsCleared)
{
    CUIManager dropDown;
    HFONT font = dropDown.RegisterFont(50, L"Arial", 11, false, false, false, true);
    ASSERT_NE(font, nullptr);
    CUIManager window;
    EXPECT_EQ(window.FontById(50), font);
    dropDown.RemoveAllFonts();  // the window's own set: the shared font stays
    EXPECT_EQ(window.FontById(50), font);
    // A manager that did not register the font can still delete it for the others, by clearing the
    // shared set.
    window.RemoveAllFonts(true);
    EXPECT_FALSE(IsLiveFont(font));
}

TEST(ManagerFonts, AWindowsFontsGoWithItsManager)
{
    // Declared outside the block so that the handle can be checked after the manager is destroyed.
    HFONT font = nullptr;
    {
        CUIManager manager;
        font = manager.RegisterFont(2, L"Arial", 12, false, false, false);
        ASSERT_NE(font, nullptr);
    }
    EXPECT_FALSE(IsLiveFont(font));

    CUIManager manager;
    font = manager.RegisterFont(2, L"Arial", 12, false, false, false);
    testing_support::TestHostWindow host(50, 50, false);
    // Binding a window drops the fonts registered before it, so a window's fonts have to be
    // registered afterwards.
    manager.BindWindow(host.hwnd(), L"bound");
    EXPECT_FALSE(IsLiveFont(font));
}

TEST(ManagerFonts, DefaultFontHeightIsScaledButItsSizeIsKeptUnscaled)
{
    CUIManager::EnableScaling(true);
    CUIManager::SetScaleFactor(1.5f);
    CUIManager manager;
    manager.ChangeDefaultFont(L"Arial", 13, false, false, false);
    CUIManager::EnableScaling(false);
    CUIManager::SetScaleFactor(1.0f);
    // 13 * 1.5 is 19.5 and is cut to 19. Scaling is already off here, so the height was fixed when
    // the default font was changed.
    EXPECT_EQ(LogFontOf(manager.DefaultFontRecord()->font).lfHeight, -19);
    EXPECT_EQ(manager.DefaultFontRecord()->size, 13);
    // Registered fonts are never scaled.
    CUIManager::EnableScaling(true);
    CUIManager::SetScaleFactor(2.0f);
    HFONT font = manager.RegisterFont(9, L"Arial", 13, false, false, false);
    CUIManager::EnableScaling(false);
    CUIManager::SetScaleFactor(1.0f);
    EXPECT_EQ(LogFontOf(font).lfHeight, -13);
}

TEST(ManagerFonts, MetricsComeThroughTheWindowDcOnFirstUse)
{
    testing_support::TestHostWindow host(80, 40, false);
    CUIManager& manager = host.manager();
    manager.RegisterFont(4, L"Arial", 16, false, false, false);
    // Fetching the record fills in the metrics, since this manager has a window to measure with.
    UIFontRecord* record = manager.FontRecordById(4);
    EXPECT_GT(record->metrics.tmHeight, 10);

    // Without a window the metrics stay empty until there is one.
    CUIManager unbound;
    unbound.RegisterFont(4, L"Arial", 16, false, false, false);
    EXPECT_EQ(unbound.FontRecordById(4)->metrics.tmHeight, 0);
    // The default record gets its metrics in the same way.
    EXPECT_GT(manager.FontRecordById(-1)->metrics.tmHeight, 0);
}

}  // namespace
