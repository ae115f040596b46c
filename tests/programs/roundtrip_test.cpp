// Files coded by qvcode decode back byte for byte with qvdecode, for every
// method and for sizes around the 25000-byte block.
#include "codec/password.h"
#include "program_fixture.h"

#include <filesystem>
#include <fstream>

namespace {

// Runs the coder and then the decoder over scratch files and compares bytes, header fields and
// exit status. A coded file is an 86-byte header followed by as many data bytes as the source has;
// the method letter sits at offset 80 and the password checksum at 82 to 85, lowest byte first.
// Tests pass src to coded to back and reuse those names from case to case. One table of option,
// stored letter and status serves the tests that go through all three methods.
struct method_case {
    const char* option;
    char letter;
    int status;
};
// Success is 2, 4 or 8 depending on the method, not 0.
constexpr method_case k_methods[] = {{"X", 'X', 2}, {"S", 'S', 4}, {"F", 'F', 8}};

class RoundTrip : public ProgramTest {};

TEST_F(RoundTrip, EveryMethodAndSizeAroundTheBlock) {
    // Covers an empty file, a single byte, one byte either side of a full block, two blocks plus
    // one byte, and 3145735 bytes, which is 125 full blocks and a last one of 20735.
    const std::size_t sizes[] = {0, 1, 24999, 25000, 25001, 50001, 3 * 1024 * 1024 + 7};
    for (const auto& m : k_methods) {
        for (const std::size_t n : sizes) {
            SCOPED_TRACE(std::string(m.option) + " " + std::to_string(n));
            const bytes source = pattern(n, static_cast<unsigned>(n));
            write_file(path("src"), source);
            const auto coded = qvcode({m.option, path("src"), path("coded"), "Tr0ub4dor&3"});
            EXPECT_EQ(coded.status, m.status);
            EXPECT_EQ(coded.out, "");
            EXPECT_EQ(coded.err, "");
            const bytes file = read_file(path("coded"));
            // Stops the test on a wrong size, because the lines below index into the header; with
            // n = 0 the file still has offsets up to 85.
            ASSERT_EQ(file.size(), n + 86);
            EXPECT_EQ(file[80], m.letter);
            const auto key = codec::make_password_key("Tr0ub4dor&3");
            // The bytes are promoted to int, so a top byte of 0x80 or more makes the left side
            // negative; the checksum is cast to int to match.
            EXPECT_EQ(file[82] | file[83] << 8 | file[84] << 16 | file[85] << 24,
                      static_cast<int>(key.checksum));
            // An empty source has no data that could differ. For S and F even a single byte must
            // come out changed.
            if (n > 0 && m.letter != 'X') {
                EXPECT_NE(bytes(file.begin() + 86, file.end()), source);
            }

            const auto decoded = qvdecode({m.option, path("coded"), path("back"), "Tr0ub4dor&3"});
            EXPECT_EQ(decoded.status, m.status);
            EXPECT_EQ(decoded.err, "");
            EXPECT_EQ(read_file(path("back")), source);
        }
    }
}

// A vector is three files with one stem: .qvc holds the coded bytes, .src the source and .txt the
// facts. Comparing with stored bytes catches a format change made alike in coder and decoder,
// which a round trip would miss.
TEST_F(RoundTrip, CodedFilesMatchTheGoldenVectors) {
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QV_VECTORS_DIR)) {
        if (entry.path().extension() != ".qvc") {
            continue;
        }
        ++seen;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream facts(std::filesystem::path(entry.path()).replace_extension(".txt"));
        std::string method, hex;
        for (std::string line; std::getline(facts, line);) {
            // In "method: X" the separator is at 6, so the value starts at 8. A line that ends
            // right after the separator gives an empty value.
            const auto value = line.substr(line.find(": ") + 2);
            if (line.starts_with("method: ")) {
                method = value;
            } else if (line.starts_with("password_hex: ")) {
                hex = value;
            }
        }
        std::string password;
        // Two hex digits make one byte, so "4d81" becomes 0x4D 0x81; this lets the facts file hold
        // passwords that are not plain text.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            password += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        const std::string source = std::filesystem::path(entry.path()).replace_extension(".src");
        const std::string typed = typed_for(tested_programs(), password);
        // The status depends on the vector's method, so it is only bounded here; the byte
        // comparison that follows decides.
        EXPECT_LT(qvcode({method, source, path("coded"), typed}).status, 16);
        EXPECT_EQ(read_file(path("coded")), read_file(entry.path()));
        EXPECT_LT(qvdecode({method, entry.path(), path("back"), typed}).status, 16);
        EXPECT_EQ(read_file(path("back")), read_file(source));
    }
    // Without this, a directory holding no vectors would pass with the loop body never run.
    EXPECT_GE(seen, 7);
}

TEST_F(RoundTrip, OnlyTheFirstCharacterOfTheOptionCountsInBothPrograms) {
    struct option_case {
        const char* option;
        char letter;
        int status;
    };
    // The header holds the capital letter whatever was typed: "x" and "Xylophone" both store X.
    const option_case cases[] = {{"x", 'X', 2},          {"Xylophone", 'X', 2}, {"s", 'S', 4},
                                 {"S-anything", 'S', 4}, {"f", 'F', 8},         {"Fx", 'F', 8}};
    write_file(path("src"), pattern(1000));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(qvcode({c.option, path("src"), path("coded"), "pw"}).status, c.status);
        EXPECT_EQ(read_file(path("coded")).at(80), c.letter);
        EXPECT_EQ(qvdecode({c.option, path("coded"), path("back"), "pw"}).status, c.status);
        EXPECT_EQ(read_file(path("back")), pattern(1000));
    }
}

TEST_F(RoundTrip, EmptyPasswordCodesCryptDataUnchanged) {
    write_file(path("src"), pattern(300));
    EXPECT_EQ(qvcode({"X", path("src"), path("coded"), ""}).status, 2);
    const bytes coded = read_file(path("coded"));
    EXPECT_EQ(bytes(coded.begin() + 86, coded.end()), pattern(300));
    // Without shifts, the OR is 0 only when all four checksum bytes are 0.
    EXPECT_EQ(coded[82] | coded[83] | coded[84] | coded[85], 0);
}

// A password typed on a UTF-8 keyboard opens the file the DOS keyboard's code
// page 437 bytes coded, and the other way round; one that does not convert
// counts as its own bytes.
TEST_F(RoundTrip, PasswordsCountAsTheDosKeyboardTypedThem) {
    struct password_case {
        const char* what;
        std::string typed;
        std::string dos_bytes;
    };
    // C3 BC in UTF-8 is the single byte 81 in code page 437. That page has no small o with a
    // slash, so the whole fourth password stays as typed, although its first letter alone would
    // convert. The last row is not valid UTF-8.
    const password_case cases[] = {
        {"ASCII", "secret", "secret"},
        {"Mueller", "M\xC3\xBCller", "\x4D\x81\x6C\x6C\x65\x72"},
        {"naive cafe", "na\xC3\xAFve caf\xC3\xA9", "na\x8Bve caf\x82"},
        {"o slash stands as typed", "\xC3\x86r\xC3\xB8", "\xC3\x86r\xC3\xB8"},
        {"raw bytes", "\xFF\xFE\x81", "\xFF\xFE\x81"},
    };
    const bytes source = pattern(60000);
    write_file(path("src"), source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The key comes from the DOS bytes, so the checksum in the header must match them
        // whichever form was typed.
        const auto key = codec::make_password_key(c.dos_bytes);
        const std::string typed = typed_for(tested_programs(), c.typed);
        const std::string dos_bytes = typed_for(tested_programs(), c.dos_bytes);
        for (const auto& [option, status] : {std::pair{"X", 2}, std::pair{"S", 4}}) {
            SCOPED_TRACE(option);
            // Coded as typed today, decoded as the DOS machine typed it.
            ASSERT_EQ(qvcode({option, path("src"), path("coded"), typed}).status, status);
            const bytes coded = read_file(path("coded"));
            EXPECT_EQ(static_cast<std::uint32_t>(coded[82] | coded[83] << 8 | coded[84] << 16 |
                                                 coded[85] << 24),
                      key.checksum);
            // Removed so that a decoder that writes nothing cannot pass on the file left by the
            // previous run.
            std::filesystem::remove(path("back"));
            EXPECT_EQ(qvdecode({option, path("coded"), path("back"), dos_bytes}).status, status);
            EXPECT_EQ(read_file(path("back")), source);
            // Coded as the DOS machine typed it, decoded as typed today.
            ASSERT_EQ(qvcode({option, path("src"), path("coded"), dos_bytes}).status, status);
            std::filesystem::remove(path("back"));
            EXPECT_EQ(qvdecode({option, path("coded"), path("back"), typed}).status, status);
            EXPECT_EQ(read_file(path("back")), source);
        }
    }
}

// Text files made on DOS and Windows hold CR LF, and often a Ctrl-Z at the
// end: nothing in them is a line end or an end of file to the programs.
TEST_F(RoundTrip, LineEndsAndEndOfFileBytesComeBackIdentical) {
    const std::string text = "CR LF\r\nlone LF\nlone CR\r\x1A\r\n\x1A\x1A";
    bytes source;
    // The text is 28 bytes long, which does not divide 25000, so the block boundaries within the
    // 112000 bytes cut it at different places.
    for (int i = 0; i < 4000; ++i) {
        source.insert(source.end(), text.begin(), text.end());
    }
    write_file(path("src"), source);
    for (const auto& m : k_methods) {
        SCOPED_TRACE(m.option);
        EXPECT_EQ(qvcode({m.option, path("src"), path("coded"), "pw"}).status, m.status);
        // Checks the coder alone: a byte it added or dropped could otherwise be hidden by a
        // decoder that did the reverse.
        EXPECT_EQ(read_file(path("coded")).size(), source.size() + 86);
        EXPECT_EQ(qvdecode({m.option, path("coded"), path("back"), "pw"}).status, m.status);
        EXPECT_EQ(read_file(path("back")), source);
    }
}

TEST_F(RoundTrip, NamesOutsideAsciiWork) {
    // The name mixes UTF-8 sequences of two, three and four bytes with spaces.
    const std::string source = path("na\xC3\xAFve \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80.txt");
    const std::string coded = path("M\xC3\xBCller.qvc");
    write_file(source, pattern(30000));
    EXPECT_EQ(qvcode({"F", source, coded, "pw"}).status, 8);
    EXPECT_EQ(read_file(coded).size(), 30086U);
    EXPECT_EQ(qvdecode({"F", coded, path("\xC3\xA9t\xC3\xA9"), "pw"}).status, 8);
    EXPECT_EQ(read_file(path("\xC3\xA9t\xC3\xA9")), pattern(30000));
}

} // namespace
