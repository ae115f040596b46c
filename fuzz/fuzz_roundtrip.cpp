// The coding pass followed by the decoding pass on arbitrary data and
// password: the round trip gives the data back, for every method.
#include "codec/password.h"
#include "coder/qvcode.h"
#include "decoder/qvdcodgr.h"
#include "fuzz_input.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static memory_file source("source");
    static memory_file coded("coded");
    static memory_file decoded("decoded");
    const fuzz_case c = split_input(data, size);
    const auto key = codec::make_password_key(c.password);

    source.fill(c.payload);
    if (qvcode_pass(*c.method, source.name().c_str(), coded.name().c_str(), key)) {
        std::abort();
    }
    if (coded.contents().size() != c.payload.size() + 86) {
        std::abort();
    }
    codec::qvc_fileheader header;
    if (qvdecode_pass(*c.method, coded.name().c_str(), decoded.name().c_str(), key, header)) {
        std::abort();
    }
    const std::string back = decoded.contents();
    if (back != std::string(c.payload.begin(), c.payload.end())) {
        std::abort();
    }
    return 0;
}
