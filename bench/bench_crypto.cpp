// RC4 and MD5 throughput of the runtime's own code beside OpenSSL's libcrypto, for 64 KiB and
// 16 MiB inputs. The first run of each checks that both give the same bytes.
#include "crypto/MD5.h"
#include "crypto/RC4Crypt.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

// The one-shot RC4 and MD5 calls are deprecated in OpenSSL 3 but are its plainest fast paths.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/md5.h>
#include <openssl/rc4.h>

namespace {

std::string input(size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    return bytes;
}

const std::string& key() {
    return VELD::RC4Crypt::rcKey;
}

std::string opensslRc4(const std::string& data) {
    RC4_KEY schedule;
    RC4_set_key(&schedule, static_cast<int>(key().size()), reinterpret_cast<const unsigned char*>(key().data()));
    std::string out(data.size(), '\0');
    RC4(&schedule, data.size(), reinterpret_cast<const unsigned char*>(data.data()),
        reinterpret_cast<unsigned char*>(&out[0]));
    return out;
}

std::string veldRc4(const std::string& data) {
    return VELD::RC4Crypt::RC4Buffer(data.data(), static_cast<int>(data.size()), key().c_str());
}

std::string opensslMd5(const std::string& data) {
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest) {
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 15]);
    }
    return text;
}

std::string veldMd5(const std::string& data) {
    VELD::MD5 md5;
    md5.update(data.data(), static_cast<unsigned>(data.size()));
    return md5.toString();
}

void agreeOrAbort(const std::string& ours, const std::string& theirs, const char* what) {
    if (ours != theirs) {
        fprintf(stderr, "bench_crypto: %s differs from OpenSSL's\n", what);
        abort();
    }
}

template <std::string (*Transform)(const std::string&)> void Throughput(benchmark::State& state) {
    const std::string data = input(static_cast<size_t>(state.range(0)));
    agreeOrAbort(veldRc4(data), opensslRc4(data), "RC4");
    agreeOrAbort(veldMd5(data), opensslMd5(data), "MD5");
    for (auto _ : state)
        benchmark::DoNotOptimize(Transform(data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void RC4_Veld(benchmark::State& state) {
    Throughput<veldRc4>(state);
}
void RC4_OpenSSL(benchmark::State& state) {
    Throughput<opensslRc4>(state);
}
void MD5_Veld(benchmark::State& state) {
    Throughput<veldMd5>(state);
}
void MD5_OpenSSL(benchmark::State& state) {
    Throughput<opensslMd5>(state);
}

} // namespace

#pragma GCC diagnostic pop

BENCHMARK(RC4_Veld)->Arg(64 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(RC4_OpenSSL)->Arg(64 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(MD5_Veld)->Arg(64 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(MD5_OpenSSL)->Arg(64 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
