#pragma once
// The block transforms of the three methods and their key material. Pure:
// no I/O, no drawing, no allocation. Every transform maps byte j of the source
// to byte j of the destination alone, so source and destination may be the
// same span; the destination must be at least as long as the source.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace codec {

inline constexpr std::size_t k_block_size = 25000;

// A Cipher key table, entries 1 to 6 (entry 0 unused): 1-5 the order of visits
// within a group of five, 6 the signed shift.
using key_table = std::array<std::int16_t, 7>;

// The Cipher key schedule: picks 1-5 in drawn order (a permutation of 1 to 5)
// and the shift 1-6, all drawn from a running value that starts at passnum.
key_table cipher_key_schedule(std::uint32_t passnum);

// The decoder's table: entries 1-5 inverted, the shift negated.
key_table cipher_decoder_table(const key_table& codmethod);

// Crypt: every byte XOR (passnum mod 255); its own inverse.
void encrypt(std::uint32_t passnum, std::span<const std::uint8_t> source,
             std::span<std::uint8_t> destination);
void decrypt(std::uint32_t passnum, std::span<const std::uint8_t> source,
             std::span<std::uint8_t> destination);

// Cipher: each byte substituted under the shift in entry 6 of the table
// (positive for encipher, negative for decipher). Bytes never change places,
// so the order of visits within a group does not change the result.
void encipher(const key_table& code_method, std::span<const std::uint8_t> source,
              std::span<std::uint8_t> destination);
void decipher(const key_table& code_method, std::span<const std::uint8_t> source,
              std::span<std::uint8_t> destination);

// Code: the amounts 1-10 added per position restart from passnum at every
// block, so one table of a block's amounts serves the whole run.
using code_amounts = std::array<std::uint8_t, k_block_size>;
void make_code_amounts(std::uint32_t passnum, code_amounts& amounts);

// The source is at most one block; position j takes amounts[j].
void encode(const code_amounts& amounts, std::span<const std::uint8_t> source,
            std::span<std::uint8_t> destination);
void decode(const code_amounts& amounts, std::span<const std::uint8_t> source,
            std::span<std::uint8_t> destination);

} // namespace codec
