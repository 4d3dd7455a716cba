#pragma once

// Addresses the main window opens in the web browser, on the maker's hosts.
namespace mainframe_links {

// The licence agreement.
inline constexpr wchar_t kLicence[] = L"https://www.vantor-emu.com/kqy/xukeXieyi.html";
// The customer-service chat (the QQ group button and "contact us").
inline constexpr wchar_t kCustomerService[] = L"https://service.vantor-emu.com/qq/chat?_type=wpa&qidian=true";
// The cloud-gaming installer offered when the disk is too full; a path on
// the download host (engine::ServiceHost::Download).
inline constexpr wchar_t kCloudGamingInstallerPath[] =
    L"/download/store/kqstoreinst.exe?n=kqstoreinst_404216_18119_kq.exe";

}  // namespace mainframe_links
