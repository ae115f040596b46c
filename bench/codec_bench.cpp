// Bytes per second of each block transform on 25000-byte blocks.
#include "codec/methods.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

// Both buffers and the key have static storage, so every benchmark reuses them and run_transform
// must refill the source and the key each time.
std::array<std::uint8_t, codec::k_block_size> g_source;
std::array<std::uint8_t, codec::k_block_size> g_destination;
codec::method_key g_key;

// With coder false the decoder runs on the same byte pattern as the coder, not on coded data; its
// speed is measured, its result is not checked.
void run_transform(benchmark::State& state, const codec::method_record& method, bool coder) {
    for (std::size_t i = 0; i < g_source.size(); ++i) {
        g_source[i] = static_cast<std::uint8_t>(i * 131 + 7);
    }
    // The key is prepared before the timed loop, so the cost of building tables stays out of the
    // figure.
    method.prepare_key(0x5EED1234U, g_key);
    const codec::block_transform transform =
        coder ? method.coder_transform : method.decoder_transform;
    for (auto _ : state) {
        transform(g_key, g_source, g_destination);
        // These two calls make the compiler treat the output as used; without them it could drop
        // the stores.
        benchmark::DoNotOptimize(g_destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(codec::k_block_size));
}

void BM_encrypt(benchmark::State& s) {
    run_transform(s, codec::k_crypt, true);
}
void BM_decrypt(benchmark::State& s) {
    run_transform(s, codec::k_crypt, false);
}
void BM_encipher(benchmark::State& s) {
    run_transform(s, codec::k_cipher, true);
}
void BM_decipher(benchmark::State& s) {
    run_transform(s, codec::k_cipher, false);
}
void BM_encode(benchmark::State& s) {
    run_transform(s, codec::k_code, true);
}
void BM_decode(benchmark::State& s) {
    run_transform(s, codec::k_code, false);
}

BENCHMARK(BM_encrypt);
BENCHMARK(BM_decrypt);
BENCHMARK(BM_encipher);
BENCHMARK(BM_decipher);
BENCHMARK(BM_encode);
BENCHMARK(BM_decode);

} // namespace

BENCHMARK_MAIN();
