#pragma once
// Finding the user's key token and reading or writing the subkey that holds
// the secret signature key, on top of the token library of platform/token.
#include <QString>
#include <cstdint>

namespace tmc {
// The subkey with a user's secret key. The journal helpers carry the same
// identifier as SecKeySubkeyID; signature code cannot depend on them.
inline const QString SecKeySubkeyID = QStringLiteral("xjpulxxl");
constexpr int SecKeySubkeyNumber = 2;
// The subkey password (a setting; its default is the fixed 8-character text).
QString SubkeyPassword();
}  // namespace tmc

struct TKeyTokenInfo {
    int32_t PortType = 0;    // 2 USB, 0 serial
    int32_t PortNumber = 0;  // 0 for USB, 1..4 for COM1..COM4
    uint8_t KeyID[8] = {};
    uint8_t ScratchPad[160] = {};
    uint8_t SubkeyData[48] = {};  // NUL-terminated single-byte text

    TKeyTokenInfo() = default;
    TKeyTokenInfo(const TKeyTokenInfo&) = default;
    TKeyTokenInfo& operator=(const TKeyTokenInfo&) = default;
    // The subkey data may hold a secret key.
    ~TKeyTokenInfo() { Wipe(); }
    void Wipe();

    // SubkeyData up to its first NUL, never beyond its 48 bytes.
    QString SubkeyText() const;
};

// Looks for a token on USB, then COM1..COM4, tracing each attempt; fills
// Info and reads subkey 2 (Id, Pw), then 1 (IdB, PwB), then 0 (IdC, PwC),
// each only when both its texts are non-empty, into SubkeyData. False when
// no token answers.
bool FindKeyToken(TKeyTokenInfo& Info, const QString& Id, const QString& Pw, const QString& IdB = {},
                  const QString& PwB = {}, const QString& IdC = {}, const QString& PwC = {});

// Writes Content (at most 47 single-byte characters) into a subkey of the
// token on the port; non-zero on success.
int KeyWriteSubkey(int PortType, int PortNumber, const QString& Pw, const QString& Id, int Subkey,
                   const QString& Content);
