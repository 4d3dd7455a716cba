/*
 * Builds a small JSON body from a click id and a conversion type and posts it to the API host. The
 * three-argument reportAdConversion does the work through a poster passed in; the two-argument one
 * supplies KQCurlDownloader's UTF-8 post. Nothing is kept between calls.
 */
#include "downloader/engine/report/ad_conversion.h"

#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/config/service_hosts.h"
#include "utility/log/log.h"
#include "utility/strings/ustring.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace engine {

std::string adConversionBody(const std::wstring& homePage, const std::wstring& clickId, int type)
{
    // For the home page "H" and the click id "abc" the text is "H?n=6120&bd_vid=abc"; JSON
    // escaping is left to the writer below.
    const std::string logidUrl = utility::ustring::wideToMultiByte(
        (homePage + L"?n=6120&bd_vid=" + clickId).c_str(), -1, CP_UTF8);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("logidUrl");
    writer.String(logidUrl.c_str(), static_cast<rapidjson::SizeType>(logidUrl.size()));
    writer.Key("newType");
    writer.Int(type);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::wstring adConversionUrl()
{
    return serviceUrl(ServiceHost::Api, L"/common/baidu/ocpc");
}

int reportAdConversion(const std::wstring& clickId, int type, const JsonPoster& post)
{
    // This leaves before anything is logged or posted. A failed post returns 0 as well, so the
    // result alone does not tell the two apart.
    if (clickId.empty()) {
        return 0;
    }
    WRITE_LOG(L"start report baidu %s", clickId.c_str());
    // The landing page is always the region-cn home page: the ad network
    // only runs there.
    ConfigImp regionCn;
    regionCn.setRegion(L"cn");
    const std::string body = adConversionBody(regionCn.getHomePageUrl(), clickId, type);
    WRITE_LOG(L"post body: %s", utility::ustring::utf8ToWide(body).c_str());
    std::string reply;
    const int result = post(body, reply, utility::ustring::wideToAnsi(adConversionUrl()), {"platform:GW"}) ? 1 : 0;
    WRITE_LOG(L"baidu ret:%d, %s", result, utility::ustring::utf8ToWide(reply).c_str());
    return result;
}

int reportAdConversion(const std::wstring& clickId, int type)
{
    return reportAdConversion(clickId, type, KQCurlDownloader::postUtf8Request);
}

}  // namespace engine
