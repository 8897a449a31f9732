// Signature texts from arbitrary bytes, verified against a fixed key and
// digest. The first byte picks the text form (bit 0: hex). A text that
// verifies must still verify in its canonical form and must fail for
// another digest.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "crypto/ECCrypt.h"
#include "crypto/ECCrypt_integer.h"
#include "crypto/ECCrypt_text.h"

namespace {
struct Fixture {
    QString pub[2], sig[2];
    QByteArray digest = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF01234567");
    Fixture() {
        for (int mode = 0; mode < 2; ++mode) {
            TEllipticCurve ec;
            ec.IOMode = mode ? TMode::Hex : TMode::Base64;
            ec.SetPassPhrase(QStringLiteral("signature fuzz"));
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

// The canonical text of one part: its value written out again.
QString canonical(const QString& part, bool hex) {
    TvlPoint v;
    if (!HexToVl(hex ? part : Base64ToHex(part), v)) std::abort();
    return hex ? VlToHex(v) : HexToBase64(VlToHex(v));
}

bool verifies(const QString& pub, const QString& sig, const QByteArray& digest, bool hex) {
    TEllipticCurve ec;
    ec.IOMode = hex ? TMode::Hex : TMode::Base64;
    ec.SetKeyPublic(pub);
    ec.SetSignature(sig);
    ec.Verify(digest);
    return ec.Valid();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const Fixture& f = fixture();
    const bool hex = data[0] & 1;
    const int mode = hex ? 1 : 0;
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    TEllipticCurve ec;
    ec.IOMode = hex ? TMode::Hex : TMode::Base64;
    ec.SetKeyPublic(f.pub[mode]);
    ec.SetSignature(text);
    ec.Verify(f.digest);
    if (ec.Valid()) {
        const qsizetype colon = text.indexOf(u':');
        const QString r = colon < 0 ? QString() : text.left(colon), s = colon < 0 ? text : text.mid(colon + 1);
        if (!verifies(f.pub[mode], canonical(r, hex) + u':' + canonical(s, hex), f.digest, hex)) std::abort();
        QByteArray other = f.digest;
        other[19] = char(other[19] ^ 1);
        if (verifies(f.pub[mode], text, other, hex)) std::abort();
    }
    if (!ec.Valid() && text == f.sig[mode]) std::abort();
    return 0;
}
