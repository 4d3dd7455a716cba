/*
 * Feeds short strings to the markup readers and compares what comes back, with no window, font or
 * device context involved. ReadMarkupTag gets a begin and an end pointer and returns a kind, the
 * place where reading goes on, and either a letter with its argument or the literal of an escape.
 * IsRawModeEnd answers one question about the same sort of range, and ParseMarkupInlineImage takes
 * an argument text apart into name, resource type and frames. The tests share no state and walk
 * tables, so a new case is a new row.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "ui/core/render/text/markup_inline_image.h"
#include "ui/core/render/text/markup_tag.h"

namespace {

using SkinUI::MarkupInlineImage;
using SkinUI::MarkupTag;
using SkinUI::MarkupTagKind;
using SkinUI::ParseMarkupInlineImage;
using SkinUI::ReadMarkupTag;

TEST(MarkupTagReader, ReadsTagsEscapesAndPlainBrackets)
{
    struct Row {
        const wchar_t* text;
        MarkupTagKind kind;
        wchar_t letter;
        const wchar_t* argument;
        // Counted from the opening bracket up to and including the closing one, so "<b>x" gives 3.
        // A tag that the text's end cuts short takes all that is left: "<b no end" gives 9.
        int consumed;
    };
    const Row rows[] = {
        {L"<b>x", MarkupTagKind::Open, L'b', L"", 3},
        {L"{b}x", MarkupTagKind::Open, L'b', L"", 3},
        {L"<b}x", MarkupTagKind::Open, L'b', L"", 3},
        {L"<c #FF0000>x", MarkupTagKind::Open, L'c', L"#FF0000", 11},
        {L"{f Arial 12 bold>x", MarkupTagKind::Open, L'f', L"Arial 12 bold", 17},
        {L"<a http://x/?a=1}x", MarkupTagKind::Open, L'a', L"http://x/?a=1", 17},
        {L"</b>x", MarkupTagKind::Close, L'b', L"", 4},
        {L"{/a anything}x", MarkupTagKind::Close, L'a', L"", 13},
        {L"<{>x", MarkupTagKind::Escape, 0, L"", 3},
        {L"<}>x", MarkupTagKind::Escape, 0, L"", 3},
        {L"{<}x", MarkupTagKind::Escape, 0, L"", 3},
        {L"{>}x", MarkupTagKind::Escape, 0, L"", 3},
        {L"<B>x", MarkupTagKind::None, 0, L"", 0},
        {L"<bx>", MarkupTagKind::None, 0, L"", 0},
        {L"< b>", MarkupTagKind::None, 0, L"", 0},
        {L"<1>", MarkupTagKind::None, 0, L"", 0},
        {L"<b", MarkupTagKind::None, 0, L"", 0},
        {L"</", MarkupTagKind::None, 0, L"", 0},
        {L"</B>", MarkupTagKind::None, 0, L"", 0},
        {L"<b no end", MarkupTagKind::Open, L'b', L"no end", 9},
        {L"</b", MarkupTagKind::Close, L'b', L"", 3},
    };
    for (const Row& row : rows) {
        const size_t length = wcslen(row.text);
        // Read from a copy without terminator, so a read past the end would show.
        std::wstring copy(row.text, length);
        const wchar_t* begin = copy.data();
        const MarkupTag tag = ReadMarkupTag(begin, begin + length);
        EXPECT_EQ(tag.kind, row.kind) << row.text;
        // Text that is no tag is judged by its kind alone; the zeros in those rows are not
        // compared.
        if (row.kind == MarkupTagKind::None) {
            continue;
        }
        EXPECT_EQ(tag.next - begin, row.consumed) << row.text;
        if (row.kind == MarkupTagKind::Escape) {
            // The literal is the character between the brackets, so "<{>" must yield the brace at
            // index 1.
            EXPECT_EQ(tag.literal, row.text[1]) << row.text;
            continue;
        }
        EXPECT_EQ(tag.letter, row.letter) << row.text;
        if (row.kind == MarkupTagKind::Open) {
            // The argument is a pointer with a length, so it has to be cut to that length before
            // comparing. Close rows skip this check.
            EXPECT_EQ(std::wstring(tag.argument, tag.argumentLength), row.argument) << row.text;
        }
    }
}

TEST(MarkupTagReader, OnlyAClosingRTagEndsRawText)
{
    const std::wstring rows[] = {L"</r>", L"{/r}", L"</r anything>"};
    for (const std::wstring& row : rows) {
        EXPECT_TRUE(SkinUI::IsRawModeEnd(row.data(), row.data() + row.size())) << row;
    }
    const std::wstring others[] = {L"<r>", L"</b>", L"</", L"<{>"};
    for (const std::wstring& other : others) {
        EXPECT_FALSE(SkinUI::IsRawModeEnd(other.data(), other.data() + other.size())) << other;
    }
}

TEST(MarkupInlineImageArgument, NameFramesAndFrameIndex)
{
    struct Row {
        const wchar_t* argument;
        const wchar_t* name;
        const wchar_t* type;
        int frames;
        // Counts from zero and must stay below the frame count: with 4 frames, 2 is kept, while 4
        // and -1 fall back to 0. A frame count of 0, or one that is not a number, becomes 1.
        int index;
    };
    const Row rows[] = {
        {L"icon.png", L"icon.png", L"", 1, 0},
        {L"icon.png 4 2", L"icon.png", L"", 4, 2},
        {L"icon.png 4 4", L"icon.png", L"", 4, 0},
        {L"icon.png 4 -1", L"icon.png", L"", 4, 0},
        {L"icon.png 0 0", L"icon.png", L"", 1, 0},
        {L"icon.png x", L"icon.png", L"", 1, 0},
        {L"file='a.png' 2 1", L"a.png", L"", 2, 1},
        {L"res='129' restype='PNG'", L"129", L"PNG", 1, 0},
    };
    for (const Row& row : rows) {
        const MarkupInlineImage image = ParseMarkupInlineImage(row.argument, static_cast<int>(wcslen(row.argument)));
        EXPECT_EQ(image.name, row.name) << row.argument;
        EXPECT_EQ(image.resourceType, row.type) << row.argument;
        EXPECT_EQ(image.frames, row.frames) << row.argument;
        EXPECT_EQ(image.frameIndex, row.index) << row.argument;
    }
}

}  // namespace
