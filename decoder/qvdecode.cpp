#include "qvdecode.h"

#include "qvdcodgr.h"
#include "screen/program_frame.h"
#include "screen/program_help.h"

codec::qvc_fileheader header;

namespace {

constexpr const char* k_program = "qvdecode";

qvrun::failure decode_into_header(const codec::method_record& method, const char* source_filename,
                                  const char* dest_filename, const codec::password_key& password) {
    return qvdecode_pass(method, source_filename, dest_filename, password, header);
}

} // namespace

void title() {
    mygrrou::draw_title(mygrrou::k_decoder_title);
}

int qvdecode_main(int argc, char** argv) {
    return qvrun::run({k_program, mygrrou::k_decoder_purpose, title, decode_into_header, true},
                      argc, argv);
}
