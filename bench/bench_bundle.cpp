// Deciphering the resource bundle at start-up: checks the digest and deciphers the body.
#include "common/shell/BundleCipher.h"

#include <benchmark/benchmark.h>

static void BM_DecipherBundle(benchmark::State& state)
{
    QByteArray body(int(state.range(0)), '\0');
    for (int i = 0; i < body.size(); ++i)
        body[i] = char(i * 131 + (i >> 9));
    const QByteArray file = BundleCipher::encipher(body, BundleCipher::defaultPassPhrase());
    QByteArray out;
    for (auto _ : state) {
        const bool ok = BundleCipher::decipher(file, BundleCipher::defaultPassPhrase(), &out);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecipherBundle)->Arg(64 << 10)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

static void BM_KeyStream(benchmark::State& state)
{
    const QByteArray key(32, '\x5a');
    const QByteArray nonce(12, '\0');
    QByteArray in(int(state.range(0)), 'a');
    QByteArray out(in.size(), '\0');
    for (auto _ : state) {
        BundleCipher::chacha20(key, nonce, 0, in.constData(), out.data(), in.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeyStream)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
