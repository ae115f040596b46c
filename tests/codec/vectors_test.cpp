// Coded files worked out apart from this code (vectors/make_vectors.py) and
// frozen as data: the codec must produce them byte for byte and read them back.
#include "codec/header.h"
#include "codec/methods.h"
#include "codec/password.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

bytes slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::map<std::string, std::string> read_facts(const fs::path& path) {
    std::map<std::string, std::string> facts;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto colon = line.find(": ");
        facts[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return facts;
}

std::string from_hex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

bytes transform_in_blocks(codec::block_transform transform, const codec::method_key& key,
                          const bytes& data) {
    bytes out(data.size());
    for (std::size_t at = 0; at < data.size(); at += codec::k_block_size) {
        const std::size_t n = std::min(codec::k_block_size, data.size() - at);
        transform(key, std::span(data).subspan(at, n), std::span(out).subspan(at, n));
    }
    return out;
}

std::vector<fs::path> vector_names() {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(QV_VECTORS_DIR)) {
        if (entry.path().extension() == ".qvc") {
            names.push_back(entry.path());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GoldenVectors, CodecWritesThemAndReadsThemBack) {
    const auto names = vector_names();
    ASSERT_GE(names.size(), 7U);
    for (const auto& coded_path : names) {
        SCOPED_TRACE(coded_path.filename().string());
        auto facts = read_facts(fs::path(coded_path).replace_extension(".txt"));
        const bytes source = slurp(fs::path(coded_path).replace_extension(".src"));
        const bytes coded = slurp(coded_path);
        const auto* method = codec::find_method(facts["method"].at(0));
        ASSERT_NE(method, nullptr);
        const auto password = from_hex(facts["password_hex"]);
        const auto pk = codec::make_password_key(password);
        EXPECT_EQ(std::to_string(pk.checksum), facts["checksum"]);
        EXPECT_EQ(std::to_string(pk.passnum), facts["passnum"]);

        static codec::method_key key;
        method->prepare_key(pk.passnum, key);
        const auto image = codec::make_header_image(method->header_letter, pk.checksum);
        bytes written(image.begin(), image.end());
        const bytes data = transform_in_blocks(method->coder_transform, key, source);
        written.insert(written.end(), data.begin(), data.end());
        EXPECT_EQ(written, coded);

        ASSERT_GE(coded.size(), codec::k_header_size);
        const auto header = codec::read_header(coded);
        EXPECT_EQ(codec::check_header(header, pk.checksum, method->header_letter),
                  codec::header_fault::none);
        const bytes stored(coded.begin() + codec::k_header_size, coded.end());
        EXPECT_EQ(transform_in_blocks(method->decoder_transform, key, stored), source);
    }
}

} // namespace
