/*
 * Turns the service's JSON replies into edition values, package settings and game records. Each
 * public reader parses the text into its own document and then pulls members out through the
 * take... helpers, which write to their target only when the member has the expected type. Callers
 * therefore pass in values that are already filled, and a partial reply updates just the parts it
 * names. Nothing handed back points into the document, which ends with the reader.
 */
#include "downloader/engine/config/hx_downloader_model_json.h"

#include "utility/files/file_name_check.h"
#include "utility/strings/ustring.h"

#include <rapidjson/document.h>

#include <cstdint>

namespace engine {
namespace {

using rapidjson::Value;

// Parses the whole text (which need not end in NUL). A text that is not JSON
// leaves the document null, so it reads as "not an object". The iterative
// parser keeps a reply of deeply nested arrays off the thread's stack.
void parseReply(rapidjson::Document& document, const std::string& json)
{
    document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (document.HasParseError()) {
        document.SetNull();
    }
}

// Answers null for a missing member and also for a value that is not an object, on which
// rapidjson's FindMember() must not be called. Callers can thus pass a document that failed to
// parse. The pointer is good only while the document lives and is unchanged.
const Value* findMember(const Value& object, const char* name)
{
    if (!object.IsObject()) {
        return nullptr;
    }
    const auto member = object.FindMember(name);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

// The explicit length keeps a NUL inside the text from cutting it short, so "1" followed by a NUL
// does not compare equal to "1".
std::string bytesOf(const Value& text)
{
    return std::string(text.GetString(), text.GetStringLength());
}

// An empty string counts as present: it overwrites the old value and gives true. Only a missing
// member or another type leaves the target alone.
bool takeText(const Value& object, const char* name, std::wstring& out, UINT codePage)
{
    const Value* value = findMember(object, name);
    if (value == nullptr || !value->IsString()) {
        return false;
    }
    out = utility::ustring::multiByteToWide(value->GetString(), static_cast<int>(value->GetStringLength()), codePage);
    return true;
}

bool takeUtf8(const Value& object, const char* name, std::wstring& out)
{
    return takeText(object, name, out, CP_UTF8);
}

// A text that becomes part of a file name: one that fails the file-name check
// is refused like a missing member, so the value stays as it was.
bool takeFileNamePart(const Value& object, const char* name, std::wstring& out)
{
    std::wstring text;
    if (!takeUtf8(object, name, text)) {
        return false;
    }
    // Empty text skips the check and is accepted, so a reply can clear the value.
    if (!text.empty() && !utility::ufile::acceptFileNameComponent(text, utility::ustring::utf8ToWide(name).c_str())) {
        return false;
    }
    out = text;
    return true;
}

// Two members of the app list are read in the ANSI code page, as the service
// has always been read; they hold digits and "x" in practice.
bool takeAnsi(const Value& object, const char* name, std::wstring& out)
{
    return takeText(object, name, out, CP_ACP);
}

// Only a JSON integer that fits 64 bits is taken; the text "5", the number 5.0 and true are all
// refused.
bool takeInteger(const Value& object, const char* name, std::int64_t& out)
{
    const Value* value = findMember(object, name);
    if (value == nullptr || !value->IsInt64()) {
        return false;
    }
    out = value->GetInt64();
    return true;
}

// Any non-zero integer sets the flag: 2 gives true and 0 gives false, while a JSON true is no
// integer and leaves the flag as it was.
bool takeIntegerFlag(const Value& object, const char* name, bool& flag)
{
    std::int64_t value = 0;
    if (!takeInteger(object, name, value)) {
        return false;
    }
    flag = value != 0;
    return true;
}

// App-list flags are texts; only exactly "1" sets them.
void takeTextFlag(const Value& object, const char* name, bool& flag)
{
    const Value* value = findMember(object, name);
    if (value != nullptr && value->IsString()) {
        // A string always decides the flag: "0", "01" and the empty text clear it. A number 1 is
        // not a string and leaves the default.
        flag = bytesOf(*value) == "1";
    }
}

// Members are taken one by one, so an edition that brings only "url" keeps the previous version
// and spare address.
void readEdition(const Value& root, const char* member, EditionValues& values)
{
    const Value* edition = findMember(root, member);
    if (edition == nullptr || !edition->IsObject()) {
        return;
    }
    takeFileNamePart(*edition, "ver", values.ver);
    takeUtf8(*edition, "url", values.url);
    takeUtf8(*edition, "url_spare", values.urlSpare);
    takeUtf8(*edition, "vershow", values.verShow);
}

}  // namespace

const char* editionMemberForKind(int productKind)
{
    switch (productKind) {
    case 0: return "voz";
    case 1: return "voz4";
    case 2: return "voz64";
    case 4: return "voz5";
    case 5: return "voz5(64)";
    default: return "voz9";
    }
}

bool readEditionReply(const std::string& json, int productKind, EditionValues& held5, EditionValues& current)
{
    rapidjson::Document document;
    parseReply(document, json);
    if (!document.IsObject()) {
        return false;
    }
    // Read for every product kind, so that the held values stay up to date even when another
    // edition is the current one.
    readEdition(document, "voz5", held5);
    if (productKind == 4) {
        // The whole record is replaced here, so earlier values of `current` are dropped, whereas
        // the other branch merges into them.
        current = held5;
    } else {
        readEdition(document, editionMemberForKind(productKind), current);
    }
    return true;
}

RegionReplyResult readRegionOpenIdReply(const std::string& json, GameInfoList& games, PackageConfig& config,
                                        std::wstring& packageName)
{
    rapidjson::Document document;
    parseReply(document, json);
    if (!document.IsObject()) {
        return RegionReplyResult::kNotObject;
    }
    const Value* data = findMember(document, "data");
    if (data == nullptr) {
        return RegionReplyResult::kNoData;
    }
    if (!data->IsObject()) {
        return RegionReplyResult::kDataNotObject;
    }

    // These defaults stay in force for the members the reply does not bring.
    GameInfo game;
    game.gameName = L"app";
    game.fromAppStore = true;
    game.xapk = false;

    // An empty "packageName" still counts as a string: it clears both the engine's name and the
    // app to run, and the test at the end then adds no game.
    if (takeUtf8(*data, "packageName", game.packageName)) {
        packageName = game.packageName;
        config.runApp = game.packageName;
    }
    takeUtf8(*data, "installFileName", game.gameName);
    // A direct package address means the game does not come from the store; an empty one leaves
    // the store as its source.
    if (takeUtf8(*data, "installApkUrl", game.downloadUrl) && !game.downloadUrl.empty()) {
        game.fromAppStore = false;
    }
    takeUtf8(*data, "playerLoadingBgV", config.launchV);
    takeUtf8(*data, "playerLoadingBgH", config.launchH);
    takeUtf8(*data, "startupTitle", config.title);
    takeUtf8(*data, "desktopGameIco", config.shortcutUrl);
    takeUtf8(*data, "desktopGamePng", config.desktopGamePng);
    takeFileNamePart(*data, "desktopGameName", config.shortcutName);
    takeUtf8(*data, "installBg", config.installBg);
    takeUtf8(*data, "desktopWallpaper", config.wallpaper);
    takeUtf8(*data, "resolution", game.resolution);
    std::int64_t gameId = 0;
    if (takeInteger(*data, "gameid", gameId)) {
        game.gameId = std::to_wstring(gameId);
    }
    takeIntegerFlag(*data, "cleanmodel", config.cleanModel);
    bool blockAds = false;
    takeIntegerFlag(*data, "blockAds", blockAds);
    takeIntegerFlag(*data, "xapk", game.xapk);

    // A game with its own start-up pictures shows no ads.
    config.ad = !blockAds && config.launchH.empty() && config.launchV.empty();

    // The settings above are kept even when no game is added.
    if (!game.packageName.empty()) {
        games.push_back(game);
    }
    return RegionReplyResult::kRead;
}

void parseAppList(const std::string& json, GameInfoList& games)
{
    rapidjson::Document document;
    parseReply(document, json);
    // After a parse error the document is null, so the lookup finds nothing and the list stays
    // untouched.
    const Value* result = findMember(document, "result");
    if (result == nullptr || !result->IsArray()) {
        return;
    }
    for (const Value& element : result->GetArray()) {
        // A stray number or string among the games names nothing.
        if (!element.IsObject()) {
            continue;
        }
        // A fresh record for each element keeps values of the previous game from showing through
        // where a member is missing.
        GameInfo game;
        game.gameName = L"app";
        game.fromAppStore = false;
        game.xapk = false;
        takeUtf8(element, "app_download_url", game.downloadUrl);
        takeUtf8(element, "app_package_name", game.packageName);
        takeUtf8(element, "gamename", game.gameName);
        takeUtf8(element, "game_slt_url", game.pictureUrl);
        takeAnsi(element, "resolution", game.resolution);
        takeAnsi(element, "gameid", game.gameId);
        takeTextFlag(element, "xapk", game.xapk);
        takeTextFlag(element, "from_appstore", game.fromAppStore);
        // An element with only a "gamename", for example, cannot be fetched or identified and is
        // dropped.
        if (!game.downloadUrl.empty() || !game.gameId.empty() || !game.packageName.empty()) {
            games.push_back(game);
        }
    }
}

void parsePackageConfig(const std::string& json, PackageConfig& config)
{
    rapidjson::Document document;
    parseReply(document, json);
    if (!document.IsObject()) {
        return;
    }
    takeUtf8(document, "launch_h", config.launchH);
    // Member names are matched with case, and this one has a capital V, unlike "launch_h".
    takeUtf8(document, "launch_V", config.launchV);
    takeUtf8(document, "title", config.title);
    takeUtf8(document, "runapp", config.runApp);
    takeUtf8(document, "qqlink", config.qqLink);
    takeFileNamePart(document, "shortcutname", config.shortcutName);
    takeUtf8(document, "shortcuturl", config.shortcutUrl);
    takeUtf8(document, "heapsize", config.heapSize);
    takeIntegerFlag(document, "ad", config.ad);
    takeIntegerFlag(document, "cleanmodel", config.cleanModel);
    takeIntegerFlag(document, "runappstore", config.runAppStore);
    // Only a JSON boolean is taken, as 1 or 0; with a number or no member the earlier setting
    // remains.
    const Value* root = findMember(document, "root");
    if (root != nullptr && root->IsBool()) {
        config.root = root->GetBool() ? 1 : 0;
    }
}

}  // namespace engine
