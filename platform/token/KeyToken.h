#pragma once
// The key-token library in place of the touch-memory DLL: find a token on
// a port, read its 8-byte identifier, read and write numbered subkeys
// protected by an identifier and a password. The library in use is chosen
// by a setting; the only one is a file-backed simulator (a directory per
// port holding the token's identifier and its subkeys), which tests use too.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace keytoken {

constexpr int kPortCom = 0;
constexpr int kPortUsb = 2;
constexpr int kKeyIdSize = 8;
constexpr int kScratchPadSize = 160;
constexpr int kSubkeyDataSize = 48;
constexpr int kSubkeyCount = 3;  // subkeys 0, 1 and 2

class TKeyTokenLibrary {
public:
    virtual ~TKeyTokenLibrary() = default;
    // Non-zero when a token answers on the port; then keyId holds its
    // identifier and scratchPad its scratch pad.
    virtual int ReadScratchPad(int portType, int portNumber, uint8_t* keyId, uint8_t* scratchPad) = 0;
    // Non-zero on success: data (48 bytes) holds the content, NUL-padded.
    // On failure data is left as it was.
    virtual int ReadSubkey(int portType, int portNumber, const uint8_t* keyId, const QByteArray& password,
                           const QByteArray& id, int subkey, uint8_t* data) = 0;
    // Non-zero on success. The content (without its NUL) holds at most 47
    // bytes, so that it and its terminator fit the 48 bytes of a subkey.
    virtual int WriteSubkey(int portType, int portNumber, const QByteArray& password, const QByteArray& id,
                            int subkey, const QByteArray& content) = 0;
};

// The simulator: <dir>/USB0 and <dir>/COM1..COM4; a port with a token holds
// "keyid" (16 hex digits, the identifier's bytes in order), optionally
// "scratchpad" (at most 160 bytes) and "subkey0".."subkey2". A subkey file
// keeps a salted check of identifier and password and the content enciphered
// with a key stream derived from them, never the content in the clear.
class TKeyTokenSimulator : public TKeyTokenLibrary {
public:
    explicit TKeyTokenSimulator(const QString& dir) : dir_(dir) {}
    int ReadScratchPad(int portType, int portNumber, uint8_t* keyId, uint8_t* scratchPad) override;
    int ReadSubkey(int portType, int portNumber, const uint8_t* keyId, const QByteArray& password,
                   const QByteArray& id, int subkey, uint8_t* data) override;
    int WriteSubkey(int portType, int portNumber, const QByteArray& password, const QByteArray& id,
                    int subkey, const QByteArray& content) override;

    // Puts a token with this identifier on a port (for tests and for
    // preparing a simulated reader by hand); false for an unknown port.
    static bool InsertToken(const QString& dir, int portType, int portNumber, const QByteArray& keyId);
    static bool RemoveToken(const QString& dir, int portType, int portNumber);
    // "USB0", "COM1".. "COM4", or empty for a port the readers do not have.
    static QString PortName(int portType, int portNumber);

private:
    QString portDir(int portType, int portNumber) const;
    bool tokenId(const QString& port, uint8_t* keyId) const;

    QString dir_;
};

// Setting names under the key "Software\Tavrune\Pelvastor\KeyToken":
// "Library" ("simulator", the default; anything else means no reader),
// "SimulatorDir" (default: the user's data directory) and "SubkeyPassword".
extern const QString kSettingsKey;
QString SimulatorDir();
// The password of the subkey with the user's secret key; its default is the
// fixed value both the writer and the reader have always used.
QString SubkeyPassword();
// The library the settings choose; null when they name none.
std::unique_ptr<TKeyTokenLibrary> OpenLibrary();

}  // namespace keytoken

// The three operations of the token library as the signature code calls them,
// each on the library the settings choose; 0 when there is none.
int tmcKeyReadScratchPad(int portType, int portNumber, uint8_t* keyId, uint8_t* scratchPad);
int tmcKeyReadSubkey(int portType, int portNumber, const uint8_t* keyId, const QByteArray& password,
                     const QByteArray& id, int subkey, uint8_t* data);
int tmcKeyWriteSubkey(int portType, int portNumber, const QByteArray& password, const QByteArray& id, int subkey,
                      const QByteArray& content);
