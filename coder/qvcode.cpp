#include "qvcode.h"

#include "codec/header.h"
#include "platform/files.h"
#include "screen/mygrrou.h"

namespace {

constexpr const char* k_title = "Obrenvaldiske's File Coder Version 1.2a";
constexpr const char* k_program = "qvcode";

codec::method_key g_key;

void draw_title() {
    mygrrou::qvcenter(k_title, 4, mygrrou::k_background, mygrrou::k_text_colour);
}

} // namespace

qvrun::failure qvcode_pass(const codec::method_record& method, const char* source_filename,
                           const char* dest_filename, const codec::password_key& password) {
    platform::unique_fd source(platform::open_for_reading(source_filename));
    if (!source) {
        return qvrun::k_opening_source_failed;
    }
    const auto facts = platform::describe_open_file(source.get());
    if (!facts || facts->is_directory) {
        return qvrun::k_opening_source_failed;
    }
    // Coding a file onto itself would empty it before it is read.
    if (platform::names_same_file(source.get(), dest_filename)) {
        return qvrun::k_opening_destination_failed;
    }
    platform::unique_fd destination(platform::open_for_writing(dest_filename));
    if (!destination) {
        return qvrun::k_opening_destination_failed;
    }

    const auto image = codec::make_header_image(method.header_letter, password.checksum);
    if (!platform::write_fully(destination.get(), image)) {
        return qvrun::k_writing_failed;
    }
    method.prepare_key(password.passnum, g_key);
    if (auto failed = qvrun::transfer_blocks(source.get(), destination.get(), facts->length, g_key,
                                             method.coder_transform, method.coder_word.data())) {
        return failed;
    }
    source.close();
    if (!destination.close()) {
        return qvrun::k_writing_failed;
    }
    return std::nullopt;
}

int qvcode_main(int argc, char** argv) {
    return qvrun::run({k_program, draw_title, qvcode_pass}, argc, argv);
}
