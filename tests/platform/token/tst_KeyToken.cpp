// The file-backed key-token simulator: what a port directory must hold,
// what a subkey file keeps, and how damaged files are refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

#include "platform/core/Settings.h"
#include "platform/token/KeyToken.h"
#include "tests/support/QtPrint.h"

using keytoken::TKeyTokenSimulator;

namespace {
const QByteArray kId = QByteArray::fromHex("0102030405060708");

class Simulator : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(TKeyTokenSimulator::InsertToken(dir_.path(), keytoken::kPortCom, 1, kId));
    }
    QString file(const QString& name) const { return dir_.filePath(QStringLiteral("COM1/") + name); }
    int read(uint8_t* data, const QByteArray& pw = "pw", const QByteArray& id = "id", int subkey = 2,
             const QByteArray& keyId = kId) {
        return sim_.ReadSubkey(keytoken::kPortCom, 1, reinterpret_cast<const uint8_t*>(keyId.constData()), pw, id,
                               subkey, data);
    }
    int write(const QByteArray& content, int subkey = 2) {
        return sim_.WriteSubkey(keytoken::kPortCom, 1, "pw", "id", subkey, content);
    }

    QTemporaryDir dir_;
    TKeyTokenSimulator sim_{dir_.path()};
};
}  // namespace

TEST_F(Simulator, ScratchPadReadGivesTheIdentifierOnlyWhereATokenIs) {
    uint8_t id[8] = {}, pad[160];
    std::memset(pad, 0xEE, sizeof pad);
    EXPECT_EQ(sim_.ReadScratchPad(keytoken::kPortCom, 1, id, pad), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(id), 8), kId);
    EXPECT_EQ(pad[0], 0);
    EXPECT_EQ(sim_.ReadScratchPad(keytoken::kPortCom, 2, id, pad), 0);
    EXPECT_EQ(sim_.ReadScratchPad(keytoken::kPortUsb, 0, id, pad), 0);
    const struct { int type, number; } unknown[] = {{0, 0}, {0, 5}, {2, 1}, {1, 1}, {-1, 0}};
    for (const auto& p : unknown) EXPECT_EQ(sim_.ReadScratchPad(p.type, p.number, id, pad), 0) << p.type << p.number;
}

TEST_F(Simulator, MalformedIdentifierFileMeansNoToken) {
    uint8_t id[8], pad[160];
    for (const QByteArray& text : {QByteArray("0102"), QByteArray("01020304050607ZZ"), QByteArray(5000, '0')}) {
        QFile f(file(QStringLiteral("keyid")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        EXPECT_EQ(sim_.ReadScratchPad(keytoken::kPortCom, 1, id, pad), 0) << text.left(20).constData();
    }
}

TEST_F(Simulator, ScratchPadFileIsReadWithinItsSize) {
    QFile f(file(QStringLiteral("scratchpad")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pad");
    f.close();
    uint8_t id[8], pad[160];
    ASSERT_EQ(sim_.ReadScratchPad(keytoken::kPortCom, 1, id, pad), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(pad), 4), QByteArray("pad", 4));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(161, 'p'));  // too long: ignored, the token still answers
    f.close();
    ASSERT_EQ(sim_.ReadScratchPad(keytoken::kPortCom, 1, id, pad), 1);
    EXPECT_EQ(pad[0], 0);
}

TEST_F(Simulator, SubkeyFileKeepsNeitherContentNorPasswordInTheClear) {
    ASSERT_EQ(write("SECRETKEYTEXT"), 1);
    QFile f(file(QStringLiteral("subkey2")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_FALSE(raw.contains("SECRETKEYTEXT"));
    EXPECT_FALSE(raw.contains("pw"));
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST_F(Simulator, SubkeyReadsBackOnlyWithItsIdentifierPasswordAndToken) {
    ASSERT_EQ(write("content"), 1);
    uint8_t data[48];
    std::memset(data, 'z', sizeof data);
    ASSERT_EQ(read(data), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(data)), QByteArray("content"));
    EXPECT_EQ(data[47], 0);

    const struct { QByteArray pw, id; int subkey; QByteArray keyId; } refused[] = {
        {"PW", "id", 2, kId},
        {"pw", "ID", 2, kId},
        {"pw", "id", 1, kId},   // never written
        {"pw", "id", 3, kId},   // no such subkey
        {"pw", "id", -1, kId},
        {"pw", "id", 2, QByteArray::fromHex("0102030405060709")},  // another token now on the port
    };
    for (const auto& c : refused) {
        std::memset(data, 'z', sizeof data);
        EXPECT_EQ(read(data, c.pw, c.id, c.subkey, c.keyId), 0);
        EXPECT_EQ(data[0], 'z');  // left as it was
    }
}

TEST_F(Simulator, DamagedSubkeyFilesAreRefused) {
    ASSERT_EQ(write("content"), 1);
    QFile f(file(QStringLiteral("subkey2")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    QByteArray flipped = good;
    flipped[8 + 16 + 32] = char(flipped[8 + 16 + 32] ^ 0x40);  // length byte now beyond the data
    const QByteArray damaged[] = {good.left(good.size() - 1), good + 'x', QByteArray(), QByteArray(1 << 20, 'x'),
                                  "XXXXXXXX" + good.mid(8), flipped};
    for (const QByteArray& bytes : damaged) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        uint8_t data[48];
        std::memset(data, 'z', sizeof data);
        EXPECT_EQ(read(data), 0) << bytes.size();
        EXPECT_EQ(data[0], 'z');
    }
}

TEST_F(Simulator, ContentStopsAtItsTerminatorAndMustFit) {
    ASSERT_EQ(write(QByteArray("abc\0def", 7)), 1);
    uint8_t data[48];
    ASSERT_EQ(read(data), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(data)), QByteArray("abc"));
    EXPECT_EQ(write(QByteArray(48, 'x')), 0);
    EXPECT_EQ(write(QByteArray(47, 'x')), 1);
    ASSERT_EQ(read(data), 1);
    EXPECT_EQ(data[46], 'x');
    EXPECT_EQ(data[47], 0);
    EXPECT_EQ(write("x", 3), 0);
}

TEST_F(Simulator, RemovedTokenNoLongerAnswers) {
    ASSERT_TRUE(TKeyTokenSimulator::RemoveToken(dir_.path(), keytoken::kPortCom, 1));
    uint8_t id[8], pad[160];
    EXPECT_EQ(sim_.ReadScratchPad(keytoken::kPortCom, 1, id, pad), 0);
    EXPECT_EQ(write("x"), 0);
    EXPECT_FALSE(TKeyTokenSimulator::InsertToken(dir_.path(), keytoken::kPortCom, 9, kId));
    EXPECT_FALSE(TKeyTokenSimulator::InsertToken(dir_.path(), keytoken::kPortCom, 1, "short"));
}

TEST(KeyTokenSettings, DefaultsAndTheLibraryChoice) {
    QTemporaryDir dir;
    SettingsStore::SetFileName(dir.filePath(QStringLiteral("registry.ini")));
    EXPECT_EQ(keytoken::SubkeyPassword(), QStringLiteral("7RpaTmQ3"));
    EXPECT_TRUE(keytoken::SimulatorDir().endsWith(QStringLiteral("/journal-admin/keytoken")));
    EXPECT_NE(keytoken::OpenLibrary(), nullptr);
    SettingsStore::Write(keytoken::kSettingsKey, QStringLiteral("SimulatorDir"), dir.path());
    ASSERT_TRUE(TKeyTokenSimulator::InsertToken(dir.path(), keytoken::kPortUsb, 0, kId));
    uint8_t id[8], pad[160];
    EXPECT_EQ(tmcKeyReadScratchPad(keytoken::kPortUsb, 0, id, pad), 1);
    SettingsStore::Write(keytoken::kSettingsKey, QStringLiteral("Library"), QStringLiteral("hardware"));
    EXPECT_EQ(keytoken::OpenLibrary(), nullptr);
    EXPECT_EQ(tmcKeyReadScratchPad(keytoken::kPortUsb, 0, id, pad), 0);
    SettingsStore::SetFileName(QString());
}

TEST(MakeKeyTokenScript, MakesATokenTheSimulatorFindsAndRefusesBadInput) {
    const QString script = qEnvironmentVariable("JA_TEST_DATA") + QStringLiteral("/../../../scripts/make-keytoken");
    QTemporaryDir dir;
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("bash"), QStringList{script, QStringLiteral("--dir"), dir.path()} + args);
        p.waitForFinished(30000);
        return p.exitCode();
    };
    EXPECT_EQ(run({"--port", "COM2", "--id", "a1b2c3d4e5f60718"}), 0);
    TKeyTokenSimulator sim(dir.path());
    uint8_t id[keytoken::kKeyIdSize];
    uint8_t pad[keytoken::kScratchPadSize];
    ASSERT_NE(sim.ReadScratchPad(keytoken::kPortCom, 2, id, pad), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(id), sizeof id).toHex(), "a1b2c3d4e5f60718");
    // The key written to it is read back.
    ASSERT_NE(sim.WriteSubkey(keytoken::kPortCom, 2, "pw", "id", 2, "secret"), 0);
    // A second run keeps the token and its key; bad ports and identifiers are refused.
    EXPECT_EQ(run({"--port", "COM2"}), 0);
    uint8_t data[keytoken::kSubkeyDataSize];
    EXPECT_NE(sim.ReadSubkey(keytoken::kPortCom, 2, id, "pw", "id", 2, data), 0);
    EXPECT_EQ(run({"--port", "COM5"}), 2);
    EXPECT_EQ(run({"--id", "0102"}), 2);
    EXPECT_EQ(run({}), 0);
    EXPECT_NE(sim.ReadScratchPad(keytoken::kPortUsb, 0, id, pad), 0);
}
