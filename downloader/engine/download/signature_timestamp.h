#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <string>

// The time stamp countersignature (RFC 3161) of a code signature: a time
// stamping authority's word that the signature existed at a given time.
namespace engine {

enum class TimestampCheck {
    kValid,
    kNone,                // the signature carries no time stamp
    kMalformed,           // not a readable time stamp token
    kSignatureInvalid,    // the token's own signature does not verify
    kImprintMismatch,     // the token stamps something other than this signature
    kUntrustedAuthority,  // the stamping certificate is not trusted for time stamping at that time
    kInFuture,            // a time still to come
};

struct SignatureTimestamp {
    TimestampCheck check = TimestampCheck::kNone;
    FILETIME time = {};  // when kValid: the stamped time (UTC)
    std::string reason;  // why not, for the log
};

// Reads and checks the time stamp among the signer's unsigned attributes:
// the token must be signed by a certificate that chains, for time stamping,
// to a trusted root at the stamped time, and stamp the signer's signature
// value; the stamped time must not lie ahead.
SignatureTimestamp readSignatureTimestamp(const CMSG_SIGNER_INFO& signer);

}  // namespace engine
