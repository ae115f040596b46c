/*
 * Codes and decodes a block by XOR with one byte reduced from passnum. Encrypting and decrypting
 * are the same operation, so both must be given the same passnum.
 */
#include "transforms.h"

namespace codec {
namespace {

void xor_block(std::uint8_t key, std::span<const std::uint8_t> source,
               std::span<std::uint8_t> destination) {
    const std::uint8_t* in = source.data();
    std::uint8_t* out = destination.data();
    const std::size_t n = source.size();
    for (std::size_t j = 0; j < n; ++j) {
        out[j] = static_cast<std::uint8_t>(in[j] ^ key);
    }
}

// The result lies between 0 and 254; passnum 1000 gives 235.
std::uint8_t crypt_key_byte(std::uint32_t passnum) {
    return static_cast<std::uint8_t>(passnum % 255U);
}

} // namespace

void encrypt(std::uint32_t passnum, std::span<const std::uint8_t> source,
             std::span<std::uint8_t> destination) {
    xor_block(crypt_key_byte(passnum), source, destination);
}

// A second XOR with the same byte restores the first value: with key 0xEB, 0x41 becomes 0xAA and
// then 0x41 again.
void decrypt(std::uint32_t passnum, std::span<const std::uint8_t> source,
             std::span<std::uint8_t> destination) {
    xor_block(crypt_key_byte(passnum), source, destination);
}

} // namespace codec
