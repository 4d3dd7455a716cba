#pragma once

#include "downloader/engine/model/hx_downloader_model_records.h"

#include <string>

// Readers of the configuration replies (UTF-8 JSON). A member is taken only
// when it has the expected JSON type; a member that is missing or of another
// type leaves the value it would fill as it was. Broken JSON reads as a reply
// that is not an object. The members that become part of file names ("ver",
// "desktopGameName", "shortcutname") count as missing, and are logged, when
// their whole text fails utility::ufile::checkFileNameComponent.
namespace engine {

// The edition configuration's member for a product kind ("voz9" for 3); kinds
// outside the table read as the default kind 3.
const char* editionMemberForKind(int productKind);

// Reads the "voz5" member into `held5` and the member of the product kind into
// `current` (for kind 4 `current` becomes a copy of `held5`). False, with
// nothing taken, when the root is not an object.
bool readEditionReply(const std::string& json, int productKind, EditionValues& held5,
                      EditionValues& current);

// Outcome of reading the region form of the per-openid configuration.
enum class RegionReplyResult {
    kRead,
    kNotObject,
    kNoData,
    kDataNotObject,
};

// The region form: {"data": {...}}. Fills `config` and a new game (named
// "app", from the app store) appended to `games` when it has a package name;
// the engine's package name follows "packageName" when it is a string. The ad
// flag is recomputed: off when "blockAds" is a non-zero integer or when
// either start-up picture is set.
RegionReplyResult readRegionOpenIdReply(const std::string& json, GameInfoList& games,
                                        PackageConfig& config, std::wstring& packageName);

// The other regions' form, its "result" array: one game per object element
// that names a download URL, game id or package. Anything else adds nothing.
void parseAppList(const std::string& json, GameInfoList& games);

// The other regions' form, the package settings at its root.
void parsePackageConfig(const std::string& json, PackageConfig& config);

}  // namespace engine
