// The header check and the whole decoding pass of each method on arbitrary
// bytes as the coded file: the run ends with success or one of the decoder's
// own texts, and never touches memory it should not.
#include "codec/header.h"
#include "codec/password.h"
#include "decoder/qvdcodgr.h"
#include "fuzz_input.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

bool is_decoder_text(std::string_view message, const codec::method_record& method) {
    static constexpr std::array<std::string_view, 6> k_texts{
        "Password wrong",
        "File not coded by TORVEX V 1.2",
        "File coded with different vesion of TORVEX",
        "Error in reading source file",
        "Error in opening destination file",
        "Error in writing to destination file",
    };
    for (const auto text : k_texts) {
        if (message == text) {
            return true;
        }
    }
    return message == method.mismatch_message || message == method.header_read_message;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static memory_file source("coded");
    static memory_file destination("decoded");
    const fuzz_case c = split_input(data, size);
    const auto key = codec::make_password_key(c.password);

    std::vector<std::uint8_t> coded(c.payload.begin(), c.payload.end());
    // With the flag, the header is made to pass, so the data path is reached.
    if (c.flag) {
        const auto image = codec::make_header_image(c.method->header_letter, key.checksum);
        for (std::size_t i = 0; i < image.size() && i < coded.size(); ++i) {
            coded[i] = image[i];
        }
    }
    source.fill(coded);
    codec::qvc_fileheader header;
    const auto failed =
        qvdecode_pass(*c.method, source.name().c_str(), destination.name().c_str(), key, header);
    if (failed && !is_decoder_text(failed->message, *c.method)) {
        std::abort();
    }
    if (!failed && coded.size() < codec::k_header_size) {
        std::abort(); // a file shorter than its header never decodes
    }
    if (!failed && destination.contents().size() != coded.size() - codec::k_header_size) {
        std::abort();
    }
    return 0;
}
