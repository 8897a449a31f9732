#pragma once
// The working objects of key derivation, signing and verification: the
// curve component's own SHA-1, the pass-phrase generator and the key number.
#include <QString>
#include <cstdint>

#include "crypto/ECCrypt_integer.h"

// SHA-1 of FIPS 180-1 for the key derivation (independent of TSHA's state).
class TECH {
public:
    TECH() { Init(); }
    ~TECH();
    TECH(const TECH&) = delete;
    TECH& operator=(const TECH&) = delete;

    void Init();
    void UpdateByte(uint8_t b);
    // The text's code page 1251 bytes in order.
    void UpdateString(const QString& Text);
    void Final(uint8_t (&Digest)[20]);
    // The last digest as five big-endian words at Words[Index..Index+4].
    void DigestWords(uint32_t* Words, int Index) const;

private:
    uint32_t h_[5];
    uint64_t bits_ = 0;
    uint8_t block_[64];
    int fill_ = 0;
    uint8_t digest_[20] = {};
    bool final_ = false;
};

// The generator that turns a pass phrase into the secret scalar.
class TPRNG {
public:
    TPRNG() { Init(); }
    ~TPRNG();
    TPRNG(const TPRNG&) = delete;
    TPRNG& operator=(const TPRNG&) = delete;

    void Init();
    void SetSecret(const QString& Text);
    uint32_t Next();
    // 15 outputs of 16 bits, the first least significant.
    void NextVl(TvlPoint& a);

private:
    int count_ = 0;
    uint32_t seed_[17];
};

// A key number: the secret scalar a, or the packed public point.
class TECCrypt : public TvlPoint {
public:
    static void Init();
    // Public := the packed point (Self)·G.
    void MakePublicKey(TvlPoint& Public) const;
    // Nyberg-Rueppel with Self as the secret a and k as the nonce. False when
    // k gives r = 0 or k·G = 0: the caller draws another k.
    bool Sign(const TvlPoint& k, const TvlPoint& e, TvlPoint& r, TvlPoint& s) const;
    // Self is the packed public point.
    bool Verify(const TvlPoint& e, const TvlPoint& r, const TvlPoint& s) const;
};

// The message number of a 20-byte digest: e := d0 + 1, c := e, then
// e := e·(3·d_i + 1) + c for i = 1..19.
void MessageNumber(const uint8_t* digest, TvlPoint& e);
