#pragma once

#include "downloader/engine/transfer/kq_curl_downloader.h"

#include <functional>
#include <string>

// The ad-conversion report: tells the ad network that a visitor who came
// through one of its ads started the download or finished the install.
namespace engine {

constexpr int kAdConversionDownloadStart = 5;
constexpr int kAdConversionInstalled = 4;

// {"logidUrl": homePage + "?n=6120&bd_vid=" + clickId, "newType": type}, compact UTF-8.
std::string adConversionBody(const std::wstring& homePage, const std::wstring& clickId, int type);

// The API host's "/common/baidu/ocpc".
std::wstring adConversionUrl();

// KQCurlDownloader::postRequest's shape (the body as the poster takes it).
using JsonPoster = std::function<bool(const std::string& body, std::string& reply, const std::string& url,
                                      const KQCurlDownloader::HeaderLines& headers)>;

// Nothing without a click id (0). Otherwise the body goes to
// adConversionUrl() with the header "platform:GW"; the result is 1 when the
// post went through, else 0.
int reportAdConversion(const std::wstring& clickId, int type, const JsonPoster& post);

// The same through KQCurlDownloader::postUtf8Request: the body is UTF-8
// already, and a pass through the ANSI code page would garble a click id
// outside ASCII.
int reportAdConversion(const std::wstring& clickId, int type);

}  // namespace engine
