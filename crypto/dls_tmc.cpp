/*
 * Finds a hardware key token, first on USB and then on serial ports 1 to 4, through the token
 * library, and reads up to three subkeys into the Info record. Every subkey read goes into the
 * same SubkeyData, so a later successful read replaces an earlier one. Passwords and buffers that
 * hold secrets are wiped after use.
 */
#include "crypto/dls_tmc.h"

#include <cstring>
#include <string.h>

#include "platform/core/Trace.h"
#include "platform/core/Win1251.h"
#include "platform/token/KeyToken.h"

namespace {
// Zeroes the bytes only when this array alone owns them, so other copies sharing the data keep
// their content.
void wipe(QByteArray& b) {
    if (!b.isEmpty() && b.isDetached()) explicit_bzero(b.data(), size_t(b.size()));
    b.clear();
}

// A failed read leaves SubkeyData as it was, whatever the library does.
void readSubkey(TKeyTokenInfo& Info, int subkey, const QString& id, const QString& pw) {
    // A subkey is skipped unless both its identifier and its password are given.
    if (id.isEmpty() || pw.isEmpty()) return;
    QByteArray idBytes = cp1251::fromUnicode(id), pwBytes = cp1251::fromUnicode(pw);
    uint8_t data[48];
    // The library works on a local copy seeded with the current data, so only a successful read is
    // copied back.
    std::memcpy(data, Info.SubkeyData, sizeof data);
    if (tmcKeyReadSubkey(Info.PortType, Info.PortNumber, Info.KeyID, pwBytes, idBytes, subkey, data))
        std::memcpy(Info.SubkeyData, data, sizeof data);
    explicit_bzero(data, sizeof data);
    wipe(pwBytes);
}
}  // namespace

QString tmc::SubkeyPassword() { return keytoken::SubkeyPassword(); }

// Clears only the secret-bearing buffers; KeyID and the port fields stay as they are.
void TKeyTokenInfo::Wipe() {
    explicit_bzero(SubkeyData, sizeof SubkeyData);
    explicit_bzero(ScratchPad, sizeof ScratchPad);
}

QString TKeyTokenInfo::SubkeyText() const {
    const void* nul = std::memchr(SubkeyData, 0, sizeof SubkeyData);
    const size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - SubkeyData) : sizeof SubkeyData;
    return cp1251::toUnicode(QByteArrayView(reinterpret_cast<const char*>(SubkeyData), qsizetype(n)));
}

bool FindKeyToken(TKeyTokenInfo& Info, const QString& Id, const QString& Pw, const QString& IdB,
                  const QString& PwB, const QString& IdC, const QString& PwC) {
    Info.Wipe();
    Info.PortType = 0;
    Info.PortNumber = 0;
    std::memset(Info.KeyID, 0, sizeof Info.KeyID);

    bool found = false;
    Info.PortType = keytoken::kPortUsb;
    Info.PortNumber = 0;
    Trace(QStringLiteral("Looking for key on USB"));
    // A successful scratch-pad read is what counts as finding the token, and it also fills KeyID
    // and ScratchPad.
    if (tmcKeyReadScratchPad(Info.PortType, Info.PortNumber, Info.KeyID, Info.ScratchPad)) {
        Trace(QStringLiteral("Dallas key found on USB port"));
        found = true;
    } else {
        Info.PortType = keytoken::kPortCom;
        // The loop stops at the first COM port that answers, so PortNumber is left on that port.
        for (int n = 1; n <= 4 && !found; ++n) {
            Info.PortNumber = n;
            Trace(QStringLiteral("Looking for key on COM%1 port").arg(n));
            if (tmcKeyReadScratchPad(Info.PortType, Info.PortNumber, Info.KeyID, Info.ScratchPad)) {
                Trace(QStringLiteral("Dallas key found on COM%1 port").arg(n));
                found = true;
            }
        }
    }
    if (!found) return false;

    QString id = QStringLiteral("KeyID: ");
    // Traces KeyID from byte 7 down to byte 0, each byte as two upper-case hex digits.
    for (int i = 7; i >= 0; --i)
        id += QStringLiteral("%1").arg(Info.KeyID[i], 2, 16, QLatin1Char('0')).toUpper();
    Trace(id);

    // The order is 2, then 1, then 0, so whichever of these reads succeeds last decides what
    // SubkeyData holds.
    readSubkey(Info, tmc::SecKeySubkeyNumber, Id, Pw);
    readSubkey(Info, 1, IdB, PwB);
    readSubkey(Info, 0, IdC, PwC);
    return true;
}

int KeyWriteSubkey(int PortType, int PortNumber, const QString& Pw, const QString& Id, int Subkey,
                   const QString& Content) {
    QByteArray pw = cp1251::fromUnicode(Pw), content = cp1251::fromUnicode(Content);
    const int result = tmcKeyWriteSubkey(PortType, PortNumber, pw, cp1251::fromUnicode(Id), Subkey, content);
    wipe(pw);
    wipe(content);
    return result;
}
