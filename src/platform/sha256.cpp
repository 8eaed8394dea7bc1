/*
 * Hashes the text in one OpenSSL call and spells out each digest byte as two hex digits.
 */
#include "platform/sha256.hpp"

#include <openssl/evp.h>

namespace zivolo {

std::string Sha256::hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        return std::string();
    }
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half comes first: byte 0xA7 becomes "a7", and 0x05 keeps its leading zero.
        out += DIGITS[digest[i] >> 4];
        out += DIGITS[digest[i] & 0x0F];
    }
    return out;
}

}  // namespace zivolo
