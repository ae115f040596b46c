/*
 * Runs the coding pass and hands it, with the coder's title and purpose, to the shared program
 * run. The pass opens both files, writes the header, prepares the key and then streams the blocks,
 * returning at the first step that fails.
 */
#include "qvcode.h"

#include "codec/header.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "screen/program_frame.h"
#include "screen/program_help.h"

namespace {

constexpr const char* k_program = "qvcode";

// Shared by the whole run and overwritten by each pass, so two passes must not run at once. Static
// storage also keeps the 25,000-byte amounts table off the stack.
codec::method_key g_key;

void draw_title() {
    mygrrou::draw_title(mygrrou::k_coder_title);
}

} // namespace

qvrun::failure qvcode_pass(const codec::method_record& method, const char* source_filename,
                           const char* dest_filename, const codec::password_key& password) {
    qvrun::source_file source;
    if (auto failed = qvrun::open_source(source_filename, source)) {
        return failed;
    }
    qvrun::destination_file destination;
    if (auto failed = qvrun::open_destination(source, dest_filename, destination)) {
        return failed;
    }
    // Coded data is binary and can hold control sequences: it never goes to
    // a terminal.
    if (platform::is_terminal(destination.fd.get())) {
        return qvrun::k_opening_destination_failed;
    }

    // The header stores the checksum, not passnum; the decoder works out passnum again from the
    // password it is given.
    const auto image = codec::make_header_image(method.header_letter, password.checksum);
    // Has to precede the first block, since the decoder takes the first 86 bytes as the header.
    if (const auto put = platform::write_fully(destination.fd.get(), image); put.failed) {
        return qvrun::failed_step(qvrun::k_writing_failed, qvrun::failed_file::destination,
                                  put.error);
    }
    method.prepare_key(password.passnum, g_key);
    // data() passes the word without its length, so coder_word must view a whole string literal,
    // which ends in a zero.
    if (auto failed =
            qvrun::transfer_blocks(source.fd.get(), destination.fd.get(), source.length, g_key,
                                   method.coder_transform, method.coder_word.data())) {
        return failed;
    }
    return qvrun::close_files(source, destination);
}

int qvcode_main(int argc, char** argv) {
    return qvrun::run({k_program, mygrrou::k_coder_purpose, draw_title, qvcode_pass, false}, argc,
                      argv);
}
