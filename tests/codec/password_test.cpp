/*
 * Checks make_password_key against worked values. They follow from summing each character, as a
 * signed byte, times its index from 0, with each product cut to 16 bits; the passnum is that sum
 * plus the length.
 */
#include "codec/password.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct password_case {
    const char* what;
    std::string password;
    std::uint32_t checksum;
    std::uint32_t passnum;
};

std::string ones_then_127() {
    // The ones at indexes 0 to 299 add up to 44850, and the last character then has index 300.
    std::string p(300, '\x01');
    p += '\x7F'; // 127 * 300 = 38100 wraps in 16 bits to -27436
    return p;
}

TEST(PasswordKey, WorkedCases) {
    // For "ab", 0 * 97 + 1 * 98 = 98, and the length 2 makes the passnum 100.
    const password_case cases[] = {
        {"empty", "", 0, 0},
        {"one character counts nothing", "A", 0, 1},
        {"first character is weighted 0", "\xFF", 0, 1},
        {"two characters", "ab", 98, 100},
        {"secret", "secret", 1625, 1631},
        {"high byte after the first subtracts", "a\x80", 0xFFFFFF80U, 0xFFFFFF82U},
        {"checksum wraps below zero", "a\xFF\xFF\xFF", 0xFFFFFFFAU, 0xFFFFFFFEU},
        {"passnum wraps past 2^32", "a\xFF\xFF\xFF\xFF\xFF", 0xFFFFFFF1U, 0xFFFFFFF7U},
        {"16-bit product wraps", ones_then_127(), 44850 - 27436, 44850 - 27436 + 301},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto key = codec::make_password_key(c.password);
        EXPECT_EQ(key.checksum, c.checksum);
        EXPECT_EQ(key.passnum, c.passnum);
    }
}

} // namespace
