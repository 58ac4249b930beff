// RC4 and MD5 throughput of the runtime's own code beside OpenSSL's libcrypto, for 16 KiB and
// 16 MiB inputs: Google Benchmark's figures of each, then the two measured in alternating rounds
// with the median ratio of the rounds. The first run of each checks that both give the same bytes.
#include "crypto/MD5.h"
#include "crypto/RC4Crypt.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// Seconds for `repeats` runs of transform over data.
double timed(std::string (*transform)(const std::string&), const std::string& data, int repeats) {
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r)
        benchmark::DoNotOptimize(transform(data));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ours and OpenSSL's in alternating rounds of 32 MiB each, so that a change in the machine's speed
// falls on both; the median of the rounds' ratios.
void sideBySide(const char* what, std::string (*ours)(const std::string&), std::string (*theirs)(const std::string&),
                size_t size) {
    const std::string data = input(size);
    const int repeats = std::max(1, static_cast<int>((size_t{32} << 20) / size));
    std::vector<double> ourRates, theirRates, ratios;
    for (int round = 0; round < 15; ++round) {
        double a = timed(ours, data, repeats), b = timed(theirs, data, repeats);
        ourRates.push_back(size * repeats / a / 1e6);
        theirRates.push_back(size * repeats / b / 1e6);
        ratios.push_back(b / a);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    printf("%-4s %6zu KiB  Veld %7.1f MB/s   OpenSSL %7.1f MB/s   ratio %.2f (goal >= 1.0)\n", what, size >> 10,
           median(ourRates), median(theirRates), median(ratios));
}

} // namespace

#pragma GCC diagnostic pop

BENCHMARK(RC4_Veld)->Arg(16 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(RC4_OpenSSL)->Arg(16 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(MD5_Veld)->Arg(16 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(MD5_OpenSSL)->Arg(16 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    puts("side by side, alternating rounds:");
    for (size_t size : {size_t{16} << 10, size_t{16} << 20}) {
        sideBySide("RC4", veldRc4, opensslRc4, size);
        sideBySide("MD5", veldMd5, opensslMd5, size);
    }
    return 0;
}
