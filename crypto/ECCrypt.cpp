#include "crypto/ECCrypt.h"

#include "crypto/ECCrypt_keys.h"
#include "crypto/ECCrypt_text.h"

namespace {
// The longest part of a signature or key text that can hold a value the
// arithmetic accepts (19 digits as radix-64 or hex text); longer parts are
// refused before decoding.
constexpr qsizetype kMaxPartLength = 4 * 19 + 4;
constexpr qsizetype kPublicHexLength = 64;
constexpr qsizetype kPublicBase64Length = 44;
}  // namespace

TEllipticCurve::TEllipticCurve(TComponent* owner) : TComponent(owner) {}

TEllipticCurve::~TEllipticCurve() {
    ClearKeys();
    WipeString(passPhrase_);
}

void TEllipticCurve::replace(QString& field, const QString& text) {
    WipeString(field);
    field = text;
}

void TEllipticCurve::ClearKeys() {
    valid_ = false;
    WipeString(keySecret_);
    WipeString(keyPublic_);
    WipeString(exchangedValue_);
    WipeString(keySession_);
    WipeString(signature_);
}

QString TEllipticCurve::toText(const TvlPoint& v) const {
    QString hex = VlToHex(v);
    if (IOMode == TMode::Hex) return hex;
    QString text = HexToBase64(hex);
    WipeString(hex);
    return text;
}

bool TEllipticCurve::fromText(const QString& text, TvlPoint& v) const {
    if (text.size() > kMaxPartLength) return false;
    if (IOMode == TMode::Hex) return HexToVl(text, v);
    QString hex = Base64ToHex(text);
    const bool ok = HexToVl(hex, v);
    WipeString(hex);
    return ok;
}

void TEllipticCurve::GenerateKeys() {
    try {
        TECCrypt::Init();
        TPRNG prng;
        prng.SetSecret(passPhrase_);
        WipeString(passPhrase_);
        TECCrypt secret;
        prng.NextVl(secret);
        TvlPoint pub;
        secret.MakePublicKey(pub);
        QString pubText = toText(pub);
        QString secText = toText(secret);
        ClearKeys();
        keyPublic_ = pubText;
        keySecret_ = secText;
        WipeString(secText);  // shared with keySecret_: only drops the reference
        valid_ = true;
    } catch (...) {
        ClearKeys();
    }
}

void TEllipticCurve::Sign(const QByteArray& Digest) {
    if (keySecret_.isEmpty() || Digest.size() != 20) {
        ClearKeys();
        return;
    }
    try {
        TECCrypt::Init();
        TECCrypt a;
        TvlPoint e, k, r, s;
        if (!fromText(keySecret_, a)) throw EECMathError("secret key text too long");
        MessageNumber(reinterpret_cast<const uint8_t*>(Digest.constData()), e);
        // A nonce that gives r = 0 (or k·G = 0) is drawn again.
        for (int attempt = 0;; ++attempt) {
            if (attempt == 64) throw EECMathError("no usable nonce");
            TvlPoint::Random(k);
            if (a.Sign(k, e, r, s)) break;
        }
        TvlPoint::Clear(k);
        QString rText = toText(r), sText = toText(s);
        replace(signature_, rText + QLatin1Char(':') + sText);
        WipeString(keySecret_);
    } catch (...) {
        ClearKeys();
    }
}

void TEllipticCurve::Verify(const QByteArray& Digest) {
    if (keyPublic_.isEmpty() || signature_.isEmpty() || Digest.size() != 20) {
        ClearKeys();
        return;
    }
    try {
        TECCrypt::Init();
        const qsizetype colon = signature_.indexOf(QLatin1Char(':'));
        const QString rText = colon < 0 ? QString() : signature_.left(colon);
        const QString sText = colon < 0 ? signature_ : signature_.mid(colon + 1);
        TECCrypt q;
        TvlPoint r, s, e;
        // A public key is at most 16 digits: 64 hex digits or the 44 radix-64
        // characters that carry them (whose last 2 decoded digits are filler).
        // A longer text is another key, not this one with a tail.
        if (keyPublic_.size() > (IOMode == TMode::Hex ? kPublicHexLength : kPublicBase64Length))
            throw EECMathError("public key text too long");
        QString pubHex = IOMode == TMode::Hex ? keyPublic_ : Base64ToHex(keyPublic_);
        const bool ok = fromText(rText, r) && fromText(sText, s) && HexToVl(pubHex.left(kPublicHexLength), q);
        if (!ok) throw EECMathError("text too long");
        MessageNumber(reinterpret_cast<const uint8_t*>(Digest.constData()), e);
        valid_ = q.Verify(e, r, s);
    } catch (...) {
        ClearKeys();
    }
}
