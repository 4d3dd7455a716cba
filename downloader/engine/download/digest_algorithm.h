#pragma once

#include "utility/crypto/sha_digest.h"

#include <cstdint>
#include <optional>
#include <vector>

// The digest algorithms a signature or a time stamp may name: SHA-1 and the
// SHA-2 family only. An MD5 digest is forgeable, so a signature built on one
// vouches for nothing.
namespace engine {

// By the DER contents of the algorithm's OBJECT IDENTIFIER.
std::optional<utility::ShaAlgorithm> shaAlgorithmForOid(const std::vector<std::uint8_t>& derContents);
// By the OBJECT IDENTIFIER's dotted text, as CryptoAPI reports it; null names none.
std::optional<utility::ShaAlgorithm> shaAlgorithmForOid(const char* dotted);

}  // namespace engine
