#include "transforms.h"

namespace codec {
namespace {

// Only the low 16 bits of the quotient count, as a signed number; a negative
// remainder is brought into range by adding the divisor.
std::int16_t signed_residue(std::uint32_t value, std::uint32_t divisor, std::int16_t modulus) {
    const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(value / divisor));
    auto remainder = static_cast<std::int16_t>(low % modulus);
    if (remainder < 0) {
        remainder = static_cast<std::int16_t>(remainder + modulus);
    }
    return static_cast<std::int16_t>(remainder + 1);
}

// A draw reduces the running value before anyone looks at it, so a rejected
// draw still moves the schedule on.
std::int16_t draw(std::uint32_t& running, std::uint32_t divisor) {
    const std::int16_t value = signed_residue(running, divisor, 5);
    running -= static_cast<std::uint32_t>(value);
    return value;
}

bool taken(const key_table& table, int picks_so_far, std::int16_t value) {
    for (int i = 1; i <= picks_so_far; ++i) {
        if (table[static_cast<std::size_t>(i)] == value) {
            return true;
        }
    }
    return false;
}

} // namespace

key_table cipher_key_schedule(std::uint32_t passnum) {
    key_table table{};
    std::uint32_t running = passnum;
    for (int pick = 1; pick <= 5; ++pick) {
        const auto divisor = static_cast<std::uint32_t>(pick);
        std::int16_t value = draw(running, divisor);
        while (taken(table, pick - 1, value)) {
            value = draw(running, divisor);
        }
        table[static_cast<std::size_t>(pick)] = value;
    }
    table[6] = signed_residue(running, 6, 6);
    return table;
}

key_table cipher_decoder_table(const key_table& codmethod) {
    key_table cod{};
    for (std::int16_t i = 1; i <= 5; ++i) {
        cod[static_cast<std::size_t>(codmethod[static_cast<std::size_t>(i)])] = i;
    }
    cod[6] = static_cast<std::int16_t>(-codmethod[6]);
    return cod;
}

// Branch-free forms of the substitutions so the loops vectorise: a carry out
// of c + s is the "passes 255" case, whose result c + s - 255 is one more than
// the wrapped sum; 255 itself always codes to 0, and 0 decodes to 255.
void encipher(const key_table& code_method, std::span<const std::uint8_t> source,
              std::span<std::uint8_t> destination) {
    const auto shift = static_cast<std::uint8_t>(code_method[6]);
    const std::uint8_t* in = source.data();
    std::uint8_t* out = destination.data();
    const std::size_t n = source.size();
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint8_t c = in[j];
        const auto sum = static_cast<std::uint8_t>(c + shift);
        const auto wrapped = static_cast<std::uint8_t>(sum + (sum < c ? 1 : 0));
        out[j] = c == 0xFF ? std::uint8_t{0} : wrapped;
    }
}

void decipher(const key_table& code_method, std::span<const std::uint8_t> source,
              std::span<std::uint8_t> destination) {
    const auto shift = static_cast<std::uint8_t>(-code_method[6]);
    const std::uint8_t* in = source.data();
    std::uint8_t* out = destination.data();
    const std::size_t n = source.size();
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint8_t c = in[j];
        const auto difference = static_cast<std::uint8_t>(c - shift);
        // A borrow shows as a difference above c, the mirror of encipher's
        // carry test; WebAssembly's vectors do this one fast, c < shift not.
        const auto wrapped = static_cast<std::uint8_t>(difference - (difference > c ? 1 : 0));
        out[j] = c == 0 ? std::uint8_t{0xFF} : wrapped;
    }
}

} // namespace codec
