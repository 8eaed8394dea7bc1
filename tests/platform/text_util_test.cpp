/*
 * Runs the static TextUtil helpers over tables of inputs: upper-casing, counting code points,
 * checking UTF-8 and printing fixed decimals. The loops use EXPECT rather than ASSERT, so one bad
 * row is reported with its label and the rows after it still run. Nothing is shared between the
 * tests, and a new case is one more row.
 */
#include "platform/text_util.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace zivolo;

TEST(TextUtil, UpperCasesLatinAndCyrillic) {
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    };
    // ÿ must become Ÿ, which lies outside Latin-1, and ÷ sits among the lowercase letters, where
    // subtracting 32 as for its neighbours would give ×. The malformed literal is split after \xFF
    // because a following b would be read as another hex digit.
    const Case cases[] = {
        {"ascii", "Wave 12: boss!", "WAVE 12: BOSS!"},
        {"russian with yo", "ёлка и щит", "ЁЛКА И ЩИТ"},
        {"russian alphabet", "абвгдежзийклмнопрстуфхцчшщъыьэюя",
         "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
        {"ukrainian and belarusian", "їжак ґанок ў", "ЇЖАК ҐАНОК Ў"},
        {"latin-1", "àéîõüçñøþÿ", "ÀÉÎÕÜÇÑØÞŸ"},
        {"division sign kept", "÷", "÷"},
        {"sharp s and micro kept", "ßµ", "ßµ"},
        {"latin extended-a", "łódź żółć", "ŁÓDŹ ŻÓŁĆ"},
        {"already upper", "ЯДРО", "ЯДРО"},
        {"digits and emoji", "x2 🎵", "X2 🎵"},
        {"malformed bytes kept",
         "a\xFF"
         "b",
         "A\xFF"
         "B"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextUtil::to_upper(c.in), c.out) << c.name;
}

TEST(TextUtil, CountsCodePoints) {
    struct Case {
        const char* name;
        std::string text;
        size_t count;
    };
    // C3 opens a two-byte sequence that FF cannot continue, so a, C3 and FF count one each, giving
    // 3. E2 82 are the first two of the three bytes of €, and count 2.
    const Case cases[] = {
        {"empty", "", 0},
        {"ascii", "abc", 3},
        {"cyrillic", "Ёж", 2},
        {"three and four byte", "€🎵", 2},
        {"malformed bytes count one each", "a\xC3\xFF", 3},
        {"cut sequence", "\xE2\x82", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(TextUtil::code_point_count(c.text), c.count) << c.name;
}

TEST(TextUtil, ValidatesUtf8) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    };
    // F4 8F BF BF is U+10FFFF and F4 90 80 80 would be U+110000, so the pair pins the upper bound.
    // C1 BF would decode to 7F, which fits in one byte.
    const Case cases[] = {
        {"empty", "", true},
        {"long ascii", std::string(37, 'q'), true},
        {"cyrillic after ascii block", "abcdefghЁж", true},
        {"largest code point", "\xF4\x8F\xBF\xBF", true},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"overlong two byte", "\xC1\xBF", false},
        {"overlong three byte", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xBF\xBF", false},
        {"lone continuation", "abc\x80", false},
        {"cut at end", "abcdefgh\xD0", false},
        {"F5 lead", "\xF5\x80\x80\x80", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TextUtil::is_valid_utf8(c.text), c.valid) << c.name;
}

TEST(TextUtil, FormatsFixedDecimals) {
    struct Case {
        double value;
        int decimals;
        char mark;
        const char* out;
    };
    // Halves round away from zero on the decimal as written, so -2.5 gives -3. A result that
    // rounds to zero loses its minus sign, as -0.04 does at one decimal, and NaN and infinity
    // print as zero.
    const Case cases[] = {
        {0.125, 2, '.', "0.13"},
        {2.675, 2, '.', "2.68"},  // as written, though the double is a hair below
        {1.005, 2, ',', "1,01"},
        {-0.05, 1, '.', "-0.1"},
        {-0.04, 1, '.', "0.0"},
        {-0.0, 2, ',', "0,00"},
        {0.0, 1, '.', "0.0"},
        {9.95, 1, ',', "10,0"},
        {99.999, 2, '.', "100.00"},
        {-2.5, 0, '.', "-3"},
        {0.3 + 0.6, 1, ',', "0,9"},
        {1234567.891, 2, '.', "1234567.89"},
        {1e20, 1, '.', "100000000000000000000.0"},
        {0.0004, 2, '.', "0.00"},
        {0.005, 2, '.', "0.01"},
        {-0.005, 2, ',', "-0,01"},
        {1.25e-7, 1, '.', "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), 1, '.', "0.0"},
        {std::numeric_limits<double>::infinity(), 2, ',', "0,00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextUtil::format_fixed(c.value, c.decimals, c.mark), c.out)
            << c.value << " with " << c.decimals << " decimals";
    }
}
