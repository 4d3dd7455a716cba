/*
 * Checks how a .lnk file is turned into the path of its program. The resolver first judges the
 * file name and looks for the file, then asks the Windows Installer whether the shortcut is
 * advertised, and only if it isn't reads the path out of the file itself. A fake installer steers
 * that branch, and a small builder produces link files byte by byte, sound or broken in one place.
 * Targets start with a marker text, which shows whether a failed call left them alone. The last
 * test uses a link saved by the shell and the real installer.
 */
#include "utility/disk/shortcut_target.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/utility/support/com_apartment.h"
#include "tests/utility/support/log_capture.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/disk/desktop_shortcut.h"
#include "utility/strings/ustring.h"

namespace {

using utility::usystem::IInstallerShortcuts;
using utility::usystem::resolveShortcutFromFile;

// A plain Win32 code, not wrapped by HRESULT_FROM_WIN32. Its value is positive, so SUCCEEDED would
// accept it; the tests therefore compare the exact value.
constexpr HRESULT kNotFound = ERROR_INVALID_PARAMETER;
// Start value of each target that must survive a failure. An empty string would not do, because a
// path that is too long gives an empty target on purpose.
const std::wstring kUntouched = L"untouched";

// The Windows Installer as a test wants it: either no advertised shortcut, or
// one whose component is in the given state at the given path.
class FakeInstaller : public IInstallerShortcuts {
public:
    bool advertised = false;
    int installState = utility::usystem::kInstalledLocally;
    std::wstring componentPathText = L"C:\\Program Files\\Vantor\\Player.exe";

    UINT shortcutTarget(const std::wstring&, wchar_t* productCode, wchar_t* featureId,
                        wchar_t* componentCode) const override
    {
        ++targetCalls;
        // Without an advertised shortcut the three buffers are left unwritten, so the resolver
        // must go by the return code.
        if (!advertised) {
            return ERROR_FUNCTION_FAILED;
        }
        // The three buffers must each hold kInstallerIdChars characters. Product and component get
        // different identifiers so that a mix-up between them shows in the recorded questions.
        wcscpy_s(productCode, utility::usystem::kInstallerIdChars, L"{11111111-2222-3333-4444-555555555555}");
        wcscpy_s(featureId, utility::usystem::kInstallerIdChars, L"MainFeature");
        wcscpy_s(componentCode, utility::usystem::kInstallerIdChars, L"{66666666-7777-8888-9999-AAAAAAAAAAAA}");
        return ERROR_SUCCESS;
    }

    // Hands out the path whatever the install state is, so a resolver that ignored the state would
    // return a path where the tests expect none.
    int componentPath(const wchar_t* productCode, const wchar_t* componentCode, wchar_t* path,
                      DWORD* capacity) const override
    {
        askedProduct = productCode;
        askedComponent = componentCode;
        askedCapacity = *capacity;
        // With _TRUNCATE a path that is too long is cut to fit instead of setting off the
        // runtime's invalid-parameter handling.
        wcsncpy_s(path, *capacity, componentPathText.c_str(), _TRUNCATE);
        return installState;
    }

    // The interface methods are const, so what they record for the tests has to be mutable.
    mutable int targetCalls = 0;
    mutable std::wstring askedProduct;
    mutable std::wstring askedComponent;
    mutable DWORD askedCapacity = 0;
};

// Writes the value with its lowest byte first, as the link format wants it: 0x1234 becomes 34 12
// 00 00. The string must already reach to offset + 3, since nothing is appended.
void putU32(std::string& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::string u32(std::uint32_t value)
{
    std::string bytes(4, '\0');
    putU32(bytes, 0, value);
    return bytes;
}

// A shell-link file in the published binary layout, built field by field so
// that each broken variant differs from a sound one in one place.
struct LinkLayout {
    std::uint32_t headerSize = 76;
    std::string idList;               // written with its 16-bit size when hasIdList
    bool hasIdList = false;
    bool hasLinkInfo = true;
    std::uint32_t linkInfoFlags = 1;  // VolumeIDAndLocalBasePath
    std::string localPath = "C:\\Vantor\\Player.exe";
    // When false, both the terminator of the path and the empty suffix after it are left out, so
    // the file ends with the last character of the path.
    bool terminated = true;
    std::int64_t pathOffsetShift = 0; // added to the real LocalBasePathOffset
    std::size_t cutAt = std::string::npos;
};

// Puts the parts in file order: header, optional ID list, LinkInfo. Offsets inside LinkInfo count
// from its own start, not from the start of the file, which is why the ID list doesn't shift them.
std::string buildLink(const LinkLayout& layout)
{
    // Only the size and the flags at offset 20 are filled in; the rest of the header stays zero.
    std::string bytes(76, '\0');
    putU32(bytes, 0, layout.headerSize);
    putU32(bytes, 20, (layout.hasIdList ? 0x1u : 0u) | (layout.hasLinkInfo ? 0x2u : 0u));
    if (layout.hasIdList) {
        // Size of the list without these two bytes, low byte first.
        bytes += static_cast<char>(layout.idList.size() & 0xFF);
        bytes += static_cast<char>(layout.idList.size() >> 8);
        bytes += layout.idList;
    }
    // VolumeID: size, drive type (fixed), serial, label offset, empty label.
    const std::string volumeId = u32(17) + u32(3) + u32(0x1234) + u32(16) + std::string(1, '\0');
    // Seven fields of 4 bytes: total size, header size, flags, and the offsets of volume, local
    // path, network part and suffix.
    const std::uint32_t linkInfoHeaderSize = 28;
    // The volume block takes 17 bytes, so the path starts at 28 + 17 = 45. With the default path
    // of 20 characters and its terminator, the suffix is at 66 and the whole LinkInfo is 67 bytes
    // long.
    const std::uint32_t pathOffset = linkInfoHeaderSize + static_cast<std::uint32_t>(volumeId.size());
    std::string path = layout.localPath;
    if (layout.terminated) {
        path += '\0';
    }
    const std::string suffix(1, '\0');
    // The suffix byte is counted even when it is not written, so an unterminated link claims more
    // bytes than the file has.
    const auto linkInfoSize = static_cast<std::uint32_t>(pathOffset + path.size() + suffix.size());
    std::string linkInfo = u32(linkInfoSize) + u32(linkInfoHeaderSize) + u32(layout.linkInfoFlags)
                           + u32(linkInfoHeaderSize)
                           + u32(static_cast<std::uint32_t>(pathOffset + layout.pathOffsetShift)) + u32(0)
                           + u32(static_cast<std::uint32_t>(pathOffset + path.size()));
    linkInfo += volumeId + path;
    if (layout.terminated) {
        linkInfo += suffix;
    }
    // The block is appended even when hasLinkInfo is false. Only the header flag then says that
    // there is none, so the reader has to obey the flag and not the bytes that follow.
    bytes += linkInfo;
    if (layout.cutAt != std::string::npos) {
        bytes.resize(layout.cutAt);
    }
    return bytes;
}

class ShortcutTargetTest : public testing::Test {
protected:
    // Each call writes over the same file in the scratch folder, so a test can go through many
    // variants without cleaning up.
    HRESULT resolveBytes(const std::string& bytes, std::wstring& target, const FakeInstaller& installer)
    {
        const std::wstring path = scratch_.pathOf(L"Vantor.lnk");
        if (!testsupport::writeFileBytes(path, bytes)) {
            // An ASSERT macro would not compile here, because it returns without a value from a
            // function that returns HRESULT.
            ADD_FAILURE() << "cannot write the link";
        }
        return resolveShortcutFromFile(path, target, installer);
    }

    testsupport::ScratchFolder scratch_;
};

TEST_F(ShortcutTargetTest, RejectsPathsThatAreNotShortcutFilesWithoutAskingTheInstaller)
{
    struct Row {
        std::wstring path;
        HRESULT expected;
    };
    // The extension is compared without regard to case: Game.LNK and Game.Lnk get past the name
    // check and fail only because the file is missing.
    const Row rows[] = {
        {L"", E_FAIL},
        {L".lnk", E_FAIL},              // fewer than 5 characters
        {L"C:\\game.exe", E_FAIL},
        {L"C:\\links\\game", E_FAIL},
        {L"C:\\game.lnk.txt", E_FAIL},
        {L"C:\\game.ln", E_FAIL},
        {L"a.lnk", kNotFound},          // 5 characters: looked for, and missing
        {L"C:\\missing\\Game.LNK", kNotFound},
        {L"C:\\missing\\Game.Lnk", kNotFound},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.path.begin(), row.path.end()));
        const FakeInstaller installer;
        std::wstring target = kUntouched;
        EXPECT_EQ(row.expected, resolveShortcutFromFile(row.path, target, installer));
        EXPECT_EQ(kUntouched, target);
        // This holds for the well-named rows too, so the file is looked for before the installer
        // is asked.
        EXPECT_EQ(0, installer.targetCalls);
    }
}

TEST_F(ShortcutTargetTest, AdvertisedShortcutResolvesThroughItsInstalledComponent)
{
    struct Row {
        int installState;
        HRESULT expected;
        std::wstring expectedTarget;
    };
    // Differs from the path inside the default link, C:\Vantor\Player.exe, so the target tells
    // which source was used.
    const std::wstring installed = L"C:\\Program Files\\Vantor\\Player.exe";
    const Row rows[] = {
        {utility::usystem::kInstalledLocally, S_OK, installed},
        {2, kNotFound, kUntouched},   // absent
        {1, kNotFound, kUntouched},   // advertised only
        {-1, kNotFound, kUntouched},  // unknown
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.installState);
        FakeInstaller installer;
        installer.advertised = true;
        installer.installState = row.installState;
        installer.componentPathText = installed;
        std::wstring target = kUntouched;
        // The file's own path must not be used for an advertised shortcut.
        EXPECT_EQ(row.expected, resolveBytes(buildLink(LinkLayout()), target, installer));
        EXPECT_EQ(row.expectedTarget, target);
        EXPECT_EQ(L"{11111111-2222-3333-4444-555555555555}", installer.askedProduct);
        EXPECT_EQ(L"{66666666-7777-8888-9999-AAAAAAAAAAAA}", installer.askedComponent);
        EXPECT_EQ(utility::usystem::kComponentPathChars, installer.askedCapacity);
    }
}

TEST_F(ShortcutTargetTest, ReadsTheLocalPathOfAPlainShortcut)
{
    LinkLayout withIdList;
    withIdList.hasIdList = true;
    // More than 255 bytes, so both bytes of the size field matter: 300 is written as 2C 01. A
    // reader that used only the low byte would look for LinkInfo in the middle of the list.
    withIdList.idList = std::string(300, '\x5A');
    LinkLayout ansi;
    // A byte above 127, which has to be converted from the ANSI code page and not just widened.
    // The expected text comes from ansiToWide, so no character is fixed here.
    ansi.localPath = "C:\\Spiele\\Caf\xE9\\Player.exe";
    LinkLayout longest;
    longest.localPath = "C:\\" + std::string(512, 'a');  // 515 characters and the terminator: 516 bytes

    struct Row {
        const char* label;
        LinkLayout layout;
    };
    const Row rows[] = {
        {"plain", LinkLayout()},
        {"after a target ID list", withIdList},
        {"ANSI characters", ansi},
        {"longest path that fits", longest},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::wstring target = kUntouched;
        EXPECT_EQ(S_OK, resolveBytes(buildLink(row.layout), target, FakeInstaller()));
        EXPECT_EQ(utility::ustring::ansiToWide(row.layout.localPath), target);
    }
}

TEST_F(ShortcutTargetTest, PathTooLongForTheBufferIsLoggedAndEmpty)
{
    LinkLayout tooLong;
    tooLong.localPath = "C:\\" + std::string(513, 'a');  // needs 517 bytes
    // Has to exist before the call, since it collects what is logged while it is alive.
    testsupport::LogCapture log;
    std::wstring target = kUntouched;
    // Unlike a broken file, this still reports success, so a caller has to check for an empty
    // target as well.
    EXPECT_EQ(S_OK, resolveBytes(buildLink(tooLong), target, FakeInstaller()));
    EXPECT_EQ(L"", target);
    EXPECT_EQ(std::vector<std::wstring>{L"resolveShortcutFromFile buffer is too small"}, log.texts());
}

TEST_F(ShortcutTargetTest, BrokenShortcutFilesAreNotFound)
{
    const std::string sound = buildLink(LinkLayout());
    LinkLayout badHeader;
    badHeader.headerSize = 75;
    LinkLayout idListPastEnd;
    idListPastEnd.hasIdList = true;
    idListPastEnd.idList = std::string(40, 'x');
    // The size field of the list comes right after the 76-byte header, at offsets 76 and 77. With
    // both bytes at FF it reads 65535, while the list has 40 bytes.
    std::string idListTooLong = buildLink(idListPastEnd);
    idListTooLong[76] = '\xFF';  // claims 0xFF28 bytes
    idListTooLong[77] = '\xFF';
    LinkLayout noLinkInfo;
    noLinkInfo.hasLinkInfo = false;
    LinkLayout networkOnly;
    networkOnly.linkInfoFlags = 2;  // CommonNetworkRelativeLinkAndPathSuffix
    LinkLayout offsetPastInfo;
    // The offset becomes 45 + 4096 = 4141, far beyond the 67 bytes of the block.
    offsetPastInfo.pathOffsetShift = 4096;
    LinkLayout offsetIntoHeader;
    // The offset becomes 45 - 40 = 5, which lies inside the 28-byte header, where no path can
    // start.
    offsetIntoHeader.pathOffsetShift = -40;
    LinkLayout unterminated;
    unterminated.terminated = false;

    struct Row {
        const char* label;
        std::string bytes;
    };
    // The cuts are counted from the start of the file: 76 leaves a whole header that announces a
    // LinkInfo with no bytes behind it, and 76 + 12 leaves the first three of its seven fields.
    const Row rows[] = {
        {"empty file", ""},
        {"header size not 76", buildLink(badHeader)},
        {"cut inside the header", sound.substr(0, 40)},
        {"cut after the header", sound.substr(0, 76)},
        {"ID list longer than the file", idListTooLong},
        {"no LinkInfo", buildLink(noLinkInfo)},
        {"LinkInfo without local path", buildLink(networkOnly)},
        {"path offset past the LinkInfo", buildLink(offsetPastInfo)},
        {"path offset inside the LinkInfo header", buildLink(offsetIntoHeader)},
        {"cut inside the LinkInfo header", sound.substr(0, 76 + 12)},
        {"path without terminator at the end of the file", buildLink(unterminated)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::wstring target = kUntouched;
        EXPECT_EQ(kNotFound, resolveBytes(row.bytes, target, FakeInstaller()));
        EXPECT_EQ(kUntouched, target);
    }
}

// A link written by the shell's own object, read back with the real Windows
// Installer (which finds it is not advertised) and the file reader.
TEST_F(ShortcutTargetTest, ResolvesALinkTheShellWrote)
{
    // Declared first so that COM stays initialised until the shell objects used below are done.
    const testsupport::ComApartment com;
    ASSERT_TRUE(com.initialized());
    const std::wstring program = scratch_.pathOf(L"Player.exe");
    ASSERT_TRUE(testsupport::writeFileBytes(program, "MZ"));
    // Where the file system ignores case, the second name is the same file, so the second round
    // also saves over an existing link.
    for (const wchar_t* name : {L"Vantor.lnk", L"VANTOR.LNK"}) {
        const std::wstring link = scratch_.pathOf(name);
        const helper::disk::ShellLinkFields fields = {program, L"-start", scratch_.path(), program};
        ASSERT_EQ(helper::disk::ShellLinkResult::kSaved, helper::disk::writeShellLink(link, fields));
        std::wstring target;
        EXPECT_EQ(S_OK, resolveShortcutFromFile(link, target));
        EXPECT_EQ(program, target);
    }
}

}  // namespace
