#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The content of an RFC 3161 time stamp token (TSTInfo): which hash the
// authority stamped, and when.
namespace engine {

struct TimeStampInfo {
    std::vector<std::uint8_t> imprintAlgorithmOid;  // DER contents of the OBJECT IDENTIFIER
    std::vector<std::uint8_t> imprint;              // the stamped hash
    std::string generalizedTime;                    // genTime's text, as stamped
};

// Reads a DER TSTInfo with a bounded reader: its version, policy, message
// imprint, serial number and time, then any optional fields as whole
// elements. False for anything malformed or followed by further bytes.
bool parseTimeStampInfo(const std::vector<std::uint8_t>& der, TimeStampInfo& out);

// A GeneralizedTime of the form RFC 3161 prescribes, YYYYMMDDhhmmss[.f...]Z,
// as UTC; the fraction of a second is dropped. False for any other form or a
// date that does not exist.
bool generalizedTimeToFileTime(const std::string& text, FILETIME& out);

}  // namespace engine
