/*
 * Pins the names, paths and addresses that ConfigImp derives from two inputs, the region and the
 * product kind. Tests set these on one object and compare its getters with tables written out
 * here, so a changed entry in the product's tables shows up as a failed row. Service addresses are
 * checked with an environment variable set that replaces their origin, and in places again without
 * it. Some getters depend on one of the inputs only, which the loops over both bring out.
 */
#include "downloader/engine/config/config_imp.h"

#include "downloader/engine/config/service_hosts.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// The override has a path of its own and no slash at its end: it stands for everything before the
// service's path, which brings its own leading slash.
constexpr wchar_t kOverride[] = L"http://127.0.0.1:9/t/tables";

// The URL tables are checked against a known service origin; the override
// is removed again even when a test fails.
class ConfigImpTest : public ::testing::Test {
protected:
    // The config member is built before SetUp runs, so the variable has to be read when an address
    // is asked for and not when the object is made.
    void SetUp() override { SetEnvironmentVariableW(engine::kServiceOverrideVariable, kOverride); }
    // A null value deletes the variable, so that later tests in the same process see the real
    // origins.
    void TearDown() override { SetEnvironmentVariableW(engine::kServiceOverrideVariable, nullptr); }

    ConfigImp config;
};

// The columns in pairs differ between region cn and all other regions; the single ones hold for
// every region. The kind is a plain int and is cast where it is used.
struct KindRow {
    int kind;
    const wchar_t* nameCn;
    const wchar_t* nameOther;
    const wchar_t* folderCn;
    const wchar_t* folderOther;
    const wchar_t* installerFile;
    const wchar_t* registryKey;
    const wchar_t* shortcut;
};

// Kinds 4 and 5 borrow from earlier rows: in cn they take the names and folders of kinds 1 and 2,
// elsewhere those of kind 0, and they share the registry keys of 1 and 2. Only the installer file
// is their own in both rows. Kind 0 has no shortcut name.
const KindRow kKinds[] = {
    {0, L"Vantor3", L"Vantor3.0", L"tarvel\\Vantor3\\", L"Vantor\\Vantor3.0\\", L"kqinst3.0.exe",
     L"Software\\Fennick2\\hxplayer", L""},
    {1, L"Vantor4", L"Vantor4.0", L"tarvel\\Vantor4\\", L"Vantor\\Vantor4.0\\", L"kqinst4.0.exe",
     L"Software\\tarvel\\Vantor", L"Tarvel\u6a21\u62df\u5668.lnk"},
    {2, L"Vantor64", L"Vantor64", L"tarvel\\Vantor64\\", L"Vantor\\Vantor64\\", L"kqinst64.exe",
     L"Software\\tarvel\\Vantor64", L"Tarvel\u6a21\u62df\u566864.lnk"},
    {3, L"Vantor9", L"Vantor9", L"tarvel\\Vantor9\\", L"Vantor\\Vantor9\\", L"kqinst9.0.exe",
     L"Software\\tarvel\\Vantor9", L"Tarvel\u6a21\u62df\u56689.lnk"},
    {4, L"Vantor4", L"Vantor3.0", L"tarvel\\Vantor4\\", L"Vantor\\Vantor3.0\\", L"kqinst5.0.exe",
     L"Software\\tarvel\\Vantor", L"Tarvel\u6a21\u62df\u56685.lnk"},
    {5, L"Vantor64", L"Vantor3.0", L"tarvel\\Vantor64\\", L"Vantor\\Vantor3.0\\", L"kqinst5(64).exe",
     L"Software\\tarvel\\Vantor64", L"Tarvel\u6a21\u62df\u566864.lnk"},
};

TEST_F(ConfigImpTest, DefaultsAreRegionCnAndTheVantor9Product)
{
    EXPECT_EQ(config.getRegion(), L"cn");
    EXPECT_EQ(config.productKind, 3);
    EXPECT_EQ(config.getProductName(), L"Vantor9");
    EXPECT_EQ(config.getInstallSubFolder(), L"tarvel\\Vantor9\\");
    EXPECT_EQ(config.getPackagePath(L"D:\\pkg", L"9.1.2"), L"D:\\pkg\\kqinst_9.1.2.exe");
    EXPECT_EQ(config.getLanguageFile(), L"language\\downloader_cn.xml");
    EXPECT_EQ(config.getProductFolderName(), L"Vantor");
}

TEST_F(ConfigImpTest, EveryKindSelectsItsRowInBothRegionGroups)
{
    for (const KindRow& row : kKinds) {
        config.productKind = static_cast<ProductKind>(row.kind);
        // Two regions other than cn show that these form one group and that the product tables
        // have no entry for a single region.
        for (const wchar_t* region : {L"cn", L"tw", L"de"}) {
            config.setRegion(region);
            const bool cn = std::wstring(region) == L"cn";
            EXPECT_EQ(config.getProductName(), cn ? row.nameCn : row.nameOther) << row.kind << region;
            EXPECT_EQ(config.getInstallSubFolder(), cn ? row.folderCn : row.folderOther) << row.kind << region;
            // Neither the package nor the product's keys depend on the region.
            EXPECT_EQ(config.getInstallerUrl(), std::wstring(kOverride) + L"/download/release/" + row.installerFile)
                << row.kind << region;
            EXPECT_EQ(config.getRegistryKey(), row.registryKey) << row.kind << region;
            EXPECT_EQ(config.getShortcutName(), row.shortcut) << row.kind << region;
            EXPECT_EQ(config.getProductFolderName(), L"Vantor");
        }
    }
}

TEST_F(ConfigImpTest, KindOutsideTheTableReadsAsTheDefaultKind)
{
    // The values lie on both sides of the table, and 6 is the first past its last row. An index
    // taken unchecked from such a kind would read outside the table.
    for (int kind : {-1, 6, 100}) {
        config.productKind = static_cast<ProductKind>(kind);
        EXPECT_EQ(config.getProductName(), L"Vantor9") << kind;
        EXPECT_EQ(config.getInstallSubFolder(), L"tarvel\\Vantor9\\") << kind;
        EXPECT_EQ(config.getRegistryKey(), L"Software\\tarvel\\Vantor9") << kind;
    }
}

TEST_F(ConfigImpTest, ConfigUrlIsOnTheDownloadHost)
{
    EXPECT_EQ(config.getConfigUrl(), std::wstring(kOverride) + L"/kq/tarvelex");
    // The same object has to give the real origin from here on, which it can only do if the
    // override isn't kept from the first call.
    SetEnvironmentVariableW(engine::kServiceOverrideVariable, nullptr);
    EXPECT_EQ(config.getConfigUrl(), engine::serviceOrigin(engine::ServiceHost::Download) + L"/kq/tarvelex");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(config.getConfigUrl().rfind(L"https://", 0), 0u);
    EXPECT_EQ(config.getInstallerUrl(),
              engine::serviceOrigin(engine::ServiceHost::Download) + L"/download/release/kqinst9.0.exe");
}

TEST_F(ConfigImpTest, LanguageFileUsesThirteenOwnCodesAndEnglishOtherwise)
{
    const wchar_t* const own[] = {L"cn", L"tw", L"kr", L"vn", L"th", L"ru", L"pt",
                                  L"fr", L"jp", L"es", L"id", L"ar", L"fa"};
    for (const wchar_t* region : own) {
        config.setRegion(region);
        EXPECT_EQ(config.getLanguageFile(), std::wstring(L"language\\downloader_") + region + L".xml");
    }
    // Codes are exact: bundles for "de" and "tr" exist in the skin but are not
    // chosen, and a capitalised code is not its lower-case twin.
    for (const wchar_t* region : {L"de", L"tr", L"en", L"CN", L"Kr", L"", L"cnx"}) {
        // The empty code and "cnx" guard against a match by prefix: neither may select the cn
        // file.
        config.setRegion(region);
        EXPECT_EQ(config.getLanguageFile(), L"language\\downloader_en.xml") << region;
    }
}

TEST_F(ConfigImpTest, HomePagePerRegion)
{
    struct Row {
        const wchar_t* region;
        const wchar_t* url;
    };
    // The match is exact here as well, so "CN" gets the general page and not the Chinese one. "de"
    // and "en" have no page of their own either.
    const Row rows[] = {
        {L"cn", L"http://www.vantor-emu.cn/"},   {L"tw", L"https://www.vantor-emu.tw/"},
        {L"kr", L"https://kr.vantor-emu.com/"},  {L"vn", L"https://vn.vantor-emu.com/"},
        {L"th", L"https://th.vantor-emu.com/"},  {L"ru", L"https://ru.vantor-emu.com/"},
        {L"pt", L"https://pt.vantor-emu.com/"},  {L"id", L"https://id.vantor-emu.com/"},
        {L"es", L"https://es.vantor-emu.com/"},  {L"fr", L"https://fr.vantor-emu.com/"},
        {L"jp", L"https://jp.vantor-emu.com/"},  {L"ar", L"https://ar.vantor-emu.com/"},
        {L"fa", L"https://fa.vantor-emu.com/"},  {L"de", L"https://www.vantor-emu.com/"},
        {L"en", L"https://www.vantor-emu.com/"}, {L"CN", L"https://www.vantor-emu.com/"},
    };
    for (const Row& row : rows) {
        config.setRegion(row.region);
        // Public sites: the service override does not move them.
        EXPECT_EQ(config.getHomePageUrl(), row.url) << row.region;
    }
}

// In cn the configuration is a file named after the open id, and the package name plays no part.
// Elsewhere it is a query, and an empty package name leaves its parameter out altogether instead
// of sending it empty.
TEST_F(ConfigImpTest, OpenIdConfigUrlDependsOnRegion)
{
    struct Row {
        const wchar_t* region;
        const wchar_t* package;
        engine::ServiceHost host;
        const wchar_t* path;
    };
    const Row rows[] = {
        {L"cn", L"com.example.game", engine::ServiceHost::Content, L"/player_files/openidconfig/OID42.data"},
        {L"cn", L"", engine::ServiceHost::Content, L"/player_files/openidconfig/OID42.data"},
        {L"tw", L"com.example.game", engine::ServiceHost::Api,
         L"/voz/properties?openid=OID42&packageName=com.example.game"},
        {L"tw", L"", engine::ServiceHost::Api, L"/voz/properties?openid=OID42"},
        {L"de", L"", engine::ServiceHost::Api, L"/voz/properties?openid=OID42"},
    };
    for (const Row& row : rows) {
        config.setRegion(row.region);
        EXPECT_EQ(config.getOpenIdConfigUrl(L"OID42", row.package), std::wstring(kOverride) + row.path)
            << row.region << row.package;
    }
    // Without the override the content and API hosts are distinct services.
    SetEnvironmentVariableW(engine::kServiceOverrideVariable, nullptr);
    // The rows above left the region at "de", so it has to be set back before the file form can be
    // expected.
    config.setRegion(L"cn");
    EXPECT_EQ(config.getOpenIdConfigUrl(L"OID42", L""),
              engine::serviceOrigin(engine::ServiceHost::Content) + L"/player_files/openidconfig/OID42.data");
    config.setRegion(L"kr");
    EXPECT_EQ(config.getOpenIdConfigUrl(L"OID42", L""),
              engine::serviceOrigin(engine::ServiceHost::Api) + L"/voz/properties?openid=OID42");
}

TEST_F(ConfigImpTest, PackagePathAddsOneSeparatorAndTheRegionPrefix)
{
    struct Row {
        const wchar_t* region;
        const wchar_t* folder;
        const wchar_t* path;
    };
    // A folder with and without its final backslash must give the same path. The drive root ends
    // in one already, so "D:\" becomes D:\kqinst_9.0.1.exe with a single separator.
    const Row rows[] = {
        {L"cn", L"C:\\Users\\me\\Downloads", L"C:\\Users\\me\\Downloads\\kqinst_9.0.1.exe"},
        {L"cn", L"C:\\Users\\me\\Downloads\\", L"C:\\Users\\me\\Downloads\\kqinst_9.0.1.exe"},
        {L"tw", L"C:\\Users\\me\\Downloads", L"C:\\Users\\me\\Downloads\\Vantor_9.0.1.exe"},
        {L"de", L"C:\\Users\\me\\Downloads\\", L"C:\\Users\\me\\Downloads\\Vantor_9.0.1.exe"},
        {L"cn", L"D:\\", L"D:\\kqinst_9.0.1.exe"},
    };
    for (const Row& row : rows) {
        config.setRegion(row.region);
        EXPECT_EQ(config.getPackagePath(row.folder, L"9.0.1"), row.path) << row.region << row.folder;
    }
}

// This object is shared by the whole process, so the test only reads it. A test that changed its
// region or kind in the same process would break the last two checks.
TEST(ConfigImpInstanceTest, OneObjectPerProcess)
{
    ConfigImp* first = ConfigImp::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ConfigImp::getInstance(), first);
    EXPECT_EQ(first->getRegion(), L"cn");
    EXPECT_EQ(first->productKind, kProductVantor9);
}

}  // namespace
