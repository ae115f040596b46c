#pragma once
// The method records: everything the passes need to know about a method, so
// each pass is written once for all of them.
#include "header.h"
#include "transforms.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace codec {

// Key material of one run, filled once by the method's key preparation.
struct method_key {
    std::uint32_t passnum = 0;
    key_table codmethod{};
    key_table cod{};
    code_amounts amounts{};
};

using key_preparation = void (*)(std::uint32_t passnum, method_key& key);
using block_transform = void (*)(const method_key& key, std::span<const std::uint8_t> source,
                                 std::span<std::uint8_t> destination);

struct method_record {
    std::string_view name;
    std::array<char, 2> option_letters;
    std::uint8_t header_letter;
    std::string_view coder_word;
    std::string_view decoder_word;
    std::string_view mismatch_message;
    std::string_view header_read_message; // the decoder's text when the header can't be read
    int exit_status;
    key_preparation prepare_key;
    block_transform coder_transform;
    block_transform decoder_transform;
};

extern const method_record k_crypt;
extern const method_record k_cipher;
extern const method_record k_code;

// The record whose option letters hold the first character of an option
// argument, or nullptr.
const method_record* find_method(char option);

// The decoder's words for the header check that failed; empty for none.
std::string_view fault_message(header_fault fault, const method_record& method);

} // namespace codec
