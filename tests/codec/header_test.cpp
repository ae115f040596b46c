/*
 * Checks the coded file's header in both directions: make_header_image lays out the bytes,
 * read_header turns them into fields, and check_header names the first field that does not match.
 * The layout is pinned byte by byte, so a change to it fails here before it makes existing files
 * unreadable.
 */
#include "codec/header.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

namespace {

using codec::header_fault;

TEST(HeaderImage, LaysOutEveryByte) {
    const auto image = codec::make_header_image('S', 0x12345678U);
    const std::string_view banner(reinterpret_cast<const char*>(image.data()), 72);
    EXPECT_EQ(banner, "This file has been coded by TORVEX V 1.2 which was made by Obrenvaldiske");
    // Offsets 72 to 85: the password marker is at 75, the version numbers at 76 and 78, the method
    // letter at 80 and the checksum from 82, lowest byte first.
    const std::uint8_t tail[] = {0x1A, 0x00, 0x00, 0x54, 0x01, 0x00, 0x02,
                                 0x00, 'S',  0x00, 0x78, 0x56, 0x34, 0x12};
    for (std::size_t i = 0; i < sizeof tail; ++i) {
        SCOPED_TRACE(72 + i);
        EXPECT_EQ(image[72 + i], tail[i]);
    }
}

TEST(HeaderImage, ReadsBackWhatWasWritten) {
    const auto image = codec::make_header_image('X', 0xFFFFFFFAU);
    const auto header = codec::read_header(image);
    EXPECT_EQ(header.password_needed, 0x54);
    EXPECT_EQ(header.major_version, 1);
    EXPECT_EQ(header.minor_version, 2);
    EXPECT_EQ(header.encryption_method, 'X');
    EXPECT_EQ(header.password_checksum, 0xFFFFFFFAU);
    EXPECT_EQ(header.flags[72], 0x1A);
}

TEST(HeaderImage, MissingBytesCountAsZero) {
    auto image = codec::make_header_image('X', 0xAABBCCDDU);
    // 84 bytes keep only the checksum's two low bytes, DD and CC, so 0xAABBCCDD reads back as
    // 0x0000CCDD.
    const auto header = codec::read_header(std::span(image).first(84));
    EXPECT_EQ(header.encryption_method, 'X');
    EXPECT_EQ(header.password_checksum, 0x0000CCDDU);
    EXPECT_EQ(codec::read_header({}).password_needed, 0);
}

// Each patch is an offset and the value written there over a good image; checksum and letter are
// what the caller expects to find in the header.
struct check_case {
    const char* what;
    std::vector<std::pair<std::size_t, std::uint8_t>> patches;
    std::uint32_t checksum;
    std::uint8_t letter;
    header_fault expected;
};

// The order is password, marker, version, method. The rows that break several things at once show
// which fault wins.
TEST(HeaderCheck, FirstFailingCheckInOrder) {
    // The image and the matching rows share this value; right + 1 stands for another password's
    // checksum.
    constexpr std::uint32_t right = 1625;
    const check_case cases[] = {
        {"all good", {}, right, 'X', header_fault::none},
        {"password", {}, right + 1, 'X', header_fault::password_wrong},
        {"marker", {{75, 'U'}}, right, 'X', header_fault::not_coded},
        {"major version", {{76, 2}}, right, 'X', header_fault::other_version},
        {"major version high byte", {{77, 1}}, right, 'X', header_fault::other_version},
        {"minor version", {{78, 1}}, right, 'X', header_fault::other_version},
        {"minor version high byte", {{79, 1}}, right, 'X', header_fault::other_version},
        {"method letter", {}, right, 'S', header_fault::other_method},
        {"password before the rest",
         {{75, 0}, {76, 0}, {80, 'S'}},
         right + 1,
         'X',
         header_fault::password_wrong},
        {"marker before version",
         {{75, 0}, {78, 3}, {80, 'S'}},
         right,
         'X',
         header_fault::not_coded},
        {"version before method", {{79, 1}}, right, 'S', header_fault::other_version},
        {"banner not looked at", {{3, 'Z'}, {72, 0}}, right, 'X', header_fault::none},
        {"reserved byte not looked at", {{81, 0xEE}, {74, 1}}, right, 'X', header_fault::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for every row, so that no patch carries over to the next.
        auto image = codec::make_header_image('X', right);
        for (const auto& [at, value] : c.patches) {
            image[at] = value;
        }
        EXPECT_EQ(codec::check_header(codec::read_header(image), c.checksum, c.letter), c.expected);
    }
}

} // namespace
