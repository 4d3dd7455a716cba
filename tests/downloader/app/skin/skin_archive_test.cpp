// The packed skin, unpacked again by 7z at build time: every packed file arrives whole, every
// layout reads with the framework's markup parser and every language bundle with the utility
// XML reader, the way the windows and the engine read them.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ui/core/markup/xml_document.h"
#include "utility/strings/ustring.h"
#include "utility/xml/xml_tree.h"

namespace {

// Compares the unpacked skin folder with the manifest of packed names. Each test takes its list
// from packedFiles, and those that open files turn a name into a path with windowsPath and load it
// with readFile. The names then decide the check: PNG files by their signature, XML files under
// language/ as string bundles, and the other XML files as window layouts.
const std::wstring kUnpacked = VANTOR_SKIN_UNPACKED_W;
const std::wstring kManifest = VANTOR_SKIN_MANIFEST_W;

std::wstring windowsPath(const std::string& relative) {
    std::wstring path = kUnpacked + L"\\" + utility::ustring::utf8ToWide(relative);
    // Manifest names use forward slashes, so common/shadow_top.png becomes common\shadow_top.png
    // below the unpacked folder.
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}

bool readFile(const std::wstring& path, std::string& bytes) {
    // Binary mode keeps line ends as they are and does not stop at a 0x1A byte, which the PNG
    // signature itself contains.
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string> packedFiles() {
    std::string text;
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. With no manifest the list is empty.
    EXPECT_TRUE(readFile(kManifest, text)) << "manifest missing";
    std::vector<std::string> files;
    size_t start = 0;
    // A name counts only when a line feed ends it, and empty lines are skipped: "a\n\nb\n" gives a
    // and b, while a last line without its line feed is left out.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        if (end > start) files.push_back(text.substr(start, end - start));
    }
    return files;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string narrow(const std::wstring& text) {
    return utility::ustring::wideToMultiByte(text.c_str(), static_cast<int>(text.size()), CP_UTF8);
}

// rfind from position 0 can match only at the start, so multi_language.tsv is not taken for a
// bundle.
bool isBundle(const std::string& name) { return name.rfind("language/", 0) == 0; }

}  // namespace

TEST(SkinArchive, HoldsEveryLayoutImageAndTableTheWindowsLoad) {
    const std::vector<std::string> files = packedFiles();
    const std::set<std::string> packed(files.begin(), files.end());
    std::vector<std::string> expected = {
        "mainframe.xml", "mainframe_xp.xml", "common/xml_messagebox_noicon.xml", "common/xml_messageboxex.xml",
        "downloaderbox.xml", "downloaderErrorBox.xml", "xml_shadowframe.xml", "xml_to32player.xml",
        "multi_language.tsv", "icon.png", "close.png", "common/shadow_bottom.png", "common/shadow_top.png",
        "common/mainframe_shadow.png", "common/mainfram_noshadow.png", "common/msg_noice48.png"};
    for (const char* region : {"cn", "tw", "kr", "vn", "th", "ru", "pt", "fr", "jp", "es", "id", "ar", "fa", "en"}) {
        expected.push_back(std::string("language/downloader_") + region + ".xml");
    }
    for (int frame = 1; frame <= 12; ++frame) expected.push_back("loading/" + std::to_string(frame) + ".png");
    for (const char* state : {"normal", "hover", "pushed", "disable"}) {
        expected.push_back(std::string("common9/btn_sure_") + state + ".png");
        expected.push_back(std::string("common9/btn_cancel_") + state + ".png");
    }
    for (const std::string& name : expected) {
        EXPECT_EQ(1u, packed.count(name)) << name;
        if (endsWith(name, ".png")) {
            // Each expected image needs a twin under the same relative name, such as
            // enlarge200/loading/1.png for loading/1.png.
            EXPECT_EQ(1u, packed.count("enlarge200/" + name)) << "200 % " << name;
        }
    }
}

TEST(SkinArchive, EveryPackedFileComesBackWhole) {
    const std::vector<std::string> files = packedFiles();
    ASSERT_GT(files.size(), 100u);
    for (const std::string& name : files) {
        std::string bytes;
        ASSERT_TRUE(readFile(windowsPath(name), bytes)) << name << " is not in the archive";
        EXPECT_FALSE(bytes.empty()) << name;
        if (endsWith(name, ".png")) {
            // The length is given for both sides, so a file shorter than the eight signature bytes
            // fails the comparison as well.
            EXPECT_EQ(0, bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8)) << name << " is no PNG";
        }
    }
}

TEST(SkinArchive, LayoutsAreWellFormedForTheMarkupParser) {
    int layouts = 0;
    for (const std::string& name : packedFiles()) {
        // Bundles are XML too, but their root is StringBundle, so they would fail the Window check
        // below.
        if (!endsWith(name, ".xml") || isBundle(name)) continue;
        ++layouts;
        std::string bytes;
        ASSERT_TRUE(readFile(windowsPath(name), bytes)) << name;
        SkinUI::CXmlDocument document;
        const bool loaded = document.LoadFromMemory(reinterpret_cast<const BYTE*>(bytes.data()),
                                                    static_cast<DWORD>(bytes.size()));
        // The parser's message is fetched before the assertion so that a failure can name the
        // cause.
        wchar_t message[100] = {};
        document.ErrorMessage(message, 100);
        ASSERT_TRUE(loaded) << name << ": " << narrow(message);
        const SkinUI::CXmlElement root = document.Root();
        ASSERT_TRUE(root.IsValid()) << name;
        EXPECT_STREQ(L"Window", root.Name()) << name;
        EXPECT_TRUE(root.HasChildren()) << name;
    }
    // The eight layouts named in the first test. A new layout in the skin must raise this number.
    EXPECT_EQ(8, layouts);
}

TEST(SkinArchive, LanguageBundlesReadWithTheSameIdsInEveryLanguage) {
    std::set<std::wstring> reference;
    int bundles = 0;
    for (const std::string& name : packedFiles()) {
        if (!isBundle(name)) continue;
        ++bundles;
        std::string bytes;
        ASSERT_TRUE(readFile(windowsPath(name), bytes)) << name;
        utility::CXmlTree tree;
        ASSERT_TRUE(tree.loadFromString(utility::ustring::utf8ToWide(bytes))) << name;
        ASSERT_NE(nullptr, tree.getRoot()) << name;
        EXPECT_EQ(L"StringBundle", tree.getRoot()->getName()) << name;
        // A set holds a repeated id once, so a bundle that lists one id twice in place of another
        // comes out below 56.
        std::set<std::wstring> ids;
        for (int i = 0; i < tree.getRoot()->getChildCount(); ++i) {
            const utility::CXmlNode* string = tree.getRoot()->getChild(i);
            EXPECT_FALSE(string->getText().empty()) << name << " " << narrow(string->getAttribute(L"id"));
            ids.insert(string->getAttribute(L"id"));
        }
        // The maker's 51 ids and the installer's own 5 failure texts.
        EXPECT_EQ(56u, ids.size()) << name;
        // The first bundle in manifest order becomes the reference, and every later one must have
        // the same ids, with none missing and none added.
        if (reference.empty()) reference = ids;
        EXPECT_EQ(reference, ids) << name;
    }
    // One bundle for each of the 14 region codes in the first test; it also fails when no bundle
    // was read at all.
    EXPECT_EQ(14, bundles);
}
