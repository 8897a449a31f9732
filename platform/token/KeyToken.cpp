/*
 * Implements the file-backed token simulator and the free functions that send token calls to
 * whichever library the settings choose. Each port maps to a subdirectory of the simulator
 * directory, and a token counts as present when that subdirectory holds a well-formed identifier
 * file. WriteSubkey builds a subkey record and ReadSubkey checks it, both with the same SHA-256
 * derivation from salt, identifier and password: one digest checks the password, and two more make
 * a key stream XORed over the 48 data bytes. Each tmcKey function opens a fresh library per call,
 * so a changed setting applies to the next call.
 */
#include "platform/token/KeyToken.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <cctype>
#include <cstring>
#include <string.h>

#include "platform/core/Settings.h"

namespace keytoken {

// Settings group that SimulatorDir, SubkeyPassword and OpenLibrary read from.
const QString kSettingsKey = QStringLiteral("Software\\Tavrune\\Pelvastor\\KeyToken");

namespace {
// Every subkey record starts with these 8 bytes, and ReadSubkey refuses a file that does not.
const QByteArray kMagic = QByteArrayLiteral("JATKSUB1");
constexpr int kSaltSize = 16;
constexpr int kCheckSize = 32;
// Subkey file layout: 8 magic bytes, a 16-byte salt, a 32-byte check (one SHA-256 digest), then 48
// enciphered data bytes, 104 bytes in all.
constexpr int kSubkeyFileSize = 8 + kSaltSize + kCheckSize + kSubkeyDataSize;

// Zeroes the bytes only when this array alone owns its buffer, because calling data() on a shared
// buffer would first copy it and zero only the copy. Either way the array ends empty.
void wipe(QByteArray& b) {
    if (!b.isEmpty() && b.isDetached()) explicit_bzero(b.data(), size_t(b.size()));
    b.clear();
}

// SHA-256 over a label, the salt, the identifier and the password; the
// fields are length-prefixed so no two inputs run together.
QByteArray derive(const char* label, const QByteArray& salt, const QByteArray& id, const QByteArray& password,
                  int counter) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArray(label));
    for (const QByteArray* part : {&salt, &id, &password}) {
        const quint32 n = quint32(part->size());
        // Big-endian 4-byte length before each field: for example, a 16-byte salt is preceded by
        // 00 00 00 10.
        const char len[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        h.addData(QByteArrayView(len, 4));
        h.addData(*part);
    }
    // Only the low byte of counter is hashed. Callers pass 0 or 1, so the two digests differ.
    const char c = char(counter);
    h.addData(QByteArrayView(&c, 1));
    return h.result();
}

QByteArray keyStream(const QByteArray& salt, const QByteArray& id, const QByteArray& password) {
    // Two 32-byte digests, with counters 0 and 1, give 64 bytes, which are cut to the 48 data
    // bytes. The same salt, identifier and password always give the same stream, and that is what
    // lets ReadSubkey undo WriteSubkey's XOR.
    QByteArray s = derive("stream", salt, id, password, 0) + derive("stream", salt, id, password, 1);
    s.truncate(kSubkeyDataSize);
    return s;
}

// Reads up to maxSize + 1 bytes, so a file that grew after the size check still fails instead of
// being cut short. On a failed size check after reading, out keeps what was read.
bool readSmallFile(const QString& path, qint64 maxSize, QByteArray& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxSize) return false;
    out = f.read(maxSize + 1);
    return out.size() <= maxSize;
}
}  // namespace

// Only USB port 0 and COM ports 1 to 4 have names. Any other pair gives an empty string, which
// callers treat as no such port.
QString TKeyTokenSimulator::PortName(int portType, int portNumber) {
    if (portType == kPortUsb && portNumber == 0) return QStringLiteral("USB0");
    if (portType == kPortCom && portNumber >= 1 && portNumber <= 4) return QStringLiteral("COM%1").arg(portNumber);
    return {};
}

QString TKeyTokenSimulator::portDir(int portType, int portNumber) const {
    const QString name = PortName(portType, portNumber);
    // Empty when the port is unknown or no simulator directory is set. tokenId then fails at once,
    // so the port reads as holding no token.
    return name.isEmpty() || dir_.isEmpty() ? QString() : dir_ + u'/' + name;
}

bool TKeyTokenSimulator::tokenId(const QString& port, uint8_t* keyId) const {
    if (port.isEmpty()) return false;
    QByteArray text;
    // Up to 64 bytes are allowed so that whitespace and a newline survive until trimming. Exactly
    // 16 hex digits must remain.
    if (!readSmallFile(port + QStringLiteral("/keyid"), 64, text)) return false;
    text = text.trimmed();
    if (text.size() != 2 * kKeyIdSize) return false;
    // fromHex skips non-hex characters, so each digit is checked first. Without this check, a bad
    // digit would leave fewer than 8 bytes to copy.
    for (char ch : text)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    const QByteArray bytes = QByteArray::fromHex(text);
    std::memcpy(keyId, bytes.constData(), kKeyIdSize);
    return true;
}

int TKeyTokenSimulator::ReadScratchPad(int portType, int portNumber, uint8_t* keyId, uint8_t* scratchPad) {
    const QString port = portDir(portType, portNumber);
    uint8_t id[kKeyIdSize];
    if (!tokenId(port, id)) return 0;
    std::memcpy(keyId, id, kKeyIdSize);
    // Zeroed first, so a missing, short or oversized pad file leaves zeros instead of the caller's
    // old bytes. A 10-byte file fills bytes 0..9, and the other 150 stay zero.
    std::memset(scratchPad, 0, kScratchPadSize);
    QByteArray pad;
    // A pad file over 160 bytes is ignored as a whole, yet the call still returns 1 because the
    // identifier was valid.
    if (readSmallFile(port + QStringLiteral("/scratchpad"), kScratchPadSize, pad))
        std::memcpy(scratchPad, pad.constData(), size_t(pad.size()));
    return 1;
}

int TKeyTokenSimulator::ReadSubkey(int portType, int portNumber, const uint8_t* keyId, const QByteArray& password,
                                   const QByteArray& id, int subkey, uint8_t* data) {
    const QString port = portDir(portType, portNumber);
    uint8_t present[kKeyIdSize];
    // A subkey index outside 0..2, or no token on the port: nothing is written to data.
    if (subkey < 0 || subkey >= kSubkeyCount || !tokenId(port, present)) return 0;
    // Another token on the port than the one that was found: refuse.
    if (std::memcmp(present, keyId, kKeyIdSize) != 0) return 0;
    QByteArray file;
    // The file must be exactly 104 bytes long and start with the magic. A truncated or padded file
    // is refused.
    if (!readSmallFile(port + QStringLiteral("/subkey%1").arg(subkey), kSubkeyFileSize, file) ||
        file.size() != kSubkeyFileSize || !file.startsWith(kMagic))
        return 0;
    const QByteArray salt = file.mid(8, kSaltSize);
    const QByteArray check = file.mid(8 + kSaltSize, kCheckSize);
    // A wrong identifier or password fails here, before any deciphering, and data keeps its old
    // bytes.
    if (derive("check", salt, id, password, 0) != check) return 0;
    QByteArray plain = file.mid(8 + kSaltSize + kCheckSize, kSubkeyDataSize);
    QByteArray stream = keyStream(salt, id, password);
    for (int i = 0; i < kSubkeyDataSize; ++i) plain[i] = char(plain[i] ^ stream[i]);
    // The first deciphered byte is the content length. A value of 48 or more is refused, and data
    // is left unchanged. With length 5, data gets bytes 1..5 followed by 43 zeros.
    const int length = uint8_t(plain[0]);
    int ok = 0;
    if (length < kSubkeyDataSize) {
        std::memset(data, 0, kSubkeyDataSize);
        std::memcpy(data, plain.constData() + 1, size_t(length));
        ok = 1;
    }
    // The deciphered bytes, the stream and the raw file are wiped on both outcomes once the check
    // has passed.
    wipe(plain);
    wipe(stream);
    wipe(file);
    return ok;
}

int TKeyTokenSimulator::WriteSubkey(int portType, int portNumber, const QByteArray& password, const QByteArray& id,
                                    int subkey, const QByteArray& content) {
    const QString port = portDir(portType, portNumber);
    uint8_t present[kKeyIdSize];
    // Any token on the port will do here, since no identifier is passed in to compare.
    if (subkey < 0 || subkey >= kSubkeyCount || !tokenId(port, present)) return 0;
    // Content stops at its first NUL, so a C-string buffer may be passed with its terminator. For
    // example, "abc", NUL, "xyz" stores 3 bytes.
    const qsizetype nul = content.indexOf('\0');
    const qsizetype length = nul < 0 ? content.size() : nul;
    // At most 47 bytes, leaving room for the length byte: 1 + 47 = 48.
    if (length >= kSubkeyDataSize) return 0;
    QByteArray salt(kSaltSize, '\0');
    // A fresh 16-byte salt from the system generator on each write, filled as four 32-bit words,
    // so rewriting the same content gives a different file.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltSize / 4);
    QByteArray plain(kSubkeyDataSize, '\0');
    plain[0] = char(length);
    std::memcpy(plain.data() + 1, content.constData(), size_t(length));
    QByteArray stream = keyStream(salt, id, password);
    for (int i = 0; i < kSubkeyDataSize; ++i) plain[i] = char(plain[i] ^ stream[i]);
    // Assembled in the order that kSubkeyFileSize and ReadSubkey expect: magic, salt, check digest
    // over the new salt, enciphered data.
    const QByteArray record = kMagic + salt + derive("check", salt, id, password, 0) + plain;
    wipe(stream);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous subkey file in place.
    QSaveFile f(port + QStringLiteral("/subkey%1").arg(subkey));
    if (!f.open(QIODevice::WriteOnly)) return 0;
    // The new file is readable and writable by its owner only.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(record) != record.size()) {
        f.cancelWriting();
        return 0;
    }
    return f.commit() ? 1 : 0;
}

// Creates the port directory if needed and writes the identifier as 16 uppercase hex digits plus a
// newline, a form that tokenId reads back.
bool TKeyTokenSimulator::InsertToken(const QString& dir, int portType, int portNumber, const QByteArray& keyId) {
    const QString name = PortName(portType, portNumber);
    if (name.isEmpty() || keyId.size() != kKeyIdSize) return false;
    const QString port = dir + u'/' + name;
    if (!QDir().mkpath(port)) return false;
    QSaveFile f(port + QStringLiteral("/keyid"));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(keyId.toHex().toUpper() + '\n');
    return f.commit();
}

bool TKeyTokenSimulator::RemoveToken(const QString& dir, int portType, int portNumber) {
    const QString name = PortName(portType, portNumber);
    if (name.isEmpty()) return false;
    // Deletes the whole port directory, taking the identifier, scratch pad and subkeys with it.
    return QDir(dir + u'/' + name).removeRecursively();
}

QString SimulatorDir() {
    // The default is a keytoken folder under the generic data location, or under ~/.local/share
    // when Qt reports none. A stored setting overrides it.
    QString def = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (def.isEmpty()) def = QDir::homePath() + QStringLiteral("/.local/share");
    def += QStringLiteral("/journal-admin/keytoken");
    return SettingsStore::Read(kSettingsKey, QStringLiteral("SimulatorDir"), def).toString();
}

QString SubkeyPassword() {
    return SettingsStore::Read(kSettingsKey, QStringLiteral("SubkeyPassword"), QStringLiteral("7RpaTmQ3")).toString();
}

std::unique_ptr<TKeyTokenLibrary> OpenLibrary() {
    const QString kind =
        SettingsStore::Read(kSettingsKey, QStringLiteral("Library"), QStringLiteral("simulator")).toString();
    // The library name is compared without regard to case. Any other value gives null, and the
    // tmcKey functions then return 0.
    if (kind.compare(QStringLiteral("simulator"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TKeyTokenSimulator>(SimulatorDir());
    return nullptr;
}

}  // namespace keytoken

int tmcKeyReadScratchPad(int portType, int portNumber, uint8_t* keyId, uint8_t* scratchPad) {
    auto lib = keytoken::OpenLibrary();
    return lib ? lib->ReadScratchPad(portType, portNumber, keyId, scratchPad) : 0;
}

int tmcKeyReadSubkey(int portType, int portNumber, const uint8_t* keyId, const QByteArray& password,
                     const QByteArray& id, int subkey, uint8_t* data) {
    auto lib = keytoken::OpenLibrary();
    return lib ? lib->ReadSubkey(portType, portNumber, keyId, password, id, subkey, data) : 0;
}

int tmcKeyWriteSubkey(int portType, int portNumber, const QByteArray& password, const QByteArray& id, int subkey,
                      const QByteArray& content) {
    auto lib = keytoken::OpenLibrary();
    return lib ? lib->WriteSubkey(portType, portNumber, password, id, subkey, content) : 0;
}
