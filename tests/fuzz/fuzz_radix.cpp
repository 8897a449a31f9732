// The hex and radix-64 text readers on arbitrary bytes: lengths and
// characters of what they produce, and round trips of what they accept.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "crypto/ECCrypt_integer.h"
#include "crypto/ECCrypt_text.h"

namespace {
bool upperHex(const QString& s) {
    for (QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
    return true;
}

void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    const QString latin = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString utf8 = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    for (const QString& text : {latin, utf8}) {
        // Radix-64 to hex: three bytes per four characters, at most one more
        // for a completed tail; always upper-case hex.
        const QString hex = Base64ToHex(text);
        check(upperHex(hex) && hex.size() % 2 == 0);
        const qsizetype full = (text.size() / 4) * 3 + (text.size() % 4 == 0 ? 0 : text.size() % 4 - 1);
        check(hex.size() / 2 >= full && hex.size() / 2 <= full + 1);
        // Re-encoding the bytes and decoding again gives them back.
        const QString again = Base64ToHex(HexToBase64(hex));
        check(again.left(hex.size()) == hex);

        // Hex to integer: length div 4 digits, refused beyond the capacity.
        TvlPoint v;
        const bool fits = HexToVl(text, v);
        check(fits == (text.size() / 4 <= TvlPoint::kCapacity));
        if (fits) {
            const QString canon = VlToHex(v);
            check(upperHex(canon) && canon.size() == 4 * v.L);
            TvlPoint w;
            check(HexToVl(canon, w) && TvlPoint::Equal(v, w));
        }
        const QString b64 = HexToBase64(text);
        check(b64.size() <= (text.size() / 2 + 2) / 3 * 4);
    }
    return 0;
}
