/*
 * Turns the two start-up texts, the program's file name and its command line, into plain field
 * structures without touching the engine. Input that does not fit leaves fields empty instead of
 * raising an error, and the caller decides what an empty field means.
 */
#include "downloader/engine/model/hx_downloader_model_launch.h"

#include "utility/strings/ustring.h"

#include <vector>

namespace engine {
namespace {

// Shorter command lines keep their quotes: the quote test only applies to
// texts that can hold a key-value pair besides the quotes.
constexpr std::size_t kQuotedCommandLineMinChars = 6;

struct EditionType {
    const wchar_t* type;
    int productKind;
};

constexpr EditionType kEditionTypes[] = {
    {L"vantor3", 0}, {L"vantor64", 2}, {L"vantor4", 1},
    {L"vantor5", 4}, {L"vantor5(64)", 5}, {L"vantor9", 3},
};

}  // namespace

std::optional<int> productKindForType(const std::wstring& type)
{
    std::wstring lowered = type;
    utility::ustring::toLower(lowered);
    // The whole text must match, so "Vantor5(64)" gives 5 and is not caught by the "vantor5"
    // entry, which gives 4.
    for (const EditionType& edition : kEditionTypes) {
        if (lowered == edition.type) {
            return edition.productKind;
        }
    }
    return std::nullopt;
}

OwnNameFields parseOwnName(const std::wstring& name)
{
    OwnNameFields fields;
    std::vector<std::wstring> pieces;
    utility::ustring::split(pieces, name, L"_");
    // For example, "vantor9_com.game_12345_678_x" has five pieces and gives kind 3, package
    // "com.game", openid "12345" and game id "678". A piece must not contain an underscore itself,
    // as that would shift those after it.
    if (pieces.size() < 4) {
        return fields;
    }
    fields.type = pieces[0];
    fields.rawPackage = pieces[1];
    fields.rawOpenId = pieces[2];
    // With exactly four pieces the last one is not a game id.
    if (pieces.size() > 4) {
        fields.rawGameId = pieces[3];
    }

    // The raw texts stay available for logging, while the checked fields are filled only from
    // plausible values: "123" passes as an openid, "12" does not.
    if (fields.rawOpenId.size() > 2 && utility::ustring::isAllDigits(fields.rawOpenId)) {
        fields.openId = fields.rawOpenId;
    }
    if (fields.rawPackage.size() > 3) {
        fields.package = fields.rawPackage;
    }
    if (!fields.rawGameId.empty() && utility::ustring::isAllDigits(fields.rawGameId)) {
        fields.gameId = fields.rawGameId;
    }
    fields.productKind = productKindForType(fields.type);
    return fields;
}

CommandLineFields parseCommandLine(const wchar_t* commandLine)
{
    CommandLineFields fields;
    if (commandLine == nullptr) {
        return fields;
    }
    std::wstring text = commandLine;
    // With the limit of 6, the five characters of "a=b" in quotes stay quoted, while longer texts
    // lose a quote at either end, even if only one is present.
    if (text.size() >= kQuotedCommandLineMinChars) {
        if (text.front() == L'"') {
            text.erase(0, 1);
        }
        if (!text.empty() && text.back() == L'"') {
            text.pop_back();
        }
    }

    std::vector<std::wstring> items;
    utility::ustring::split(items, text, L"|");
    utility::ustring::KeyValueMap pairs;
    utility::ustring::parseKeyValues(pairs, items, L"=");
    // Set by a pair with any key, so it can be true while the three fields below stay empty.
    fields.anyPair = !pairs.empty();
    utility::ustring::lookupValue(fields.name, pairs, L"name");
    utility::ustring::lookupValue(fields.package, pairs, L"package");
    utility::ustring::lookupValue(fields.apkUrl, pairs, L"apkurl");
    return fields;
}

}  // namespace engine
