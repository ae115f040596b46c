/*
 * Reads and checks the header of a coded file, then decodes the data after it into the
 * destination. The source stays positioned just past the header, so the block transfer starts at
 * the first data byte. The key is prepared only once the header has been accepted.
 */
#include "qvdcodgr.h"

#include "codec/messages.h"
#include "platform/files.h"

#include <array>

namespace {

codec::method_key g_key;

} // namespace

// The caller's header is filled before the checks, so it holds the values read even when a check
// fails; if opening or reading the source fails it is left as it was.
qvrun::failure qvdecode_pass(const codec::method_record& method, const char* source_filename,
                             const char* dest_filename, const codec::password_key& password,
                             codec::qvc_fileheader& header) {
    qvrun::source_file source;
    if (auto failed = qvrun::open_source(source_filename, source)) {
        return failed;
    }

    std::array<std::uint8_t, codec::k_header_size> image{};
    const platform::transfer got =
        platform::read_fully(source.fd.get(), image, qvrun::waiting_hook_for(source.fd.get()));
    if (got.failed) {
        return qvrun::failed_step(method.header_read_message, qvrun::failed_file::source,
                                  got.error);
    }
    // Only the bytes really read are passed on, and read_header supplies zeros for the rest.
    header = codec::read_header(std::span(image).first(got.count));
    const auto fault = codec::check_header(header, password.checksum, method.header_letter);
    if (fault != codec::header_fault::none) {
        return codec::fault_message(fault, method);
    }
    // A file too short to hold a header can pass the checks (its missing
    // bytes count as zero), but it holds no data to decode.
    if (got.count < codec::k_header_size) {
        return method.header_read_message;
    }

    // Opened only after the header is accepted, so a wrong password does not empty an existing
    // destination.
    qvrun::destination_file destination;
    if (auto failed = qvrun::open_destination(source, dest_filename, destination)) {
        return failed;
    }
    method.prepare_key(password.passnum, g_key);
    std::optional<std::uint64_t> data_length;
    // The header has already been consumed: a source of 1086 bytes leaves 1000 to decode. When the
    // length is unknown, data_length stays empty.
    if (source.length) {
        data_length = *source.length - codec::k_header_size;
    }
    if (auto failed =
            qvrun::transfer_blocks(source.fd.get(), destination.fd.get(), data_length, g_key,
                                   method.decoder_transform, method.decoder_word.data())) {
        return failed;
    }
    return qvrun::close_files(source, destination);
}
