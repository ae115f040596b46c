#pragma once
// The password checksum stored in every coded file, and the run's key.
#include <cstdint>
#include <string_view>

namespace codec {

struct password_key {
    std::uint32_t checksum; // stored in the header's password_checksum
    std::uint32_t passnum;  // checksum plus the password's length, wrapping
};

// One term per byte: the byte as a signed 8-bit value times its position,
// formed in 16-bit arithmetic and sign-extended, so the first byte adds nothing
// and bytes from 0x80 up subtract. The sum and passnum wrap modulo 2^32.
constexpr password_key make_password_key(std::string_view password) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < password.size(); ++i) {
        const auto c = static_cast<std::int8_t>(static_cast<unsigned char>(password[i]));
        const auto product = static_cast<std::uint32_t>(c) * static_cast<std::uint32_t>(i);
        const auto term = static_cast<std::int16_t>(static_cast<std::uint16_t>(product));
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(term));
    }
    return {sum, sum + static_cast<std::uint32_t>(password.size())};
}

} // namespace codec
