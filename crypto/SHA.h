#pragma once
// The SHA-1 component: message digests of FIPS 180-1, with a switch for the
// older SHA-0 variant. Used for password hashes and signature-row digests.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/classes/Component.h"

enum class THashType { htSHA1, htSHA };

namespace sha_detail {
// One block of the SHA-1 (or, with sha0, SHA-0) compression function.
void Compress(uint32_t h[5], const uint8_t block[64], bool sha0);
// `blocks` consecutive 64-byte blocks. SHA-1 runs on the processor's SHA
// extensions where it has them (asked once at run time), everything else
// on the portable code; both give the same words.
void CompressBlocks(uint32_t h[5], const uint8_t* data, size_t blocks, bool sha0);
// The two ways, for tests that hold them against each other.
void CompressPortable(uint32_t h[5], const uint8_t* data, size_t blocks, bool sha0);
bool HasShaExtensions();
void CompressShaExtensions(uint32_t h[5], const uint8_t* data, size_t blocks);  // SHA-1 only
// False sends every block through the portable code (tests); answers the
// previous setting.
bool SetShaExtensionsAllowed(bool allowed);
// Overwrites memory in a way the compiler may not drop.
void Wipe(void* p, size_t n);
}  // namespace sha_detail

class TSHA : public TComponent {
public:
    explicit TSHA(TComponent* owner = nullptr);
    ~TSHA() override;
    QString ClassName() const override { return QStringLiteral("TSHA"); }

    THashType HashType = THashType::htSHA1;

    void Init();
    void Update(const void* Buffer, uint32_t Count);
    void UpdateByte(uint8_t Value);
    // The text's code page 1251 bytes, without terminator or length.
    void UpdateString(const QString& Text);
    // Pads, hashes the last block(s), keeps the digest and wipes the rest.
    void Final();
    void GetDigest(uint8_t (&Digest)[20]) const;
    QByteArray GetDigest() const;
    // 40 upper-case hexadecimal digits, first byte first.
    QString DigestHex() const;
    void Reset() { Init(); }

private:
    void hashBlock();
    void wipeState();

    uint32_t h_[5] = {};
    uint32_t countLo_ = 0, countHi_ = 0;  // message length in bits
    uint8_t block_[64] = {};
    uint8_t digest_[20] = {};
};
