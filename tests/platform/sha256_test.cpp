/*
 * Hashes a few fixed texts and compares each result with its lower-case hex digest, from empty
 * input up to a million bytes.
 */
#include "platform/sha256.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace zivolo;

TEST(Sha256, KnownDigests) {
    struct Case {
        const char* name;
        // A std::string carries its own length, so the case with a zero byte is hashed as 3 bytes
        // instead of ending after the first.
        std::string text;
        const char* hex;
    };
    const Case cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"cyrillic", "Не удалось сохранить бой.",
         "76729d194441fc566fef2eab690b61d5c7d2b234602d57e44607050d9d815f77"},
        {"a million a", std::string(1'000'000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"embedded zero byte", std::string("a\0b", 3),
         "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
    };
    for (const auto& c : cases) EXPECT_EQ(Sha256::hex(c.text), c.hex) << c.name;
}
