#include "qvdcodgr.h"

#include "platform/files.h"
#include "platform/terminal.h"

#include <array>

namespace {

constexpr std::string_view k_password_wrong = "Password wrong";
constexpr std::string_view k_not_coded = "File not coded by TORVEX V 1.2";
constexpr std::string_view k_other_version = "File coded with different vesion of TORVEX";

codec::method_key g_key;

qvrun::failure header_failure(codec::header_fault fault, const codec::method_record& method) {
    switch (fault) {
    case codec::header_fault::none:
        return std::nullopt;
    case codec::header_fault::password_wrong:
        return k_password_wrong;
    case codec::header_fault::not_coded:
        return k_not_coded;
    case codec::header_fault::other_version:
        return k_other_version;
    case codec::header_fault::other_method:
        return method.mismatch_message;
    }
    return method.mismatch_message;
}

} // namespace

qvrun::failure qvdecode_pass(const codec::method_record& method, const char* source_filename,
                             const char* dest_filename, const codec::password_key& password,
                             codec::qvc_fileheader& header) {
    platform::unique_fd source(platform::open_for_reading(source_filename));
    if (!source) {
        return qvrun::k_opening_source_failed;
    }
    const auto facts = platform::describe_open_file(source.get());
    if (!facts || facts->is_directory) {
        return qvrun::k_opening_source_failed;
    }

    std::array<std::uint8_t, codec::k_header_size> image{};
    const std::int64_t got = platform::read_fully(
        source.get(), image, facts->length ? nullptr : platform::show_pending_frame);
    if (got < 0) {
        return method.header_read_message;
    }
    header = codec::read_header(std::span(image).first(static_cast<std::size_t>(got)));
    if (auto failed = header_failure(
            codec::check_header(header, password.checksum, method.header_letter), method)) {
        return failed;
    }
    // A file too short to hold a header can pass the checks (its missing
    // bytes count as zero), but it holds no data to decode.
    if (got < static_cast<std::int64_t>(codec::k_header_size)) {
        return method.header_read_message;
    }

    if (platform::names_same_file(source.get(), dest_filename)) {
        return qvrun::k_opening_destination_failed;
    }
    platform::unique_fd destination(platform::open_for_writing(dest_filename));
    if (!destination) {
        return qvrun::k_opening_destination_failed;
    }
    method.prepare_key(password.passnum, g_key);
    std::optional<std::uint64_t> data_length;
    if (facts->length) {
        data_length = *facts->length - codec::k_header_size;
    }
    if (auto failed =
            qvrun::transfer_blocks(source.get(), destination.get(), data_length, g_key,
                                   method.decoder_transform, method.decoder_word.data())) {
        return failed;
    }
    source.close();
    if (!destination.close()) {
        return qvrun::k_writing_failed;
    }
    return std::nullopt;
}
