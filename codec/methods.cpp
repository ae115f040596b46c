/*
 * Binds each method's texts, exit status, key preparation and transforms into one constant record,
 * so a pass calls through the record and needs no branch per method. find_method picks the record
 * from an option letter; the pass then calls prepare_key and hands the same method_key to a
 * transform. Each transform reads just one field of that key, so the record's own preparation has
 * to run first. fault_message turns a failed header check into text.
 */
#include "methods.h"

#include "messages.h"

#include <utility>

namespace codec {
namespace {

// Enough for Crypt, whose transforms work out their key byte from passnum on each call.
void keep_passnum(std::uint32_t passnum, method_key& key) {
    key.passnum = passnum;
}

// The decoder table is derived from the coder table, so the schedule must come first. Both are
// built whichever direction will run.
void prepare_cipher(std::uint32_t passnum, method_key& key) {
    key.passnum = passnum;
    key.codmethod = cipher_key_schedule(passnum);
    key.cod = cipher_decoder_table(key.codmethod);
}

// The table depends on passnum alone, so it is filled once here and not again for each block.
void prepare_code(std::uint32_t passnum, method_key& key) {
    key.passnum = passnum;
    make_code_amounts(passnum, key.amounts);
}

// A transform over the part of the key material it takes.
template <auto transform, auto material>
void with_key(const method_key& key, std::span<const std::uint8_t> source,
              std::span<std::uint8_t> destination) {
    // Function and member are template arguments, so each use is an ordinary function with the
    // block_transform signature and can be stored in a record; Crypt's becomes
    // encrypt(key.passnum, source, destination).
    transform(key.*material, source, destination);
}

} // namespace

// The extern declaration in methods.h gives this constant external linkage; without it a constexpr
// at namespace scope would be local to this file.
constexpr method_record k_crypt{"Crypt",
                                {'X', 'x'},
                                'X',
                                "Encrypted",
                                "Decrypted",
                                "File not coded with 'Crypt'",
                                messages::reading_failed,
                                2,
                                keep_passnum,
                                with_key<encrypt, &method_key::passnum>,
                                with_key<decrypt, &method_key::passnum>};

// The two directions take different tables. decipher negates entry 6 itself, so it needs cod,
// where a shift of 3 is held as -3; given codmethod it would subtract 253 instead.
constexpr method_record k_cipher{"Cipher",
                                 {'S', 's'},
                                 'S',
                                 "Enciphered",
                                 "Deciphered",
                                 "File not coded with 'Cipher'",
                                 messages::reading_failed,
                                 4,
                                 prepare_cipher,
                                 with_key<encipher, &method_key::codmethod>,
                                 with_key<decipher, &method_key::cod>};

// The third method, kept with its own texts; its header-read text is spelt as
// the decoder has always shown it.
constexpr method_record k_code{"Code",
                               {'F', 'f'},
                               'F',
                               "Encoded",
                               "Decoded",
                               "File not coded with 'Code'",
                               messages::code_header_reading_failed,
                               8,
                               prepare_code,
                               with_key<encode, &method_key::amounts>,
                               with_key<decode, &method_key::amounts>};

// This table alone decides the match, not the records' option_letters, so a new letter needs an
// entry here as well. The pointer refers to a static record and stays valid for the whole run.
const method_record* find_method(char option) {
    // The order in which the option is compared: X, S, x, s, then F, f.
    static constexpr std::array<std::pair<char, const method_record*>, 6> k_order{{
        {'X', &k_crypt},
        {'S', &k_cipher},
        {'x', &k_crypt},
        {'s', &k_cipher},
        {'F', &k_code},
        {'f', &k_code},
    }};
    for (const auto& [letter, record] : k_order) {
        if (option == letter) {
            return record;
        }
    }
    return nullptr;
}

std::string_view fault_message(header_fault fault, const method_record& method) {
    switch (fault) {
    case header_fault::none:
        return {};
    case header_fault::password_wrong:
        return messages::password_wrong;
    case header_fault::not_coded:
        return messages::not_coded;
    case header_fault::other_version:
        return messages::other_version;
    // Leaves the switch because this text differs by method and comes from the record.
    case header_fault::other_method:
        break;
    }
    return method.mismatch_message;
}

} // namespace codec
