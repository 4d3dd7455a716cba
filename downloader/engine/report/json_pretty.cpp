/*
 * Turns JSON values into indented text, and wide strings into JSON values.
 */
#include "downloader/engine/report/json_pretty.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace engine {

std::string writePrettyJson(const JsonValue& value)
{
    rapidjson::StringBuffer text;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(text);
    writer.SetIndent(' ', 4);
    value.Accept(writer);
    return std::string(text.GetString(), text.GetSize());
}

JsonValue jsonString(const std::wstring& text)
{
    JsonValue value;
    // Only a pointer is passed, so text after an embedded null character does not reach the value.
    setJsonString(value, text.c_str());
    return value;
}

}  // namespace engine
