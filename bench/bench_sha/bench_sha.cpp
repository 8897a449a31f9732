// SHA-1 throughput of the component against OpenSSL's SHA-1 on the same
// data: one large message in 1 MiB pieces, and many short texts the size of
// a password or a signature row. The ratio is our large-message time over
// OpenSSL's.
#include <openssl/evp.h>
#include <sys/resource.h>

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "bench/BenchCheck.h"
#include "crypto/SHA.h"

namespace {
using Clock = std::chrono::steady_clock;

// Runs f the given number of times and returns the shortest wall time in seconds; the first run
// replaces the 1e9 start.
double best(int runs, const std::function<void()>& f) {
    double b = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        b = std::min(b, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return b;
}

QByteArray ours(const QByteArray& data, qsizetype piece) {
    TSHA sha;
    sha.Init();
    // Feeds data in pieces of piece bytes, the last one possibly shorter: 128 MiB in 1 MiB pieces
    // is 128 Update calls, and 100 bytes with piece 100 is a single call.
    for (qsizetype pos = 0; pos < data.size(); pos += piece)
        sha.Update(data.constData() + pos, uint32_t(std::min(piece, data.size() - pos)));
    sha.Final();
    return sha.GetDigest();
}

QByteArray theirs(EVP_MD_CTX* ctx, const QByteArray& data, qsizetype piece) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // One context serves every call because EVP_DigestInit_ex resets it for each message; the &&
    // chain skips the later OpenSSL calls after the first failure, and the check then reports it.
    bool ok = EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr) == 1;
    for (qsizetype pos = 0; pos < data.size(); pos += piece)
        ok = ok && EVP_DigestUpdate(ctx, data.constData() + pos, size_t(std::min(piece, data.size() - pos))) == 1;
    ok = ok && EVP_DigestFinal_ex(ctx, md, &len) == 1;
    bench::check(ok && len == 20, "OpenSSL's SHA-1 failed");
    return QByteArray(reinterpret_cast<const char*>(md), int(len));
}

int run() {
    const qsizetype size = 128 * 1024 * 1024;
    QByteArray data(size, '\0');
    std::mt19937 rng(1);
    // Seed 1 makes the 128 MiB of pseudo-random data the same on every run; each byte takes the
    // low eight bits of a generator output.
    for (char& c : data) c = char(rng());
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();

    bench::check(ctx != nullptr, "OpenSSL gave no digest context");
    // The digests are compared before any timing, for the large message and for a 100-byte one.
    bench::check(ours(data, 1 << 20) == theirs(ctx, data, 1 << 20), "digests of the large message differ");
    bench::check(ours(data.left(100), 100) == theirs(ctx, data.left(100), 100), "digests of a short text differ");
    const double oursBig = best(3, [&] { ours(data, 1 << 20); });
    const double theirsBig = best(3, [&] { theirs(ctx, data, 1 << 20); });

    // 200,000 short texts of 100 bytes.
    const int count = 200000;
    const QByteArray shortText = data.left(100);
    const double oursShort = best(3, [&] {
        for (int i = 0; i < count; ++i) ours(shortText, 100);
    });
    const double theirsShort = best(3, [&] {
        for (int i = 0; i < count; ++i) theirs(ctx, shortText, 100);
    });
    EVP_MD_CTX_free(ctx);

    // Throughput is MiB over the best time in seconds, and the short case is 200,000 texts over
    // its best time.
    const double mib = double(size) / (1024.0 * 1024.0);
    std::printf("%-22s %14s %14s\n", "case", sha_detail::HasShaExtensions() ? "ours (SHA ext)" : "ours (portable)",
                "OpenSSL");
    std::printf("%-22s %11.1f MB/s %11.1f MB/s\n", "128 MiB message", mib / oursBig, mib / theirsBig);
    std::printf("%-22s %9.0f hash/s %9.0f hash/s\n", "100-byte texts", count / oursShort, count / theirsShort);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // A ratio above 1 means the component takes longer than OpenSSL on the large message.
    std::printf("bench_sha: ratio %.3f peak_mib %.1f\n", oursBig / theirsBig, double(ru.ru_maxrss) / 1024.0);
    return 0;
}
}  // namespace

int main() { return bench::guarded("bench_sha", run); }
