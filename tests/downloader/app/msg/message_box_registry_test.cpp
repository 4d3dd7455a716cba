// The parts of the message boxes that need no window: the registry of open
// boxes, the icon table and the confirm button.
#include <gtest/gtest.h>

#include <string>

#include "downloader/app/msg/box_registry.h"
#include "downloader/app/msg/message_box_button.h"
#include "downloader/app/msg/message_box_functions.h"
#include "downloader/app/msg/selection_ui.h"
#include "ui/core/manager/ui_manager.h"

// Each result tells whether the call changed the registry, so a second add or a second removal
// returns false. The registry outlives the test, which is why both texts are removed again.
TEST(BoxRegistry, HoldsEachTextOnceUntilItIsRemoved)
{
    const std::wstring text = L"网络连接失败，请检查网络后重试";
    EXPECT_TRUE(msg::registerBoxText(text));
    EXPECT_FALSE(msg::registerBoxText(text));
    EXPECT_TRUE(msg::registerBoxText(L"another message"));
    EXPECT_TRUE(msg::unregisterBoxText(text));
    EXPECT_FALSE(msg::unregisterBoxText(text));
    EXPECT_TRUE(msg::registerBoxText(text));
    EXPECT_TRUE(msg::unregisterBoxText(text));
    EXPECT_TRUE(msg::unregisterBoxText(L"another message"));
    EXPECT_FALSE(msg::unregisterBoxText(L"never registered"));
}

TEST(IconImages, NoticeForTheFirstThreeTypesSuccessForTheFourthNoneElse)
{
    struct Row {
        int type;
        const wchar_t* image;
    };
    // 4 and -1 lie just outside the known types on either side and give an empty image name.
    for (const Row& row : {Row{0, L"common/msg_noice48.png"}, Row{1, L"common/msg_noice48.png"},
                           Row{2, L"common/msg_noice48.png"}, Row{3, L"common/msg_ok48.png"}, Row{4, L""},
                           Row{-1, L""}}) {
        EXPECT_EQ(msg::iconImageForType(row.type), row.image) << row.type;
    }
}

TEST(ConfirmButton, LabelledWithTheLanguageTextOrTheKeyWhenTheTableLacksIt)
{
    // The test needs a table without this key, and leaves the key set when it ends.
    ASSERT_EQ(SkinUI::CUIManager::LanguageText(L"confirm"), nullptr);
    int clicks = 0;
    const msg::MessageBoxButton fallback = msg::makeConfirmButton([&] { ++clicks; });
    EXPECT_EQ(fallback.text, L"confirm");
    EXPECT_TRUE(fallback.primary);
    // Checked first, because the next line calls it.
    ASSERT_TRUE(fallback.onClick);
    fallback.onClick();
    EXPECT_EQ(clicks, 1);
    // The missing key was stored, so later buttons read the same text.
    EXPECT_STREQ(SkinUI::CUIManager::LanguageText(L"confirm"), L"confirm");

    SkinUI::CUIManager::SetLanguageText(L"confirm", L"确定");
    // The label is looked up when a button is made, so this one gets the new text; a null callback
    // is accepted.
    EXPECT_EQ(msg::makeConfirmButton(nullptr).text, L"确定");
}

TEST(SelectionButton, AnswersItsInterfaceNameAndKeepsTheButtonLookups)
{
    msg::CSelectionUI primary(msg::MessageBoxButton(L"好的", nullptr, true));
    msg::CSelectionUIRemote remote(msg::MessageBoxButton(L"退出", nullptr, false));
    // Both buttons are asked through the base type, so the remote one must give the same answers
    // as the plain one.
    for (msg::CSelectionUI* button : {&primary, static_cast<msg::CSelectionUI*>(&remote)}) {
        EXPECT_EQ(button->LookupInterface(L"Selection"), button);
        EXPECT_EQ(button->LookupInterface(L"Button"), static_cast<SkinUI::CButtonUI*>(button));
        // Interface names are case-sensitive: a small first letter finds nothing.
        EXPECT_EQ(button->LookupInterface(L"selection"), nullptr);
    }
    EXPECT_STREQ(primary.GetDisplayText().GetData(), L"好的");
    // The height of 32 and the least width of 108 come from the button itself, since no layout has
    // run here.
    EXPECT_EQ(primary.GetFixedCy(), 32);
    EXPECT_EQ(primary.GetMinCx(), 108);
}
