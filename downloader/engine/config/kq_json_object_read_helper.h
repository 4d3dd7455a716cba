#pragma once

#include <rapidjson/document.h>

#include <string>

// A read-only view of one JSON object of a service reply, answering texts as
// wide strings. The value must outlive the view.
class KQJsonObjectReadHelper {
public:
    explicit KQJsonObjectReadHelper(const rapidjson::Value& value) : value_(value) {}

    // The member's text (UTF-8 in the reply); empty when the value is not an
    // object or the member is missing or not a string.
    std::wstring getString(const char* name) const;

    // getString("msg").
    std::wstring getMsg() const;

private:
    const rapidjson::Value& value_;
};
