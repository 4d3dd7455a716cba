#pragma once

#include "utility/strings/json_string.h"

#include <functional>
#include <string>

// One analytics event waiting in the reporter's queue.
struct KQReportEvent {
    // Adds the event's own members to its "properties" object.
    using Filler = std::function<void(JsonValue& properties, rapidjson::CrtAllocator& allocator)>;

    std::wstring key;       // "eventKey"
    long long time = 0;     // milliseconds, whole seconds, when the event was added
    Filler filler;          // may be empty
};
