#pragma once

// Wallet amounts in short: the interface kit's compact numbers with one more
// band for trillions, since a long endless run can bank far beyond a billion.
// "9999", "10.0к", "100к", "1.0м", "2.5млд", "1.2т".

#include <cstdint>
#include <string>

namespace zivolo {

class WalletNumber {
public:
    static constexpr int64_t TRILLION = 1000000000000;

    static std::string format(int64_t value);
};

}  // namespace zivolo
