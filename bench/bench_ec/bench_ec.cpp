// Key generations, signatures and verifications per second of the signature
// component, against OpenSSL's ECDSA on the binary curve sect283k1 in the
// same run. The ratio is our verification time over OpenSSL's.
#include <openssl/evp.h>
#include <sys/resource.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/BenchCheck.h"
#include "crypto/ECCrypt.h"

namespace {
using Clock = std::chrono::steady_clock;

// Seconds per call, the best of a few rounds.
double perCall(int calls, const std::function<void()>& f) {
    // Starts at 1e9 seconds per call, so the first round always replaces it.
    double b = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i) f();
        // Each round's elapsed time is divided by calls, and the fastest round's per-call time is
        // kept.
        b = std::min(b, std::chrono::duration<double>(Clock::now() - t0).count() / calls);
    }
    return b;
}

// Byte j is i * 31 + j * 7, truncated to char. digestOf(1) begins 31, 38, 45, and every byte of
// digestOf(2) differs from it by 31, which the negative verification below relies on.
QByteArray digestOf(int i) {
    QByteArray d(20, '\0');
    for (int j = 0; j < 20; ++j) d[j] = char(i * 31 + j * 7);
    return d;
}

int run() {
    // Each operation therefore runs 300 times: 3 rounds of 100 calls.
    const int calls = 100;
    // Ours.
    TEllipticCurve ec;
    int phrase = 0;
    const double oursGen = perCall(calls, [&] {
        // The counter gives every generation its own pass phrase.
        ec.SetPassPhrase(QStringLiteral("phrase %1").arg(phrase++));
        ec.GenerateKeys();
    });
    // These are the keys of the last pair generated in the timed loop.
    const QString pub = ec.KeyPublic(), sec = ec.KeySecret();
    const QByteArray digest = digestOf(1);
    const double oursSign = perCall(calls, [&] {
        // The secret key is set again on every call, so that work is part of each signature's
        // time.
        ec.SetKeySecret(sec);
        ec.Sign(digest);
    });
    ec.SetKeyPublic(pub);
    // Reads the signature produced by the last Sign call above.
    const QString sig = ec.Signature();
    // Checks the expected key lengths and the colon in the signature before any verification is
    // timed.
    bench::check(pub.size() == 44 && sec.size() == 40 && sig.contains(QLatin1Char(':')), "our keys or signature are malformed");
    bool allValid = true;
    const double oursVerify = perCall(calls, [&] {
        ec.SetKeyPublic(pub);
        ec.SetSignature(sig);
        ec.Verify(digest);
        // After the first failure, && skips Valid(), but Verify still runs on every call so the
        // timing is unchanged.
        allValid = allValid && ec.Valid();
    });
    bench::check(allValid, "our verification failed");
    ec.SetKeyPublic(pub);
    ec.SetSignature(sig);
    // A signature over digestOf(1) must not verify against digestOf(2).
    ec.Verify(digestOf(2));
    bench::check(!ec.Valid(), "our verification accepted another digest");

    // OpenSSL ECDSA on sect283k1 over the same 20-byte digest.
    EVP_PKEY* key = nullptr;
    const double theirsGen = perCall(calls, [&] {
        // The previous iteration's key is freed before the next one is made; EVP_PKEY_free accepts
        // null on the first call.
        EVP_PKEY_free(key);
        // Returns null when the curve is unavailable, which the check below turns into an error.
        key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "sect283k1");
    });
    bench::check(key != nullptr, "OpenSSL has no sect283k1");
    EVP_PKEY_CTX* signCtx = EVP_PKEY_CTX_new(key, nullptr);
    // EVP_PKEY_get_size gives the largest signature the key can produce, so the buffer always fits
    // one.
    std::vector<unsigned char> signature(size_t(EVP_PKEY_get_size(key)));
    size_t sigLen = 0;
    const auto* tbs = reinterpret_cast<const unsigned char*>(digest.constData());
    // If context creation or init fails, the && skips every EVP_PKEY_sign call and the check
    // reports the failure.
    bool signedAll = signCtx && EVP_PKEY_sign_init(signCtx) == 1;
    const double theirsSign = perCall(calls, [&] {
        // sigLen is both input (buffer capacity) and output (actual length), so it must be reset
        // before each sign.
        sigLen = signature.size();
        // Signs the same 20 raw bytes that our component signed, without hashing them first.
        signedAll = signedAll && EVP_PKEY_sign(signCtx, signature.data(), &sigLen, tbs, 20) == 1;
    });
    bench::check(signedAll, "OpenSSL signing failed");
    EVP_PKEY_CTX* verifyCtx = EVP_PKEY_CTX_new(key, nullptr);
    bool theirsValid = verifyCtx && EVP_PKEY_verify_init(verifyCtx) == 1;
    const double theirsVerify = perCall(calls, [&] {
        // Verifies the last signature produced, using its length from the final EVP_PKEY_sign.
        theirsValid = theirsValid && EVP_PKEY_verify(verifyCtx, signature.data(), sigLen, tbs, 20) == 1;
    });
    // Both contexts are freed before the key they were created from.
    EVP_PKEY_CTX_free(signCtx);
    EVP_PKEY_CTX_free(verifyCtx);
    EVP_PKEY_free(key);
    bench::check(theirsValid, "OpenSSL verification failed");

    std::printf("%-14s %14s %20s\n", "per second", "ours", "OpenSSL sect283k1");
    // Seconds per call are inverted into operations per second.
    std::printf("%-14s %14.1f %20.1f\n", "key pairs", 1 / oursGen, 1 / theirsGen);
    std::printf("%-14s %14.1f %20.1f\n", "signatures", 1 / oursSign, 1 / theirsSign);
    std::printf("%-14s %14.1f %20.1f\n", "verifications", 1 / oursVerify, 1 / theirsVerify);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // Only verification enters the ratio; a value above 1 means our verification is slower.
    std::printf("bench_ec: ratio %.3f peak_mib %.1f\n", oursVerify / theirsVerify, double(ru.ru_maxrss) / 1024.0);
    return 0;
}
}  // namespace

int main() { return bench::guarded("bench_ec", run); }
