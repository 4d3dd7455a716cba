/*
 * Runs one table of addresses and open ids through browserDownloadUrl and compares the whole
 * resulting string. The spare address wins over the main one, and the built-in one serves when
 * both are empty; with an open id, a file name built from the chosen address and that id is then
 * appended as parameter n.
 */
#include "downloader/engine/config/hx_downloader_model_browser_url.h"

#include <gtest/gtest.h>

namespace {

struct BrowserUrlCase {
    const char* what;
    const wchar_t* url;
    const wchar_t* spare;
    const wchar_t* openId;
    const wchar_t* expected;
};

constexpr wchar_t kBuiltIn[] = L"https://dl.example/download/release/kqinst9.0.exe";

TEST(BrowserUrlTest, NamesTheFileAfterThePackageAndTheOpenId)
{
    // In the fourth row the name is found without the query, cut at .exe and its underscore turned
    // into a hyphen, so kqinst_9.0.exe becomes kqinst-9.0; the underscore in sign=a_b stays.
    const BrowserUrlCase cases[] = {
        {"spare preferred", L"https://a/x/main.exe", L"https://b/y/kqinst_9.0.exe", L"12345",
         L"https://b/y/kqinst_9.0.exe?n=kqinst-9.0_kq_12345_kq.exe"},
        {"main when no spare", L"https://a/x/main.exe", L"", L"12345",
         L"https://a/x/main.exe?n=main_kq_12345_kq.exe"},
        {"built-in when both empty", L"", L"", L"777",
         L"https://dl.example/download/release/kqinst9.0.exe?n=kqinst9.0_kq_777_kq.exe"},
        {"query kept, '&' appended", L"", L"https://b/p/kqinst_9.0.exe?sign=a_b&t=1", L"12345",
         L"https://b/p/kqinst_9.0.exe?sign=a_b&t=1&n=kqinst-9.0_kq_12345_kq.exe"},
        {"name cut at the first .exe", L"https://a/v.exe.exe", L"", L"1", L"https://a/v.exe.exe?n=v_kq_1_kq.exe"},
        {"name without .exe", L"https://a/pkg_bin", L"", L"1", L"https://a/pkg_bin?n=pkg-bin_kq_1_kq.exe"},
        {"no slash at all", L"kq_inst.exe", L"", L"1", L"kq_inst.exe?n=kq-inst_kq_1_kq.exe"},
        {"no open id: base unchanged", L"https://a/x/main.exe?q=1", L"", L"", L"https://a/x/main.exe?q=1"},
        {"no open id: built-in unchanged", L"", L"", L"", kBuiltIn},
    };
    for (const BrowserUrlCase& c : cases) {
        EXPECT_EQ(engine::browserDownloadUrl(c.url, c.spare, kBuiltIn, c.openId), c.expected) << c.what;
    }
}

}  // namespace
