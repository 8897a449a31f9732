/*
 * Handles key derivation, signing and verification. TECH is a SHA-1 fed one byte at a time. TPRNG
 * hashes a pass phrase once into its seed, then produces each output by hashing the seed with an
 * incremented counter. TECCrypt treats its own digits as the secret scalar when making a public
 * key or signing, and as the packed public point when verifying, with scalar arithmetic done
 * modulo the base-point order.
 */
#include "crypto/ECCrypt_keys.h"

#include <cstring>
#include <string.h>

#include "crypto/ECCrypt_curve.h"
#include "crypto/ECCrypt_scalar.h"
#include "crypto/SHA.h"
#include "platform/core/Win1251.h"

TECH::~TECH() {
    explicit_bzero(h_, sizeof h_);
    explicit_bzero(block_, sizeof block_);
    explicit_bzero(digest_, sizeof digest_);
}

void TECH::Init() {
    // These are the standard SHA-1 initial chaining values.
    h_[0] = 0x67452301;
    h_[1] = 0xEFCDAB89;
    h_[2] = 0x98BADCFE;
    h_[3] = 0x10325476;
    h_[4] = 0xC3D2E1F0;
    bits_ = 0;
    fill_ = 0;
    std::memset(block_, 0, sizeof block_);
    final_ = false;
}

void TECH::UpdateByte(uint8_t b) {
    block_[fill_++] = b;
    bits_ += 8;
    // A full 64-byte block is compressed at once, so fill_ stays below 64 between calls.
    if (fill_ == 64) {
        sha_detail::Compress(h_, block_, false);
        fill_ = 0;
    }
}

void TECH::UpdateString(const QString& Text) {
    QByteArray bytes = cp1251::fromUnicode(Text);
    for (char ch : bytes) UpdateByte(uint8_t(ch));
    explicit_bzero(bytes.data(), size_t(bytes.size()));
}

void TECH::Final(uint8_t (&Digest)[20]) {
    // The length is captured before padding, because UpdateByte also counts the padding bytes.
    const uint64_t bits = bits_;
    UpdateByte(0x80);
    while (fill_ != 56) UpdateByte(0);
    for (int i = 7; i >= 0; --i) UpdateByte(uint8_t(bits >> (8 * i)));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) digest_[4 * i + j] = uint8_t(h_[i] >> (24 - 8 * j));
    std::memcpy(Digest, digest_, 20);
    // The chaining state is wiped here, so Init must run before the object is reused. digest_ is
    // kept for DigestWords.
    explicit_bzero(h_, sizeof h_);
    explicit_bzero(block_, sizeof block_);
    final_ = true;
}

void TECH::DigestWords(uint32_t* Words, int Index) const {
    for (int i = 0; i < 5; ++i)
        Words[Index + i] = uint32_t(digest_[4 * i]) << 24 | uint32_t(digest_[4 * i + 1]) << 16 |
                           uint32_t(digest_[4 * i + 2]) << 8 | uint32_t(digest_[4 * i + 3]);
}

TPRNG::~TPRNG() { explicit_bzero(seed_, sizeof seed_); }

void TPRNG::Init() {
    count_ = 0;
    std::memset(seed_, 0, sizeof seed_);
}

void TPRNG::SetSecret(const QString& Text) {
    TECH hash;
    hash.UpdateString(Text);
    uint8_t digest[20];
    hash.Final(digest);
    // The five digest words go to seed_[1..5]. seed_[0] is the counter, and count_ = 6 makes Next
    // hash words 0..5.
    hash.DigestWords(seed_, 1);
    explicit_bzero(digest, sizeof digest);
    count_ = 6;
}

uint32_t TPRNG::Next() {
    // The counter changes before every hash, so successive outputs come from different inputs.
    seed_[0] += 1;
    TECH hash;
    for (int i = 0; i < count_; ++i)
        for (int j = 0; j < 4; ++j) hash.UpdateByte(uint8_t(seed_[i] >> (8 * j)));
    uint8_t digest[20];
    hash.Final(digest);
    uint32_t words[5];
    hash.DigestWords(words, 0);
    const uint32_t out = words[0];
    explicit_bzero(digest, sizeof digest);
    explicit_bzero(words, sizeof words);
    return out;
}

void TPRNG::NextVl(TvlPoint& a) {
    TvlPoint::Clear(a);
    for (int i = 0; i < 15; ++i) a.d[i] = Next() & 0xFFFF;
    a.L = 15;
    while (a.L > 0 && a.d[a.L - 1] == 0) --a.L;
}

void TECCrypt::Init() { GfInitTables(); }

void TECCrypt::MakePublicKey(TvlPoint& Public) const {
    TecPoint P;
    ec_scalar::MultiplyBase(P, *this);
    TecPoint::Pack(P, Public);
}

bool TECCrypt::Sign(const TvlPoint& k, const TvlPoint& e, TvlPoint& r, TvlPoint& s) const {
    TvlPoint n;
    TvlPoint::SetPrimeOrder(n, true);
    TecPoint Q;
    ec_scalar::MultiplyBase(Q, k);
    if (TecPoint::IsInfinity(Q)) return false;
    // r = (x(k·G) + e) mod n; the point at infinity and r = 0 are rejected.
    TecPoint::GetX(Q, r);
    TvlPoint::Add(r, e);
    TvlPoint::Remainder(r, n);
    if (TvlPoint::NumBits(r) == 0) return false;
    TvlPoint t;
    TvlPoint::MulMod(t, *this, r, n);
    s = k;
    // s = (k − a·r) mod n. n is added first when a·r mod n exceeds k, keeping the subtraction
    // non-negative. Example: k = 5, t = 8, n = 11 gives s = 5 + 11 − 8 = 8.
    if (TvlPoint::Greater(t, k)) TvlPoint::Add(s, n);
    TvlPoint::Subtract(s, t);
    return true;
}

bool TECCrypt::Verify(const TvlPoint& e, const TvlPoint& r, const TvlPoint& s) const {
    TvlPoint n;
    TvlPoint::SetPrimeOrder(n, true);
    TecPoint Q, P;
    TecPoint::Unpack(Q, *this);
    // A public key on the curve goes through the combined windowed computation of s·G + r·Q.
    if (TecPoint::OnCurve(Q)) {
        ec_scalar::MultiplyBaseAdd(P, s, r, Q);
    } else {
        // A public key that names no point: the step-by-step way decides.
        TecPoint::SetBase(P, true);
        TecPoint::Multiply(P, s);
        TecPoint::Multiply(Q, r);
        TecPoint::Add(P, Q);
    }
    // u = (r − x(P) mod n) mod n, computed as in Sign; for a valid signature, P = k·G and u = e.
    TvlPoint t, u = r;
    TecPoint::GetX(P, t);
    TvlPoint::Remainder(t, n);
    if (TvlPoint::Greater(t, r)) TvlPoint::Add(u, n);
    TvlPoint::Subtract(u, t);
    return TvlPoint::Equal(u, e);
}

void MessageNumber(const uint8_t* digest, TvlPoint& e) {
    // Example: first bytes 2 and 1 give e = 3 and c = 3, then e = 3·4 + 3 = 15. Each multiplier
    // 3·d + 1 is at most 766, within ShortMultiply's 16-bit limit.
    TvlPoint::SetShort(e, uint32_t(digest[0]) + 1);
    const TvlPoint c = e;
    for (int i = 1; i < 20; ++i) {
        TvlPoint::ShortMultiply(e, e, 3 * uint32_t(digest[i]) + 1);
        TvlPoint::Add(e, c);
    }
}
