// Public and secret key texts from arbitrary bytes. The first byte picks the
// text form (bit 0: hex); the rest is the text, one character per byte. Every
// input goes through the key readers; a pseudo-random eighth of them (by a
// checksum, so mutations spread over both) also through a whole
// verification, and a sixteenth through signing with the text as secret key.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "crypto/ECCrypt.h"
#include "crypto/ECCrypt_curve.h"
#include "crypto/ECCrypt_keys.h"
#include "crypto/ECCrypt_text.h"

namespace {
struct Fixture {
    QString pub[2], sig[2];
    QByteArray digest = QByteArray(20, '\x33');
    Fixture() {
        for (int mode = 0; mode < 2; ++mode) {
            TEllipticCurve ec;
            ec.IOMode = mode ? TMode::Hex : TMode::Base64;
            ec.SetPassPhrase(QStringLiteral("fuzz"));
            ec.GenerateKeys();
            pub[mode] = ec.KeyPublic();
            ec.Sign(digest);
            sig[mode] = ec.Signature();
        }
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

void check(bool ok) {
    if (!ok) std::abort();
}

// The number a public key text stands for (its first 64 hex digits).
TvlPoint publicValue(const QString& text, bool hex) {
    TvlPoint v;
    const QString h = hex ? text.left(80) : Base64ToHex(text.left(80));
    check(HexToVl(h.left(64), v));
    return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const Fixture& f = fixture();
    const bool hex = data[0] & 1;
    const int mode = hex ? 1 : 0;
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    uint32_t sum = uint32_t(size);
    for (size_t i = 0; i < size; ++i) sum = sum * 31 + data[i];

    // Public key reader: a point on the curve that packs back to the same
    // number, or (no point has that x) one with y = 0.
    const TvlPoint v = publicValue(text, hex);
    TecPoint q;
    TecPoint::Unpack(q, v);
    if (TecPoint::OnCurve(q) && q.x.L != 0) {
        TvlPoint back;
        TecPoint::Pack(q, back);
        check(TvlPoint::Equal(back, v));
    } else if (!TecPoint::OnCurve(q)) {
        check(q.y.L == 0);
    }

    if (sum % 8 == 0) {
        TEllipticCurve ec;
        ec.IOMode = hex ? TMode::Hex : TMode::Base64;
        ec.SetKeyPublic(text);
        ec.SetSignature(f.sig[mode]);
        ec.Verify(f.digest);
        // Only a text naming the true public key verifies the signature.
        check(!ec.Valid() || TvlPoint::Equal(v, publicValue(f.pub[mode], hex)));
    }

    if (sum % 16 == 1) {
        TEllipticCurve signer;
        signer.IOMode = hex ? TMode::Hex : TMode::Base64;
        signer.SetKeySecret(text);
        signer.Sign(f.digest);
        if (!signer.Signature().isEmpty()) {
            // Whatever number the secret text reads as, its own public key
            // verifies what it signed.
            TECCrypt a;
            check(HexToVl(hex ? text : Base64ToHex(text), a));
            TvlPoint n;
            TvlPoint::SetPrimeOrder(n, true);
            TvlPoint::Remainder(a, n);  // the same point, and 3a stays in range
            TvlPoint pub;
            a.MakePublicKey(pub);
            QString pubText = VlToHex(pub);
            if (!hex) pubText = HexToBase64(pubText);
            signer.SetKeyPublic(pubText);
            signer.Verify(f.digest);
            // A multiple of n (a = 0 after the reduction) has no public key.
            check(signer.Valid() || TvlPoint::NumBits(a) == 0);
        }
    }
    return 0;
}
