#pragma once

// Colours of the game: four channels r, g, b, a in 0..1, straight (not
// premultiplied) alpha. Colours are written as RGB hex and are opaque unless an
// opacity is given.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zivolo {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    // 0xRRGGBB with the given opacity.
    static Color from_hex(uint32_t rgb, float alpha = 1.0f);
    // "RRGGBB", "RRGGBBAA", with or without a leading '#'; empty on anything else.
    static std::optional<Color> parse_hex(std::string_view text);

    // Each RGB channel moved toward 1 by the fraction `amount`; alpha kept.
    Color lightened(float amount) const;
    // Each RGB channel multiplied by 1 - `amount`; alpha kept.
    Color darkened(float amount) const;
    // All four channels interpolated linearly toward `to` by `t`.
    Color blend(const Color& to, float t) const;
    // Same RGB, alpha replaced.
    Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    // Channel-wise product, used to tint vertex colours.
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }

    // Bytes 0..255 of each channel, clamped and rounded.
    uint8_t r8() const { return to_byte(r); }
    uint8_t g8() const { return to_byte(g); }
    uint8_t b8() const { return to_byte(b); }
    uint8_t a8() const { return to_byte(a); }
    static uint8_t to_byte(float v) {
        if (!(v > 0.0f)) return 0;  // also NaN
        if (v >= 1.0f) return 255;
        return static_cast<uint8_t>(v * 255.0f + 0.5f);
    }

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace zivolo
