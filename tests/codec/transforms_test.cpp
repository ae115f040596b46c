/*
 * Checks the three byte transforms, Cipher, Crypt and Code, against the rules written out
 * separately here, and checks that decoding undoes encoding. The method records are then run
 * through their function pointers, the way a caller picks a method at run time. The reference
 * functions favour plain steps over speed and must stay independent of the codec, or a shared
 * mistake would go unnoticed.
 */
#include "codec/methods.h"
#include "codec/transforms.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

bytes every_byte_value() {
    bytes all(256);
    std::iota(all.begin(), all.end(), std::uint8_t{0});
    return all;
}

bytes random_bytes(std::size_t n, unsigned seed) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(seed);
    bytes data(n);
    for (auto& b : data) {
        b = static_cast<std::uint8_t>(random());
    }
    return data;
}

// The substitutions as the rules state them, on signed 16-bit numbers.
std::uint8_t reference_encipher(std::uint8_t byte, std::int16_t s) {
    const std::int16_t c = byte;
    // Only 255 becomes 0. The other values move round the ring 1 to 255: under shift 6, 249 gives
    // 255 and 250 gives 256 - 255 = 1, so no two inputs share a code.
    if (c == 255) {
        return 0;
    }
    return static_cast<std::uint8_t>(c + s > 255 ? c + s - 255 : c + s);
}

std::uint8_t reference_decipher(std::uint8_t byte, std::int16_t t) {
    const std::int16_t c = byte;
    // t is the decoder's negative shift, so s is the positive one again.
    const auto s = static_cast<std::int16_t>(-t);
    if (c == 0) {
        return 255;
    }
    // Codes below s came from a wrapped sum: with t = -6, code 5 gives 5 - 6 + 255 = 254, while
    // code 6 gives 0.
    return static_cast<std::uint8_t>(c <= s - 1 ? c + t + 255 : c + t);
}

// Slots 1 to 5 hold one fixed permutation. The tests using this table expect each byte's code at
// that byte's own position, so their expected values depend on slot 6 alone.
codec::key_table table_with_shift(std::int16_t shift) {
    return {0, 3, 1, 5, 2, 4, shift};
}

TEST(Cipher, MatchesTheRulesAndRoundTripsEveryByteUnderEveryShift) {
    const bytes all = every_byte_value();
    for (std::int16_t s = 1; s <= 6; ++s) {
        SCOPED_TRACE(s);
        bytes coded(256);
        bytes back(256);
        codec::encipher(table_with_shift(s), all, coded);
        // The decoder takes the shift negated, as cipher_decoder_table delivers it.
        codec::decipher(table_with_shift(static_cast<std::int16_t>(-s)), coded, back);
        for (int c = 0; c < 256; ++c) {
            // The input holds value c at position c, so coded[c] is the code for c.
            const auto byte = static_cast<std::uint8_t>(c);
            ASSERT_EQ(coded[byte], reference_encipher(byte, s)) << "byte " << c;
            ASSERT_EQ(reference_decipher(coded[byte], static_cast<std::int16_t>(-s)), byte);
        }
        EXPECT_EQ(back, all);
        EXPECT_EQ(coded[255], 0);
    }
}

TEST(Cipher, ShiftEdgesAsTheTableShows) {
    const bytes all = every_byte_value();
    bytes coded(256);
    codec::encipher(table_with_shift(1), all, coded);
    for (int c = 0; c <= 254; ++c) {
        EXPECT_EQ(coded[static_cast<std::size_t>(c)], c + 1); // no wrapping under shift 1
    }
    codec::encipher(table_with_shift(6), all, coded);
    // Inputs 250 to 254 sum to 256 to 260 and wrap to 1 to 5.
    EXPECT_EQ((bytes{coded.begin() + 250, coded.begin() + 255}), (bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(coded[0], 6);
    EXPECT_EQ(coded[249], 255);
}

TEST(Crypt, XorsWithPassnumModulo255AndIsItsOwnInverse) {
    const bytes data = random_bytes(25000, 1);
    bytes coded(data.size());
    bytes back(data.size());
    // These values tell modulo 255 from modulo 256: 255, 510 and 0xFFFFFFFF give key 0, 256 gives
    // 1 and 0xFFFFFFFE gives 254.
    for (std::uint32_t passnum : {0U, 1U, 254U, 255U, 256U, 510U, 0xFFFFFFFEU, 0xFFFFFFFFU}) {
        SCOPED_TRACE(passnum);
        codec::encrypt(passnum, data, coded);
        const auto key = static_cast<std::uint8_t>(passnum % 255U);
        // Spot checks of the XOR; the comparison after decrypting covers the whole buffer.
        for (std::size_t j = 0; j < data.size(); j += 997) {
            ASSERT_EQ(coded[j], data[j] ^ key);
        }
        codec::decrypt(passnum, coded, back);
        EXPECT_EQ(back, data);
        // A passnum divisible by 255 leaves the data as it was.
        if (key == 0) {
            EXPECT_EQ(coded, data);
        }
    }
}

// The Code amounts spelt out step by step, for one block.
bytes reference_code_amounts(std::uint32_t passnum, std::size_t n) {
    const std::uint32_t zn = passnum;
    std::uint32_t state = passnum;
    bytes amounts;
    for (std::size_t j = 0; j < n; ++j) {
        // Below 4 the quotient would be 0, so the state starts again from the passnum kept in zn.
        if (state < 4) {
            state = (zn + 1) * 26;
        }
        // Only the quotient's low 16 bits count, read as signed. For 0xFFFFFFFF the quotient
        // 0x3FFFFFFF becomes -1, the remainder -1 is raised to 9, and the amount is 10.
        const auto low = static_cast<std::int16_t>(state / 4);
        auto r = static_cast<std::int16_t>(low % 10);
        if (r < 0) {
            r = static_cast<std::int16_t>(r + 10);
        }
        const auto nf = static_cast<std::uint8_t>(r + 1);
        // The amount taken feeds the next step: 104 gives 7 and leaves 97, and 97 / 4 = 24 gives
        // 5.
        state -= nf;
        amounts.push_back(nf);
    }
    return amounts;
}

TEST(Code, AmountsFollowTheRulesAndRestartEveryBlock) {
    codec::code_amounts amounts{};
    // 3 reseeds at once: (3 + 1) * 26 = 104, then 104/4 = 26 gives 7, ...
    codec::make_code_amounts(3, amounts);
    EXPECT_EQ((bytes{amounts.begin(), amounts.begin() + 12}),
              (bytes{7, 5, 4, 3, 2, 1, 1, 1, 1, 10, 8, 6}));
    for (std::uint32_t passnum : {0U, 4U, 1631U, 0x7FFFFFFFU, 0xFFFFFFFFU, 0xFFFFFFF0U}) {
        SCOPED_TRACE(passnum);
        codec::make_code_amounts(passnum, amounts);
        EXPECT_EQ((bytes{amounts.begin(), amounts.end()}),
                  reference_code_amounts(passnum, codec::k_block_size));
    }

    // Encoding zeros lays bare the amounts applied.
    const bytes zeros(codec::k_block_size, 0);
    bytes first(zeros.size());
    bytes last(10);
    codec::make_code_amounts(1631, amounts);
    codec::encode(amounts, zeros, first);
    // A second call with the same table must begin at its first amount again, not where the full
    // block ended.
    codec::encode(amounts, std::span(zeros).first(10), last);
    EXPECT_EQ((bytes{first.begin(), first.begin() + 10}), last);
}

TEST(Code, DecodeUndoesEncodeForEveryByteValue) {
    codec::code_amounts amounts{};
    codec::make_code_amounts(0xDEADBEEFU, amounts);
    bytes data;
    for (int i = 0; i < 97; ++i) { // one block: 24832 bytes
        const bytes all = every_byte_value();
        data.insert(data.end(), all.begin(), all.end());
    }
    bytes coded(data.size());
    bytes back(data.size());
    codec::encode(amounts, data, coded);
    codec::decode(amounts, coded, back);
    EXPECT_EQ(back, data);
    // Code adds its amount modulo 256. data[255] is 255, so the sum wraps here, and the cast
    // brings the difference back to the amount.
    EXPECT_EQ(static_cast<std::uint8_t>(coded[255] - data[255]), amounts[255]);
}

TEST(MethodRecords, TransformInPlaceAsOutOfPlaceAndOnlyTheirOwnLength) {
    const bytes data = random_bytes(25000, 7);
    for (const auto* method : {&codec::k_crypt, &codec::k_cipher, &codec::k_code}) {
        SCOPED_TRACE(method->name);
        // One key object serves all three methods in turn, so each prepare_key must set whatever
        // its own transforms read.
        static codec::method_key key;
        method->prepare_key(0xC0FFEEU, key);
        // The cipher table permutes five slots: 5 and 25000 are whole multiples of that, while the
        // other lengths leave a remainder.
        for (std::size_t n : {1UL, 4UL, 5UL, 6UL, 24999UL, 25000UL}) {
            // The extra byte is a guard: a transform that writes past n changes its 0xAA.
            bytes out(n + 1, 0xAA);
            method->coder_transform(key, std::span(data).first(n), std::span(out).first(n));
            EXPECT_EQ(out[n], 0xAA) << n;
            bytes in_place(data.begin(), data.begin() + static_cast<long>(n));
            // Source and target are the same memory here, so a transform must not overwrite input
            // it still has to read.
            method->coder_transform(key, in_place, in_place);
            // The guard byte is left out of the comparison.
            EXPECT_EQ(in_place, bytes(out.begin(), out.end() - 1)) << n;
            method->decoder_transform(key, in_place, in_place);
            EXPECT_EQ(in_place, bytes(data.begin(), data.begin() + static_cast<long>(n))) << n;
        }
    }
}

TEST(MethodRecords, OptionLettersExitStatusesAndTexts) {
    struct expected {
        char option;
        const codec::method_record* record;
    };
    const expected cases[] = {
        {'X', &codec::k_crypt},  {'x', &codec::k_crypt}, {'S', &codec::k_cipher},
        {'s', &codec::k_cipher}, {'F', &codec::k_code},  {'f', &codec::k_code},
        {'Y', nullptr},          {'\0', nullptr},        {'c', nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // Compares addresses: the lookup must return the shared record itself, in either letter
        // case, and nullptr for an unknown letter.
        EXPECT_EQ(codec::find_method(c.option), c.record);
    }
    EXPECT_EQ(codec::k_crypt.exit_status, 2);
    EXPECT_EQ(codec::k_cipher.exit_status, 4);
    EXPECT_EQ(codec::k_code.exit_status, 8);
    EXPECT_EQ(codec::k_cipher.header_letter, 'S');
    // The texts are compared exactly, so any change of wording fails here.
    EXPECT_EQ(codec::k_code.mismatch_message, "File not coded with 'Code'");
    EXPECT_EQ(codec::k_code.header_read_message, "Error in rading source file");
}

} // namespace
