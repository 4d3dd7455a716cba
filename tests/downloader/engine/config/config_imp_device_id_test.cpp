/*
 * Checks how ConfigImp finds, makes and stores the device id. The old id comes from the registry
 * value "pcid", then from a data file read under a named lock, then from fresh sources, and
 * reading it stores nothing. The new id comes from a copy cached in the object, then from the
 * encrypted record "pcidex", and otherwise from the old id, which is then written back as a
 * record. The fixture points all these places at scratch ones, so a test first prepares the
 * registry, the file and the settings and then builds its ConfigImp. A last test runs on the real
 * places, under a guard that restores them.
 */
#include "downloader/engine/config/config_imp.h"

#include "tests/utility/support/log_capture.h"
#include "tests/utility/support/scratch_folder.h"
#include "tests/utility/support/scratch_reg_key.h"
#include "utility/crypto/aes_utils.h"
#include "utility/strings/base64.h"
#include "utility/scoped_resource.h"
#include "utility/files/ufile.h"
#include "utility/strings/ustring.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cwctype>
#include <optional>
#include <string>
#include <thread>

namespace {

using testsupport::LogCapture;
using testsupport::ScratchFolder;
using testsupport::ScratchRegKey;

// Characters 6, 12 and 20, counted from zero, are d, b and 0, which is where the "db0" at the end
// of its record comes from.
constexpr char kId[] = "d41d8cd98f00b204e9800998ecf8427e";
// The encrypted record of kId (kId + "db0"), made with the openssl tool.
constexpr char kIdRecord[] = "SvTj62bwsp8qEeZO2ClG9MZBf9iIntTsdhmd247aAMxnd/J6EBcuD3Vo6i7gbemD";
constexpr char kAdaptersId[] = "2-5e0e830ce20138a571458f1167ccc278";
constexpr wchar_t kGuid[] = L"6B29FC40_CA47_1067_B31D_00DD010662DA";

// A missing key, a missing value, a value that isn't a string and one too long for the buffer all
// come back as nullopt. An empty string that is stored comes back as an empty string.
std::optional<std::string> readValue(const std::string& keyPath, const char* name)
{
    char buffer[1024] = {};
    DWORD size = sizeof(buffer);
    if (::RegGetValueA(HKEY_CURRENT_USER, keyPath.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::string(buffer);
}

void writeValue(const std::string& keyPath, const char* name, const std::string& value)
{
    // The call creates the key when it is absent, so tests needn't make it first. The size counts
    // the terminator, as REG_SZ data should. A failed ASSERT here leaves only this helper, and the
    // calling test runs on.
    ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, keyPath.c_str(), name, REG_SZ, value.c_str(),
                                static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
}

bool keyExists(const std::string& keyPath)
{
    utility::ScopedRegKey key;
    // Opening, unlike creating, leaves no key behind, so the check can't cause what it looks for.
    return ::RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

// The plain record behind a stored "pcidex", or nullopt when it does not
// decode; checked with the utility library's own pieces.
std::optional<std::string> decryptRecord(const std::string& base64)
{
    const std::string cipher = utility::usystem::base64Decode(base64);
    std::string plain;
    if (utility::AESUtils::aes_decrypt(cipher.data(), cipher.size(), plain) != 0)
        return std::nullopt;
    return plain;
}

// Lets a test store a record that decrypts well but holds the wrong content, so that the checks
// behind the decryption are reached.
std::string encryptRecord(const std::string& plain)
{
    std::string cipher;
    utility::AESUtils::aes_encrypt(plain.data(), plain.size(), cipher);
    return utility::usystem::base64Encode(cipher.data(), cipher.size());
}

// A stored record is the id followed by copies of its characters 6, 12 and 20. For
// "0123456789abcdef0123456789ABCDEF" these are 6, c and 4, so "6c4" is appended. The id must have
// at least 21 characters.
std::string withChecks(const std::string& id)
{
    return id + id[6] + id[12] + id[20];
}

// Gives the UTF-16 bytes as they lie in memory, with no byte-order mark and no terminator: 32
// characters become 64 bytes.
std::string wideBytes(const std::wstring& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// Every test gets its own registry key, data file and lock name, since ctest
// runs the tests as parallel processes and the product's places are shared;
// the fresh-id sources are fakes that count their calls.
class DeviceIdTest : public ::testing::Test {
protected:
    DeviceIdTest()
    {
        // The counter separates the tests within one process and the process id separates the
        // parallel processes; the lock name needs both, since named mutexes are visible to other
        // processes.
        static std::atomic<unsigned> counter{0};
        settings.registryKey = scratchKey.path();
        settings.dataFile = scratchFolder.pathOf(L"fennick_tarvel.data");
        settings.lockName = L"VantorTest-device-id-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(counter++);
        settings.lockWaitMs = 2000;
        // Both fakes capture the fixture and read its fields when they are called, so a test can
        // change adaptersId or guid at any time before the id is asked for.
        settings.adaptersId = [this] {
            ++adapterCalls;
            return adaptersId;
        };
        settings.newGuid = [this] {
            ++guidCalls;
            return guid;
        };
    }

    void writeDataFile(const std::string& bytes)
    {
        ASSERT_TRUE(testsupport::writeFileBytes(settings.dataFile, bytes));
    }

    ScratchRegKey scratchKey;
    ScratchFolder scratchFolder;
    DeviceIdSettings settings;
    std::string adaptersId = kAdaptersId;
    std::wstring guid = kGuid;
    int adapterCalls = 0;
    int guidCalls = 0;
};

// An id is valid from 30 characters on, with blanks left out of the count. Blanks don't make an id
// invalid in themselves: 15 digits, 3 blanks and 15 digits are 33 characters, of which 30 count.
TEST(DeviceIdValidityTest, CountsCharactersWithoutBlanks)
{
    struct Row {
        std::string id;
        bool valid;
    };
    const Row rows[] = {
        {"", false},
        {std::string(29, 'a'), false},
        {std::string(30, 'a'), true},
        {std::string(29, 'a') + " ", false},
        {" " + std::string(30, 'a'), true},
        {std::string(15, '1') + "   " + std::string(15, '2'), true},
        {std::string(40, ' '), false},
        {"6B29FC40_CA47_1067_B31D_00DD010662DA", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ConfigImp::isValidPCID(row.id), row.valid) << '"' << row.id << '"';
}

TEST_F(DeviceIdTest, RegistryIdIsReturnedAsReadBlanksIncluded)
{
    // Two blanks and 30 digits: just enough to be valid. The data file holds another valid id, so
    // the result also shows that the registry is asked first.
    const std::string stored = "0123456789 0123456789 0123456789";
    writeValue(scratchKey.path(), "pcid", stored);
    writeDataFile(wideBytes(L"ffffffffffffffffffffffffffffffff"));
    ConfigImp config(settings);
    EXPECT_EQ(config.getPCIDOld(), stored);
    EXPECT_EQ(adapterCalls, 0);
}

TEST_F(DeviceIdTest, InvalidRegistryIdFallsThroughToTheDataFile)
{
    // 30 characters of which one is a blank: 29 count.
    writeValue(scratchKey.path(), "pcid", std::string(15, 'a') + " " + std::string(14, 'b'));
    writeDataFile(wideBytes(L"ffffffffffffffffffffffffffffff01"));
    ConfigImp config(settings);
    EXPECT_EQ(config.getPCIDOld(), "ffffffffffffffffffffffffffffff01");
    EXPECT_EQ(adapterCalls, 0);
}

TEST_F(DeviceIdTest, DataFileIsReadAsUtf16UpTo128Bytes)
{
    // The limit of 128 bytes is 64 UTF-16 characters, so the 80 characters of longId are cut to
    // their first 64.
    const std::wstring id = L"0123456789abcdef0123456789abcdef";
    struct Row {
        const char* what;
        std::string bytes;
        std::string expected;  // empty: the file is ignored
    };
    const std::wstring bomId = L"\xFEFF" + id;
    const std::wstring longId = id + id + L"ABCDEFGHIJKLMNOP";  // 80 characters
    // The short rows separate bytes from characters. 15 characters make 30 bytes but count as 15;
    // 20 blanks and 12 digits leave 12 that count; and 40 narrow bytes read as UTF-16 are just 20
    // characters.
    const Row rows[] = {
        {"plain id", wideBytes(id), utility::ustring::wideToAnsi(id)},
        {"byte-order mark stays", wideBytes(bomId), utility::ustring::wideToAnsi(bomId)},
        {"only the first 64 characters", wideBytes(longId), utility::ustring::wideToAnsi(longId.substr(0, 64))},
        {"odd last byte dropped", wideBytes(id) + "x", utility::ustring::wideToAnsi(id)},
        {"30 bytes are too few", wideBytes(id.substr(0, 15)), ""},
        {"blanks do not count", wideBytes(std::wstring(20, L' ') + id.substr(0, 12)), ""},
        {"narrow text is not an id", std::string(40, 'a'), ""},
    };
    for (const Row& row : rows) {
        writeDataFile(row.bytes);
        // The counter belongs to the fixture and would otherwise add up over the rows. Nothing
        // else carries over, as each row rewrites the file and builds its own object.
        adapterCalls = 0;
        ConfigImp config(settings);
        const std::string result = config.getPCIDOld();
        if (row.expected.empty()) {
            EXPECT_EQ(result, kAdaptersId) << row.what;
            EXPECT_EQ(adapterCalls, 1) << row.what;
        } else {
            EXPECT_EQ(result, row.expected) << row.what;
            EXPECT_EQ(adapterCalls, 0) << row.what;
        }
    }
}

TEST_F(DeviceIdTest, FreshIdComesFromAdaptersThenGuidThenRandomDigits)
{
    struct Row {
        const char* what;
        std::string adapters;
        std::wstring guid;
        std::string expected;  // "digits": 32 random decimal digits
        int guidCalls;
    };
    // The GUID is asked for only when the adapters id is empty. A short but non-empty one, such as
    // "0123", goes straight to random digits, hence its expected count of 0 GUID calls.
    const Row rows[] = {
        {"adapters", kAdaptersId, kGuid, kAdaptersId, 0},
        {"no adapter: GUID", "", kGuid, utility::ustring::wideToAnsi(kGuid), 1},
        {"no GUID either", "", L"", "digits", 1},
        {"short GUID", "", L"6B29FC40", "digits", 1},
        // An adapters id that is not valid is replaced, not followed by a GUID.
        {"short adapters id", "0123", kGuid, "digits", 0},
    };
    for (const Row& row : rows) {
        adaptersId = row.adapters;
        guid = row.guid;
        guidCalls = 0;
        ConfigImp config(settings);
        const std::string id = config.getPCIDOld();
        EXPECT_EQ(guidCalls, row.guidCalls) << row.what;
        // Random digits can't be compared with a fixed text, so this marker row checks only their
        // length and range; 32 digits also pass the validity limit of 30.
        if (std::string(row.expected) == "digits") {
            ASSERT_EQ(id.size(), 32u) << row.what;
            for (char c : id)
                EXPECT_TRUE(c >= '0' && c <= '9') << row.what;
        } else {
            EXPECT_EQ(id, row.expected) << row.what;
        }
    }
    // Nothing of it is stored.
    EXPECT_FALSE(keyExists(scratchKey.path()));
}

TEST_F(DeviceIdTest, DataFileWaitsForTheLockHolder)
{
    writeDataFile(wideBytes(L"0123456789abcdef0123456789abcdef"));
    // This same thread owns the mutex and later reads the id. Windows lets an owner wait on its
    // own mutex without blocking, so what must hold the reader back is that the name exists, not
    // who owns it.
    utility::ScopedHandle held(::CreateMutexW(nullptr, TRUE, settings.lockName.c_str()));
    ASSERT_TRUE(held.valid());
    std::thread release([&held] {
        ::Sleep(300);
        // Closing the last handle destroys the mutex and frees its name, even from a thread that
        // doesn't own it. The pause of 300 ms is well within the fixture's wait of 2000 ms. The
        // main thread leaves the handle alone until the join.
        held.reset();
    });
    ConfigImp config(settings);
    const std::string id = config.getPCIDOld();
    release.join();
    EXPECT_EQ(id, "0123456789abcdef0123456789abcdef");
    // The lock is given back: the name is free again.
    utility::ScopedHandle again(::CreateMutexW(nullptr, TRUE, settings.lockName.c_str()));
    // CreateMutexW also returns a valid handle when the name is already taken, so only the error
    // code tells the two cases apart. It has to be read before another call can change it.
    const DWORD error = ::GetLastError();
    EXPECT_TRUE(again.valid());
    EXPECT_NE(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

TEST_F(DeviceIdTest, DataFileIsSkippedWhenTheLockIsNeverFree)
{
    writeDataFile(wideBytes(L"0123456789abcdef0123456789abcdef"));
    // A short wait keeps the test quick, since the lock is held to the end and the whole wait has
    // to run out.
    settings.lockWaitMs = 200;
    utility::ScopedHandle held(::CreateMutexW(nullptr, TRUE, settings.lockName.c_str()));
    ASSERT_TRUE(held.valid());
    LogCapture log;
    ConfigImp config(settings);
    EXPECT_EQ(config.getPCIDOld(), kAdaptersId);
    bool logged = false;
    // The file holds a valid id, so the fallback to the adapters id would be hard to explain
    // without this message; the search accepts it anywhere among the logged lines.
    for (const auto& line : log.lines())
        logged = logged || line.text.find(L"shared data lock") != std::wstring::npos;
    EXPECT_TRUE(logged);
}

TEST_F(DeviceIdTest, StoredRecordIsUsedAndLeftAlone)
{
    writeValue(scratchKey.path(), "pcidex", kIdRecord);
    // A different valid old id: had the record been ignored, the result would be the sevens and
    // the record would have been rewritten from them.
    writeValue(scratchKey.path(), "pcid", std::string(32, '7'));
    ConfigImp config(settings);
    EXPECT_EQ(config.getPCIDNew(), utility::ustring::ansiToWide(kId));
    EXPECT_EQ(readValue(scratchKey.path(), "pcidex"), std::string(kIdRecord));
    EXPECT_EQ(adapterCalls, 0);
}

TEST_F(DeviceIdTest, BrokenRecordIsReplacedFromTheOldIdOnTheSameCall)
{
    const std::string oldId = "0123456789abcdef0123456789ABCDEF";
    const std::string goodCipher = utility::usystem::base64Decode(kIdRecord);
    struct Row {
        const char* what;
        std::string stored;
    };
    // The good cipher is 48 bytes, three blocks of 16, so 20 bytes end inside a block and 32 bytes
    // are whole blocks with the last one missing. The 30-character record has check characters
    // that match, since 6, 12 and 20 all lie within its 27 id characters, and so fails only
    // because the id is too short.
    const Row rows[] = {
        {"check characters differ", encryptRecord(std::string(kId) + "dbX")},
        {"30-character record", encryptRecord(std::string(kId).substr(0, 27) + "d" + "b0")},
        {"not base64", "!!!!!!!!"},
        {"not whole blocks", utility::usystem::base64Encode(goodCipher.data(), 20)},
        {"last block cut off", utility::usystem::base64Encode(goodCipher.data(), 32)},
        {"corrupt last block", [&] {
             std::string cipher = goodCipher;
             // Byte 40 lies in the third block, bytes 32 to 47, so the length stays right and only
             // the content is damaged.
             cipher[40] = static_cast<char>(cipher[40] ^ 0x44);
             return utility::usystem::base64Encode(cipher.data(), cipher.size());
         }()},
        {"plain text", std::string(kId) + "db0"},
    };
    writeValue(scratchKey.path(), "pcid", oldId);
    for (const Row& row : rows) {
        writeValue(scratchKey.path(), "pcidex", row.stored);
        // Each row needs a new object, because the id found in the row before would be returned
        // from the cache and the broken record never read.
        ConfigImp config(settings);
        EXPECT_EQ(config.getPCIDNew(), utility::ustring::ansiToWide(oldId)) << row.what;
        const auto stored = readValue(scratchKey.path(), "pcidex");
        ASSERT_TRUE(stored.has_value()) << row.what;
        EXPECT_EQ(decryptRecord(*stored), withChecks(oldId)) << row.what;
    }
}

TEST_F(DeviceIdTest, NothingStoredMakesAGuidIdAndStoresIt)
{
    // With no adapters id the GUID is the next source. Its characters 6, 12 and 20 are 4, 7 and 3,
    // so the stored record ends in "473".
    adaptersId.clear();
    LogCapture log;
    ConfigImp config(settings);
    const std::wstring id = config.getPCIDNew();
    EXPECT_EQ(id, kGuid);

    const auto stored = readValue(scratchKey.path(), "pcidex");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(decryptRecord(*stored), withChecks(utility::ustring::wideToAnsi(kGuid)));

    bool logged = false;
    for (const auto& line : log.lines()) {
        // Error 2 is the Windows code for "file not found", here the missing record. The text is
        // compared whole, down to its double blank.
        if (line.text == L"read pcmac from  user reg error 2") {
            logged = true;
            EXPECT_NE(line.function.find("ConfigImp::getPCIDNew"), std::string::npos);
        }
    }
    EXPECT_TRUE(logged);

    // A fresh object reads the stored record back without making another id.
    guidCalls = 0;
    ConfigImp next(settings);
    EXPECT_EQ(next.getPCIDNew(), kGuid);
    EXPECT_EQ(guidCalls, 0);
}

TEST_F(DeviceIdTest, SecondCallReturnsTheCachedIdWhateverTheRegistrySays)
{
    writeValue(scratchKey.path(), "pcidex", kIdRecord);
    ConfigImp config(settings);
    ASSERT_EQ(config.getPCIDNew(), utility::ustring::ansiToWide(kId));
    // This second record is valid too, its check characters being "555", so only the cache can
    // explain why the first id is still returned.
    writeValue(scratchKey.path(), "pcidex", encryptRecord(std::string(32, '5') + "555"));
    EXPECT_EQ(config.getPCIDNew(), utility::ustring::ansiToWide(kId));
    ::RegDeleteTreeA(HKEY_CURRENT_USER, scratchKey.path().c_str());
    EXPECT_EQ(config.getPCIDNew(), utility::ustring::ansiToWide(kId));
}

// The one test on the product's own places (the registry key and the file in
// the roaming application-data folder); it puts back what it found.
class ProductPlacesGuard {
public:
    static constexpr char kParent[] = "Software\\kq";
    static constexpr char kKey[] = "Software\\kq\\hxplayer";

    ProductPlacesGuard()
    {
        // What exists is noted before anything is removed. The values and the file are then
        // deleted, so that the test starts as on a machine without an id.
        parentExisted_ = keyExists(kParent);
        keyExisted_ = keyExists(kKey);
        pcid_ = readValue(kKey, "pcid");
        pcidex_ = readValue(kKey, "pcidex");
        dataFile_ = utility::ufile::getAppDataDirWithSlash() + L"fennick_tarvel.data";
        fileBytes_ = testsupport::readFileBytes(dataFile_);
        // The bytes alone can't tell an empty file from a missing one, and the destructor must
        // recreate the first and delete the second.
        fileExisted_ = ::GetFileAttributesW(dataFile_.c_str()) != INVALID_FILE_ATTRIBUTES;
        ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kKey, "pcid");
        ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kKey, "pcidex");
        ::DeleteFileW(dataFile_.c_str());
    }
    ~ProductPlacesGuard()
    {
        // The values go back first, then the keys that weren't there before are removed, the inner
        // before the outer: RegDeleteKey refuses a key that still has subkeys.
        restore("pcid", pcid_);
        restore("pcidex", pcidex_);
        if (!keyExisted_)
            ::RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
        if (!parentExisted_)
            ::RegDeleteKeyA(HKEY_CURRENT_USER, kParent);
        if (fileExisted_)
            testsupport::writeFileBytes(dataFile_, fileBytes_);
        else
            ::DeleteFileW(dataFile_.c_str());
    }
    // A copy would run the restoring a second time when it is destroyed.
    ProductPlacesGuard(const ProductPlacesGuard&) = delete;
    ProductPlacesGuard& operator=(const ProductPlacesGuard&) = delete;

    const std::wstring& dataFile() const { return dataFile_; }

private:
    // An absent value was saved as nullopt and is deleted again, so whatever the test stored under
    // that name doesn't stay behind.
    static void restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::RegSetKeyValueA(HKEY_CURRENT_USER, kKey, name, REG_SZ, value->c_str(),
                              static_cast<DWORD>(value->size() + 1));
        else
            ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kKey, name);
    }

    bool parentExisted_ = false;
    bool keyExisted_ = false;
    std::optional<std::string> pcid_;
    std::optional<std::string> pcidex_;
    std::wstring dataFile_;
    std::string fileBytes_;
    bool fileExisted_ = false;
};

TEST(DeviceIdProductPlacesTest, SharedFileIdIsStoredUnderTheProductKey)
{
    // Built first and so destroyed last: the old state comes back even when an ASSERT ends the
    // test early.
    ProductPlacesGuard guard;
    ASSERT_FALSE(guard.dataFile().empty());
    const std::wstring shared = L"SHARED0123456789abcdef0123456789";
    ASSERT_TRUE(testsupport::writeFileBytes(guard.dataFile(), wideBytes(shared)));

    // Without settings the object uses the product's own places. The guard has emptied both
    // registry values, so the search gets as far as the shared file; the record then ends in
    // "06e", characters 6, 12 and 20 of the shared id.
    ConfigImp config;
    EXPECT_EQ(config.getPCIDNew(), shared);
    const auto stored = readValue(ProductPlacesGuard::kKey, "pcidex");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(decryptRecord(*stored), withChecks("SHARED0123456789abcdef0123456789"));
}

}  // namespace
