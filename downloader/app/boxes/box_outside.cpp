/*
 * Passes each call on to the reporter, the browser opener or the system version test, through one
 * replaceable object that callers reach with current().
 */
#include "downloader/app/boxes/box_outside.h"

#include "downloader/engine/report/json_pretty.h"
#include "downloader/engine/report/kq_reporter.h"
#include "ui/core/window/ui_os_version.h"
#include "utility/system/url_open.h"

namespace {

BoxOutside* installedOutside = nullptr;

}  // namespace

void BoxOutside::reportUserCancel(const std::wstring& reason)
{
    KQReporter::instance().addEvent(L"user_cancel", [reason](JsonValue& properties, rapidjson::CrtAllocator& allocator) {
        properties.AddMember("cancel_reason", engine::jsonString(reason), allocator);
    });
}

void BoxOutside::wakeReporter() { KQReporter::instance().wakeEvent(); }

void BoxOutside::openUrl(const std::wstring& url) { utility::usystem::openWebPage(url); }

bool BoxOutside::isWindows11() { return SkinUI::CUIOsVersion::Instance().IsWindows11(); }

BoxOutside& BoxOutside::current()
{
    static BoxOutside real;
    return installedOutside != nullptr ? *installedOutside : real;
}

// Only the pointer is kept, so the installed object must outlive its use here; null makes
// current() fall back to its static default.
void BoxOutside::install(BoxOutside* outside) { installedOutside = outside; }
