/*
 * Converts hex colours to float channels and mixes them by plain linear arithmetic. Results are
 * not clamped here, so an amount outside 0..1 can push a channel out of range.
 */
#include "platform/color.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

Color Color::from_hex(uint32_t rgb, float alpha) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
            alpha};
}

std::optional<Color> Color::parse_hex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    // At most eight digits get through, so the value below fits its 32 bits.
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    if (text.size() == 6) return from_hex(value);
    // The last two digits are the opacity: "FF000080" splits into 0xFF0000 and 0x80 / 255, about
    // 0.5.
    return from_hex(value >> 8, static_cast<float>(value & 0xff) / 255.0f);
}

Color Color::lightened(float amount) const {
    // Closes part of the gap to 1: a channel at 0.2 lightened by 0.5 becomes 0.6.
    return {r + (1.0f - r) * amount, g + (1.0f - g) * amount, b + (1.0f - b) * amount, a};
}

Color Color::darkened(float amount) const {
    float k = 1.0f - amount;
    return {r * k, g * k, b * k, a};
}

Color Color::blend(const Color& to, float t) const {
    return {r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t};
}

}  // namespace zivolo
