#pragma once

#include <optional>
#include <string>

// What the installer learns from its own file name and command line. The
// file name ("<type>_<package>_<openid>_<gameid>_..." without folder and
// extension) selects the edition and names the user and the game; the
// command line may name one more game to install.
namespace engine {

struct OwnNameFields {
    // The pieces as split, before any test; empty when there were fewer than
    // four pieces (the start-up log shows them).
    std::wstring type;
    std::wstring rawPackage;
    std::wstring rawOpenId;
    std::wstring rawGameId;

    // The pieces that passed their tests; empty otherwise.
    std::wstring package;
    std::wstring openId;
    std::wstring gameId;
    // Set only for a known edition type; the default kind stays otherwise.
    std::optional<int> productKind;
};

// Splits the name at '_'. With fewer than four pieces nothing is taken. The
// open id is kept when it has more than two characters, all digits; the
// package when it has more than three characters; the game id (only read
// when there are more than four pieces) when it is all digits.
OwnNameFields parseOwnName(const std::wstring& name);

// The product kind for an edition type, compared whole after lower-casing
// ("vantor9" -> 3); nothing for an unknown type.
std::optional<int> productKindForType(const std::wstring& type);

struct CommandLineFields {
    bool anyPair = false;   // at least one key=value pair was given
    std::wstring name;
    std::wstring package;
    std::wstring apkUrl;
};

// "name=...|package=...|apkurl=..." (keys in any case, blanks around keys
// and values ignored). A text longer than five characters loses one leading
// and then one trailing double quote, each only when present. Null reads as
// an empty command line.
CommandLineFields parseCommandLine(const wchar_t* commandLine);

}  // namespace engine
