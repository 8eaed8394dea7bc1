#pragma once

// SHA-256 digests, as the run file's old ids are made from one.

#include <string>
#include <string_view>

namespace zivolo {

class Sha256 {
public:
    // The digest of the text's bytes as 64 lowercase hexadecimal digits; ""
    // only when the crypto library itself fails.
    static std::string hex(std::string_view text);
};

}  // namespace zivolo
