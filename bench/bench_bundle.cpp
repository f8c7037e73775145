// Deciphering the resource bundle at start-up (the digest checked, the body deciphered), for a
// 64 KiB and an 8 MiB body, and the ChaCha20 key stream alone over 8 MiB. No peer does the same
// work: "reference bundle_decipher_64k", "reference bundle_decipher_8m" and
// "reference bundle_keystream_8m" (medians of warmed-up runs). Checked by a second road: the
// deciphered body is the body enciphered, and the key stream run twice gives the input back.
#include "common/shell/BundleCipher.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <string>

namespace {

void BM_DecipherBundle(benchmark::State& state)
{
    QByteArray body(int(state.range(0)), '\0');
    for (int i = 0; i < body.size(); ++i)
        body[i] = char(i * 131 + (i >> 9));
    const QByteArray file = BundleCipher::encipher(body, BundleCipher::defaultPassPhrase());
    QByteArray out;
    bool ok = false;
    const std::string name = state.range(0) >= (1 << 20) ? "bundle_decipher_8m" : "bundle_decipher_64k";
    BenchSupport::timeReference(state, name, [&] {
        ok = BundleCipher::decipher(file, BundleCipher::defaultPassPhrase(), &out);
        benchmark::DoNotOptimize(ok);
    });
    state.SetBytesProcessed(state.range(0));
    BenchSupport::checkOutput(name, ok && out == body ? 0 : 255, 0);
}

void BM_KeyStream(benchmark::State& state)
{
    const QByteArray key(32, '\x5a');
    const QByteArray nonce(12, '\0');
    QByteArray in(int(state.range(0)), 'a');
    for (int i = 0; i < in.size(); ++i)
        in[i] = char(i * 7 + (i >> 11));
    QByteArray out(in.size(), '\0');
    BenchSupport::timeReference(state, "bundle_keystream_8m", [&] {
        BundleCipher::chacha20(key, nonce, 0, in.constData(), out.data(), in.size());
        benchmark::ClobberMemory();
    });
    state.SetBytesProcessed(state.range(0));
    QByteArray back(in.size(), '\0');
    BundleCipher::chacha20(key, nonce, 0, out.constData(), back.data(), out.size());
    BenchSupport::checkOutput("bundle_keystream_8m", back == in && out != in ? 0 : 255, 0);
}

} // namespace

BENCHMARK(BM_DecipherBundle)->Arg(64 << 10)->Arg(8 << 20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyStream)->Arg(8 << 20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] { std::printf("resource bundle cipher, one thread\n"); });
}
