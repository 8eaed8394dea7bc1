/*
 * Formats amounts from a trillion up with one decimal and leaves smaller ones to SharedUI::number.
 */
#include "view/screens/wallet_number.hpp"

#include "platform/text_util.hpp"
#include "view/kit/shared_ui.hpp"

namespace zivolo {

std::string WalletNumber::format(int64_t value) {
    if (value >= TRILLION) {
        return TextUtil::format_fixed(static_cast<double>(value) / 1e12, 1) + "т";
    }
    return SharedUI::number(value);
}

}  // namespace zivolo
