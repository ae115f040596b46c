// Files by name on the system the tests run on: bytes pass untouched, the
// same file is known by any name, and lengths go past 32 bits.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

// Names go to the platform layer as UTF-8 on every system.
std::string name_of(const fs::path& path) {
    // In C++20 u8string() has char8_t elements, so the bytes are copied over unchanged. On
    // Windows, string() would convert to the code page instead and could lose characters.
    const std::u8string utf8 = path.u8string();
    return {utf8.begin(), utf8.end()};
}

class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder carries the test's name, so tests of this fixture don't meet in one place. It
        // is removed first because a run that was cut off may have left files behind.
        dir_ = fs::temp_directory_path() / (std::string("qv-files-") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code, a removal that fails does not throw out of the teardown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string path(const char* name) const { return name_of(dir_ / name); }

    // Reads through the standard library and not the platform layer, so a translation made by the
    // platform's writing can't be undone unseen by its reading.
    static bytes slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A failed open ends only this helper, not the test that called it. The result of close() is
    // checked as well, since a system may report a write error only then.
    static void write(const std::string& name, const bytes& data) {
        platform::unique_fd fd(platform::open_for_writing(name.c_str()));
        ASSERT_TRUE(fd);
        EXPECT_FALSE(platform::write_fully(fd.get(), data).failed);
        EXPECT_TRUE(fd.close());
    }

    fs::path dir_;
};

TEST_F(Files, LineEndsAndEndOfFileBytesPassUntouched) {
    // In text mode Windows would write each LF as CR LF, and on reading would fold the pairs again
    // and take 0x1A for the end of the file. Each of these changes the bytes or the count compared
    // below.
    const std::string text = "CR LF\r\nlone LF\nlone CR\r\x1A after Ctrl-Z\x1A\r\n\x00\xFF";
    bytes data;
    for (int i = 0; i < 3000; ++i) {
        data.insert(data.end(), text.begin(), text.end());
    }
    write(path("text"), data);
    EXPECT_EQ(slurp(dir_ / "text"), data);

    platform::unique_fd fd(platform::open_for_reading(path("text").c_str()));
    ASSERT_TRUE(fd);
    const auto facts = platform::describe_open_file(fd.get());
    ASSERT_TRUE(facts.has_value());
    EXPECT_FALSE(facts->is_directory);
    EXPECT_EQ(facts->length, data.size());
    EXPECT_TRUE(platform::is_regular_file(fd.get()));
    // The ten spare bytes make the read stop at the end of the file and not at a full buffer, so
    // bytes too many would show in the count.
    bytes back(data.size() + 10);
    const platform::transfer got = platform::read_fully(fd.get(), back);
    EXPECT_FALSE(got.failed);
    ASSERT_EQ(got.count, data.size()) << "the file is read to its end, past every 0x1A";
    back.resize(got.count);
    EXPECT_EQ(back, data);
}

TEST_F(Files, SameFileIsKnownByAnyNameAndOnlyIt) {
    write(path("coded"), {1, 2, 3});
    write(path("other"), {1, 2, 3});
    // A hard link is an equal second name that no tidying of paths could reveal, so the answer has
    // to come from the file itself. The other file has the same content, which rules out comparing
    // bytes.
    fs::create_hard_link(dir_ / "coded", dir_ / "hard");
    platform::unique_fd fd(platform::open_for_reading(path("coded").c_str()));
    ASSERT_TRUE(fd);
    EXPECT_TRUE(platform::names_same_file(fd.get(), path("coded").c_str()));
    EXPECT_TRUE(platform::names_same_file(fd.get(), path("hard").c_str()));
    EXPECT_TRUE(platform::names_same_file(fd.get(), name_of(dir_ / "." / "coded").c_str()));
    EXPECT_FALSE(platform::names_same_file(fd.get(), path("other").c_str()))
        << "same content, another file";
    EXPECT_FALSE(platform::names_same_file(fd.get(), path("missing").c_str()));
}

TEST_F(Files, LengthsPastFourGibibytes) {
    // This is 4294967301; a length cut to 32 bits would come back as 5. Resizing sets the length
    // without writing the data, which costs hardly any space where the file system keeps holes.
    constexpr std::uint64_t k_length = (std::uint64_t{1} << 32) + 5;
    write(path("large"), {});
    fs::resize_file(dir_ / "large", k_length);
    platform::unique_fd fd(platform::open_for_reading(path("large").c_str()));
    ASSERT_TRUE(fd);
    const auto facts = platform::describe_open_file(fd.get());
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->length, k_length);
}

TEST_F(Files, NamesOutsideAsciiWork) {
    // The characters take two, three and four bytes in UTF-8, and the last one is a surrogate pair
    // in UTF-16. Reading back through fs::path shows that the file got this very name, and not a
    // garbled one that the platform layer would find again by the same mistake.
    const fs::path name = dir_ / fs::path(u8"na\u00efve \u6771\u4eac \U0001F600.txt");
    write(name_of(name), {'o', 'k'});
    EXPECT_EQ(slurp(name), (bytes{'o', 'k'}));
    platform::unique_fd fd(platform::open_for_reading(name_of(name).c_str()));
    EXPECT_TRUE(fd);
}

TEST_F(Files, MissingFileAndMissingFolderDoNotOpen) {
    EXPECT_LT(platform::open_for_reading(path("missing").c_str()), 0);
    // Opening for writing creates a file but not the folder it should stand in.
    EXPECT_LT(platform::open_for_writing(name_of(dir_ / "gone" / "file").c_str()), 0);
}

} // namespace
