/*
 * Adds a small amount to each byte by its position in the block, or subtracts it again.
 * make_code_amounts has to fill the table first; encode and decode then take the same table, and
 * since both wrap modulo 256, decoding undoes encoding.
 */
#include "transforms.h"

namespace codec {

// Each amount is taken off the state that yields the next one. From passnum 100 the amounts start
// 6, 4, 3 while the state goes 100, 94, 90, 87.
void make_code_amounts(std::uint32_t passnum, code_amounts& amounts) {
    const std::uint32_t zn = passnum;
    std::uint32_t state = passnum;
    for (auto& amount : amounts) {
        // A state under 4 would give a zero quotient, so it restarts from passnum: for 100 that is
        // 101 * 26 = 2626.
        if (state < 4) {
            state = (zn + 1U) * 26U;
        }
        // The quotient's low 16 bits are read as signed: state 131072 gives -32768, remainder -8,
        // brought up to 2, so the amount is 3.
        const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(state / 4U));
        auto remainder = static_cast<std::int16_t>(low % 10);
        if (remainder < 0) {
            remainder = static_cast<std::int16_t>(remainder + 10);
        }
        const auto nf = static_cast<std::uint8_t>(remainder + 1);
        state -= nf;
        amount = nf;
    }
}

void encode(const code_amounts& amounts, std::span<const std::uint8_t> source,
            std::span<std::uint8_t> destination) {
    const std::uint8_t* in = source.data();
    const std::uint8_t* add = amounts.data();
    std::uint8_t* out = destination.data();
    // The cap keeps j inside the table; source bytes past one block are not processed.
    const std::size_t n = source.size() < k_block_size ? source.size() : k_block_size;
    for (std::size_t j = 0; j < n; ++j) {
        out[j] = static_cast<std::uint8_t>(in[j] + add[j]);
    }
}

void decode(const code_amounts& amounts, std::span<const std::uint8_t> source,
            std::span<std::uint8_t> destination) {
    const std::uint8_t* in = source.data();
    const std::uint8_t* sub = amounts.data();
    std::uint8_t* out = destination.data();
    const std::size_t n = source.size() < k_block_size ? source.size() : k_block_size;
    for (std::size_t j = 0; j < n; ++j) {
        out[j] = static_cast<std::uint8_t>(in[j] - sub[j]);
    }
}

} // namespace codec
