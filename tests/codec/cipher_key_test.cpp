/*
 * Checks the table that cipher_key_schedule derives from a passnum: slots 1 to 5 hold a
 * permutation of 1 to 5 and slot 6 a shift from 1 to 6. The matching decoder table must hold the
 * inverse permutation and the negated shift. A few worked tables pin exact values; the sweeps
 * check only these properties.
 */
#include "codec/transforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using codec::key_table;

void expect_valid_schedule(std::uint32_t passnum) {
    const key_table codmethod = codec::cipher_key_schedule(passnum);
    // Sorted, a permutation reads 1 to 5, so a repeated or missing slot shows up.
    std::vector<std::int16_t> picks(codmethod.begin() + 1, codmethod.begin() + 6);
    std::sort(picks.begin(), picks.end());
    EXPECT_EQ(picks, (std::vector<std::int16_t>{1, 2, 3, 4, 5})) << "passnum " << passnum;
    EXPECT_GE(codmethod[6], 1) << "passnum " << passnum;
    EXPECT_LE(codmethod[6], 6) << "passnum " << passnum;

    const key_table cod = codec::cipher_decoder_table(codmethod);
    for (std::size_t i = 1; i <= 5; ++i) {
        // For the slots 5, 3, 1, 4, 2 the inverse has cod[5] = 1, cod[3] = 2 and cod[1] = 3.
        EXPECT_EQ(cod[static_cast<std::size_t>(codmethod[i])], static_cast<std::int16_t>(i))
            << "passnum " << passnum;
    }
    EXPECT_EQ(cod[6], -codmethod[6]) << "passnum " << passnum;
}

TEST(CipherKeySchedule, WorkedByHand) {
    struct worked {
        std::uint32_t passnum;
        key_table expected;
    };
    // 8294: draws 5 | 5,3 | 1 | 1,5,4 | 5,4,3,2, then 8256 / 6 = 1376 gives shift 3.
    // 0: the running value passes below zero after the first draw, and the
    // quotients' low 16 bits read as negative numbers (0xFFFF is -1, giving 5).
    const worked cases[] = {
        {8294, {0, 5, 3, 1, 4, 2, 3}},
        {0, {0, 1, 5, 4, 3, 2, 2}},
        {1631, {0, 2, 5, 1, 4, 3, 4}},
        {0xFFFFFFFFU, {0, 5, 3, 2, 1, 4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passnum);
        EXPECT_EQ(codec::cipher_key_schedule(c.passnum), c.expected);
    }
}

TEST(CipherKeySchedule, PermutationAndShiftOverManyPassnums) {
    // Covers both ends of the 32-bit range and 35000 values on either side of 2^31, where a signed
    // reading changes sign.
    for (std::uint32_t p = 0; p < 70000; ++p) {
        expect_valid_schedule(p);
        expect_valid_schedule(0xFFFFFFFFU - p);
        expect_valid_schedule(0x80000000U + p - 35000U);
    }
    std::mt19937 random(12345);
    for (int i = 0; i < 200000; ++i) {
        expect_valid_schedule(static_cast<std::uint32_t>(random()));
    }
}

TEST(CipherKeySchedule, UsesEveryShift) {
    std::vector<bool> seen(7, false);
    for (std::uint32_t p = 0; p < 1000; ++p) {
        seen[static_cast<std::size_t>(codec::cipher_key_schedule(p)[6])] = true;
    }
    // Slot 0 is skipped, as shifts start at 1.
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), 6);
}

} // namespace
