#include "utility/crypto/aes_utils.h"

#include "utility/crypto/aes_cbc.h"
#include "utility/log/log.h"

#include <cstdint>

namespace utility {
namespace {

// 15 characters and the terminating zero make the 16 key bytes.
constexpr char kKeyText[] = "morvask20130917";
static_assert(sizeof(kKeyText) == 16, "AES-128 takes the key text with its terminator");

// The initialisation vector as four words, laid out little-endian; it is
// rebuilt on every call rather than kept as a byte table.
constexpr std::uint32_t kIvWords[4] = {0x6b517a2e, 0x93c40d58, 0x2f0e61b7, 0xd8a5c314};

void buildIv(AesCbc::Iv& iv)
{
    for (int word = 0; word < 4; ++word)
        for (int byte = 0; byte < 4; ++byte)
            iv[word * 4 + byte] = static_cast<unsigned char>(kIvWords[word] >> (8 * byte));
}

}  // namespace

int AESUtils::aes_encrypt(const char* plain, std::size_t count, std::string& out)
{
    if (plain == nullptr)
        return 0;
    AesCbc cipher;
    if (!cipher.setKey(AesCbc::Direction::Encrypt, kKeyText, sizeof(kKeyText)))
        return 0;
    // PKCS#7: 1 to 16 bytes, each holding the pad length; a full block when
    // the text already ends on a block boundary, so the pad is never empty.
    const std::size_t pad = AesCbc::kBlockBytes - count % AesCbc::kBlockBytes;
    std::string padded(plain, count);
    padded.append(pad, static_cast<char>(pad));
    AesCbc::Iv iv;
    buildIv(iv);
    return cipher.transform(iv, padded.data(), padded.size(), out) ? 1 : 0;
}

int AESUtils::aes_decrypt(const char* cipherText, std::size_t count, std::string& out)
{
    if (cipherText == nullptr || count == 0 || count % AesCbc::kBlockBytes != 0) {
        WRITE_LOG(L"bad cipher length %u", static_cast<unsigned>(count));
        return -1;
    }
    AesCbc cipher;
    if (!cipher.setKey(AesCbc::Direction::Decrypt, kKeyText, sizeof(kKeyText))) {
        WRITE_LOG(L"set key error");
        return -1;
    }
    AesCbc::Iv iv;
    buildIv(iv);
    if (!cipher.transform(iv, cipherText, count, out)) {
        WRITE_LOG(L"decrypt error");
        return -1;
    }
    const int pad = static_cast<signed char>(out.back());
    if (pad <= 0 || pad > static_cast<int>(AesCbc::kBlockBytes)) {
        WRITE_LOG(L"bad padding byte");
        return -1;
    }
    for (std::size_t i = out.size() - pad; i < out.size(); ++i) {
        if (static_cast<signed char>(out[i]) != pad) {
            WRITE_LOG(L"bad padding");
            return -1;
        }
    }
    out.resize(out.size() - pad);
    return 0;
}

}  // namespace utility
