// Finding the key token and its secret-key subkey, on the file-backed token
// simulator in a temporary directory.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include "crypto/ECCrypt.h"
#include "crypto/dls_tmc.h"
#include "platform/core/Settings.h"
#include "platform/core/Trace.h"
#include "platform/token/KeyToken.h"
#include "tests/support/QtPrint.h"

namespace {
using keytoken::TKeyTokenSimulator;

class KeyTokenSearch : public ::testing::Test {
protected:
    // Each test gets its own settings file and simulator directory inside the temporary directory.
    // Trace lines are captured in lines_ for comparison.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        SettingsStore::SetFileName(dir_.filePath(QStringLiteral("registry.ini")));
        SettingsStore::Write(keytoken::kSettingsKey, QStringLiteral("SimulatorDir"), tokens());
        previous_ = SetTraceSink([this](const QString& line) { lines_ << line; });
    }
    void TearDown() override {
        // Restores the earlier sink and clears the settings file name, so later tests do not use
        // the removed directory.
        SetTraceSink(previous_);
        SettingsStore::SetFileName(QString());
    }
    QString tokens() const { return dir_.filePath(QStringLiteral("tokens")); }
    // Places a simulated token at the given port type and number. Most tests keep the default ID.
    void insert(int type, int number, const QByteArray& id = QByteArray::fromHex("0102030405060708")) {
        ASSERT_TRUE(TKeyTokenSimulator::InsertToken(tokens(), type, number, id));
    }

    QTemporaryDir dir_;
    QStringList lines_;
    TraceSink previous_;
};

// Trace lines end in CR LF, so the expected lines get the same ending.
QStringList crlf(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines) out << l + QStringLiteral("\r\n");
    return out;
}
}  // namespace

TEST_F(KeyTokenSearch, TokensOnCom2AndCom3UseCom2) {
    insert(keytoken::kPortCom, 2);
    insert(keytoken::kPortCom, 3, QByteArray::fromHex("1111111111111111"));
    TKeyTokenInfo info;
    // With an empty ID and password, no subkey is read.
    ASSERT_TRUE(FindKeyToken(info, {}, {}));
    EXPECT_EQ(info.PortType, 0);
    EXPECT_EQ(info.PortNumber, 2);
    // The search order is USB, then COM1 upward, stopping at the first token, so the COM3 token is
    // never looked at. The KeyID prints the token ID with its bytes reversed: 01..08 appears as
    // 0807060504030201.
    EXPECT_EQ(lines_, crlf({"Looking for key on USB", "Looking for key on COM1 port", "Looking for key on COM2 port",
                            "Dallas key found on COM2 port", "KeyID: 0807060504030201"}));
    EXPECT_EQ(info.SubkeyText(), QString());
}

TEST_F(KeyTokenSearch, TokenOnUsbIsFoundBeforeAnySerialPort) {
    insert(keytoken::kPortUsb, 0, QByteArray::fromHex("A1B2C3D4E5F60718"));
    insert(keytoken::kPortCom, 1);
    TKeyTokenInfo info;
    ASSERT_TRUE(FindKeyToken(info, {}, {}));
    // PortType is 2 for USB and 0 for a serial port.
    EXPECT_EQ(info.PortType, 2);
    EXPECT_EQ(info.PortNumber, 0);
    EXPECT_EQ(lines_, crlf({"Looking for key on USB", "Dallas key found on USB port", "KeyID: 1807F6E5D4C3B2A1"}));
}

TEST_F(KeyTokenSearch, NoTokenAnywhere) {
    TKeyTokenInfo info;
    // SubkeyData is prefilled with x, so the empty SubkeyText shows the search clears it even when
    // nothing is found.
    std::fill(std::begin(info.SubkeyData), std::end(info.SubkeyData), uint8_t('x'));
    EXPECT_FALSE(FindKeyToken(info, tmc::SecKeySubkeyID, tmc::SubkeyPassword()));
    // With no token present, COM1 through COM4 are all tried after USB.
    EXPECT_EQ(lines_, crlf({"Looking for key on USB", "Looking for key on COM1 port", "Looking for key on COM2 port",
                            "Looking for key on COM3 port", "Looking for key on COM4 port"}));
    EXPECT_EQ(info.SubkeyText(), QString());
}

TEST_F(KeyTokenSearch, NoReaderWhenTheSettingNamesNoLibrary) {
    insert(keytoken::kPortUsb, 0);
    // The Library setting none leaves no reader, so even a USB token is not found.
    SettingsStore::Write(keytoken::kSettingsKey, QStringLiteral("Library"), QStringLiteral("none"));
    TKeyTokenInfo info;
    EXPECT_FALSE(FindKeyToken(info, {}, {}));
}

TEST_F(KeyTokenSearch, SecretKeyWrittenToSubkeyTwoReadsBack) {
    insert(keytoken::kPortCom, 2);
    TEllipticCurve ec;
    ec.SetPassPhrase(QStringLiteral("фраза"));
    ec.GenerateKeys();
    const QString secret = ec.KeySecret();
    ASSERT_EQ(secret.size(), 40);
    EXPECT_EQ(tmc::SubkeyPassword(), QStringLiteral("7RpaTmQ3"));
    // Writes the 40-character secret into subkey 2 of the token on COM2 (port type 0, number 2). A
    // return of 1 means success.
    EXPECT_EQ(KeyWriteSubkey(0, 2, tmc::SubkeyPassword(), QStringLiteral("xjpulxxl"), 2, secret), 1);

    TKeyTokenInfo info;
    ASSERT_TRUE(FindKeyToken(info, QStringLiteral("xjpulxxl"), tmc::SubkeyPassword()));
    EXPECT_EQ(info.SubkeyText(), secret);
    // The byte after the 40 characters is zero, which ends the text.
    EXPECT_EQ(info.SubkeyData[40], 0);

    // The key read back signs what the public key verifies.
    TEllipticCurve signer;
    // Signing with the secret read back and verifying with the original public key confirms that
    // the stored text is the whole key.
    signer.SetKeySecret(info.SubkeyText());
    const QByteArray digest(20, '\x5A');
    signer.Sign(digest);
    signer.SetKeyPublic(ec.KeyPublic());
    signer.Verify(digest);
    EXPECT_TRUE(signer.Valid());
}

TEST_F(KeyTokenSearch, SubkeyIsReadOnlyWithBothTextsAndTheRightOnes) {
    insert(keytoken::kPortUsb, 0);
    ASSERT_EQ(KeyWriteSubkey(2, 0, QStringLiteral("7RpaTmQ3"), QStringLiteral("xjpulxxl"), 2, QStringLiteral("KEY")), 1);
    const struct { QString id, pw; QString expect; } cases[] = {
        {QStringLiteral("xjpulxxl"), QStringLiteral("7RpaTmQ3"), QStringLiteral("KEY")},
        {QStringLiteral("xjpulxxl"), QString(), QString()},
        {QString(), QStringLiteral("7RpaTmQ3"), QString()},
        {QStringLiteral("xjpulxxl"), QStringLiteral("7RpaTmQ4"), QString()},
        {QStringLiteral("xjpulxxm"), QStringLiteral("7RpaTmQ3"), QString()},
    };
    // The token itself is found in every case. Only the subkey text depends on the ID and
    // password, which must both be given and both match.
    for (const auto& c : cases) {
        TKeyTokenInfo info;
        EXPECT_TRUE(FindKeyToken(info, c.id, c.pw));
        EXPECT_EQ(info.SubkeyText(), c.expect) << c.id.toStdString() << " " << c.pw.toStdString();
    }
}

TEST_F(KeyTokenSearch, LaterSubkeysReplaceTheEarlierContent) {
    insert(keytoken::kPortUsb, 0);
    ASSERT_EQ(KeyWriteSubkey(2, 0, QStringLiteral("p2"), QStringLiteral("i2"), 2, QStringLiteral("two")), 1);
    ASSERT_EQ(KeyWriteSubkey(2, 0, QStringLiteral("p1"), QStringLiteral("i1"), 1, QStringLiteral("one")), 1);
    TKeyTokenInfo info;
    // Subkeys are read in the order given, and each successful read overwrites SubkeyData, so
    // subkey 1, read second, wins.
    ASSERT_TRUE(FindKeyToken(info, QStringLiteral("i2"), QStringLiteral("p2"), QStringLiteral("i1"), QStringLiteral("p1")));
    EXPECT_EQ(info.SubkeyText(), QStringLiteral("one"));
    // A failed later read keeps what the earlier one gave.
    ASSERT_TRUE(FindKeyToken(info, QStringLiteral("i2"), QStringLiteral("p2"), QStringLiteral("i1"), QStringLiteral("bad")));
    EXPECT_EQ(info.SubkeyText(), QStringLiteral("two"));
}

TEST_F(KeyTokenSearch, SubkeyPasswordIsASetting) {
    SettingsStore::Write(keytoken::kSettingsKey, QStringLiteral("SubkeyPassword"), QStringLiteral("other8ch"));
    EXPECT_EQ(tmc::SubkeyPassword(), QStringLiteral("other8ch"));
}

TEST_F(KeyTokenSearch, ContentThatDoesNotFitIsRefused) {
    insert(keytoken::kPortUsb, 0);
    // 48 characters are refused and 47 accepted. Writing to COM1, where there is no token, returns
    // 0.
    EXPECT_EQ(KeyWriteSubkey(2, 0, QStringLiteral("p"), QStringLiteral("i"), 2, QString(48, u'x')), 0);
    EXPECT_EQ(KeyWriteSubkey(2, 0, QStringLiteral("p"), QStringLiteral("i"), 2, QString(47, u'x')), 1);
    EXPECT_EQ(KeyWriteSubkey(0, 1, QStringLiteral("p"), QStringLiteral("i"), 2, QStringLiteral("x")), 0);  // no token
}

TEST(KeyTokenInfoText, SubkeyTextStopsAtTheEndOfItsBytes) {
    TKeyTokenInfo info;
    std::fill(std::begin(info.SubkeyData), std::end(info.SubkeyData), uint8_t('k'));
    // With no zero byte the text runs over all 48 bytes. A zero at index 3 cuts it to three
    // characters.
    EXPECT_EQ(info.SubkeyText(), QString(48, u'k'));
    info.SubkeyData[3] = 0;
    EXPECT_EQ(info.SubkeyText(), QStringLiteral("kkk"));
}
