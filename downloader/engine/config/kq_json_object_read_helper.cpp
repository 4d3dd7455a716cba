/*
 * Looks up a member by name and converts its text, answering an empty string where there is none.
 */
#include "downloader/engine/config/kq_json_object_read_helper.h"

#include "utility/strings/ustring.h"

std::wstring KQJsonObjectReadHelper::getString(const char* name) const
{
    if (!value_.IsObject()) {
        return std::wstring();
    }
    // FindMember() may only be called on an object, hence the test above.
    const auto member = value_.FindMember(name);
    if (member == value_.MemberEnd() || !member->value.IsString()) {
        return std::wstring();
    }
    return utility::ustring::utf8ToWide(
        std::string(member->value.GetString(), member->value.GetStringLength()));
}

std::wstring KQJsonObjectReadHelper::getMsg() const
{
    return getString("msg");
}
