#pragma once
// The signature component: key pairs from pass phrases, Nyberg-Rueppel
// signatures of 20-byte digests on the curve of ECCrypt_curve.h, and the
// texts of keys and signatures. No operation raises: a failure empties every
// key text and leaves Valid False.
#include <QByteArray>
#include <QString>

#include "platform/classes/Component.h"

class TvlPoint;

enum class TMode { Base64, Hex };

class TEllipticCurve : public TComponent {
public:
    explicit TEllipticCurve(TComponent* owner = nullptr);
    // Wipes every text it still holds.
    ~TEllipticCurve() override;
    QString ClassName() const override { return QStringLiteral("TEllipticCurve"); }

    TMode IOMode = TMode::Base64;

    // Setting a text wipes the one it replaces.
    const QString& PassPhrase() const { return passPhrase_; }
    void SetPassPhrase(const QString& text) { replace(passPhrase_, text); }
    bool Valid() const { return valid_; }
    const QString& KeyPublic() const { return keyPublic_; }
    void SetKeyPublic(const QString& text) { replace(keyPublic_, text); }
    const QString& KeySecret() const { return keySecret_; }
    void SetKeySecret(const QString& text) { replace(keySecret_, text); }
    const QString& KeySession() const { return keySession_; }
    const QString& ExchangedValue() const { return exchangedValue_; }
    const QString& Signature() const { return signature_; }
    void SetSignature(const QString& text) { replace(signature_, text); }

    // KeySecret and KeyPublic from PassPhrase; Valid := True. The pass phrase
    // is wiped once used: set it again before the next generation.
    void GenerateKeys();
    // Signature := the signature of Digest (20 bytes) with KeySecret. The
    // nonce comes from the operating system's random source. The secret key
    // text is wiped once used: set it again before the next signature.
    void Sign(const QByteArray& Digest);
    // Valid := the signature verifies with KeyPublic for Digest.
    void Verify(const QByteArray& Digest);
    // Valid := False; every key text and Signature wiped and emptied.
    void ClearKeys();

private:
    static void replace(QString& field, const QString& text);
    QString toText(const TvlPoint& v) const;
    bool fromText(const QString& text, TvlPoint& v) const;

    QString passPhrase_, keyPublic_, keySecret_, keySession_, exchangedValue_, signature_;
    bool valid_ = false;
};
