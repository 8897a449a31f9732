// Converting the server's text values: every type we map, and damaged or
// unusual texts, which must never crash and never yield a wrong value.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <random>

#include "platform/pg/PgConnection.h"
#include "platform/pg/PgResult.h"
#include "tests/support/QtPrint.h"

namespace {

QVariant Convert(unsigned oid, const QByteArray& text, bool trim = true) {
    return PgResult::ConvertValue(oid, text.constData(), int(text.size()), trim);
}

TEST(PgResult, ConvertsTextByType) {
    struct Case { unsigned oid; QByteArray text; QVariant expected; };
    const Case cases[] = {
        {16, "t", true}, {16, "f", false},
        {1560, "1", true}, {1560, "0", false}, {1560, "101", QStringLiteral("101")},
        {21, "-32768", -32768}, {23, "2147483647", 2147483647},
        {23, "99999999999", QStringLiteral("99999999999")},  // not an int4: kept as text
        {20, "-9223372036854775808", qlonglong(std::numeric_limits<qint64>::min())},
        {701, "0.1", 0.1}, {701, "-1.5e+300", -1.5e300}, {1700, "12345.67", 12345.67},
        {1042, "ab        ", QStringLiteral("ab")}, {1042, "  ", QString("")},
        {25, "\xc6\xf3\xf0\xed\xe0\xeb", QStringLiteral("Журнал")},  // code page 1251
        {17, "\\x00ff41", QByteArray("\x00\xff" "A", 3)},
        {17, "\\x", QByteArray("")},
        {17, "\\x0", QByteArray("\\x0")},        // odd digits: not hex, the bytes as sent
        {17, "\\xzz", QByteArray("\\xzz")},
        {17, "a\\\\b\\001", QByteArray("a\\b\x01", 4)},  // escape format
        {1082, "2024-02-29", QDate(2024, 2, 29)},
        {1082, "2023-02-29", QStringLiteral("2023-02-29")},
        {1082, "infinity", QStringLiteral("infinity")},
        {1082, "20240-01-01", QStringLiteral("20240-01-01")},
        {1083, "07:08:09.010999", QTime(7, 8, 9, 10)},
        {1083, "24:00:00", QTime(23, 59, 59, 999)},
        {1114, "2024-02-29 23:59:58.123456", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123))},
        {1114, "2024-02-29 23:59:58", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58))},
        {1114, "2024-02-29 23:59", QStringLiteral("2024-02-29 23:59")},
        {1114, "294276-12-31 23:59:59", QStringLiteral("294276-12-31 23:59:59")},
        {1114, "1999-01-08 04:05:06 BC", QStringLiteral("1999-01-08 04:05:06 BC")},
        {1184, "2024-01-01 12:00:00+03",
         QDateTime(QDate(2024, 1, 1), QTime(9, 0), QTimeZone::utc()).toLocalTime()},
    };
    for (const Case& c : cases) {
        QVariant v = Convert(c.oid, c.text);
        EXPECT_EQ(v.typeId(), c.expected.typeId()) << c.oid << " " << c.text.toStdString();
        EXPECT_EQ(v, c.expected) << c.oid << " " << c.text.toStdString();
    }
    EXPECT_EQ(Convert(1042, "ab  ", false), QVariant(QStringLiteral("ab  ")));
    EXPECT_TRUE(std::isnan(Convert(701, "NaN").toDouble()));
    EXPECT_TRUE(std::isinf(Convert(701, "-Infinity").toDouble()));
}

// Numbers take a fast parser where it reads the whole text; the values must
// be exactly those of Qt's general parser, and texts it refuses fall back.
TEST(PgResult, NumbersReadExactlyAsTheGeneralParserReadsThem) {
    QList<QByteArray> texts = {"0", "-0", "+5", " 7", "7 ", "1e400", "-1e400", "4.9e-324", "1e-400",
                               "2.2250738585072011e-308", "0.1", "123456789012345678901234567890.5",
                               "9007199254740993", "2147483648", "-2147483649", "9223372036854775808",
                               "1.7976931348623157e+308", "12.", ".5", "1e5", "0x10", "", "-"};
    std::mt19937_64 rng(17);
    for (int i = 0; i < 2000; ++i) {
        double d;
        do {
            const uint64_t bits = rng();
            std::memcpy(&d, &bits, 8);
        } while (!std::isfinite(d));
        texts << QByteArray::number(d, 'g', 1 + int(rng() % 17)) << QByteArray::number(qint64(rng()) >> (rng() % 64));
    }
    for (const QByteArray& text : texts) {
        bool ok = false;
        const double d = text.toDouble(&ok);
        const QVariant f = Convert(701, text);
        ASSERT_EQ(f.typeId(), ok ? QMetaType::Double : QMetaType::QString) << text.toStdString();
        if (ok) {
            const double got = f.toDouble();
            ASSERT_EQ(std::memcmp(&got, &d, 8), 0) << text.toStdString();
        }
        const int n = text.toInt(&ok);
        ASSERT_EQ(Convert(23, text), ok ? QVariant(n) : QVariant(QString::fromLatin1(text))) << text.toStdString();
        const qlonglong l = text.toLongLong(&ok);
        ASSERT_EQ(Convert(20, text), ok ? QVariant(l) : QVariant(QString::fromLatin1(text))) << text.toStdString();
    }
}

TEST(PgResult, TruncatedTextsNeverReadPastTheirLength) {
    // Every prefix of each value converts alike from a buffer of exactly its
    // length and from one followed by digits that would change the value if
    // they were read (the sanitizer run also catches a read past the first).
    const std::pair<unsigned, QByteArray> values[] = {
        {1114, "2024-02-29 23:59:58.123456"}, {1184, "2024-01-01 12:00:00+03:30"},
        {1083, "07:08:09.5"}, {1082, "2024-02-29"}, {17, "\\x00ff41"}, {17, "a\\001"},
        {23, "123"}, {701, "1.5"}, {1042, "abc  "}};
    for (const auto& [oid, text] : values) {
        for (int n = 0; n <= text.size(); ++n) {
            const QByteArray copy = text.left(n);  // a heap buffer of exactly n bytes
            const QByteArray followed = copy + "7777777";
            const QVariant exact = PgResult::ConvertValue(oid, copy.constData(), n);
            const QVariant inLonger = PgResult::ConvertValue(oid, followed.constData(), n);
            EXPECT_EQ(inLonger.typeId(), exact.typeId()) << oid << " " << copy.toStdString();
            EXPECT_EQ(inLonger, exact) << oid << " " << copy.toStdString();
        }
        // The whole text is a value of its column's type, not a text fallback.
        if (oid != 1042) {
            EXPECT_NE(Convert(oid, text).typeId(), QMetaType::QString) << oid << " " << text.toStdString();
        }
    }
}

TEST(PgResult, MalformedBinaryValuesAreRefused) {
    const std::pair<unsigned, QByteArray> values[] = {
        {16, ""}, {23, QByteArray(3, '\0')}, {20, QByteArray(7, '\0')}, {701, QByteArray(4, '\0')},
        {1082, QByteArray(2, '\0')}, {1114, QByteArray(9, '\0')}, {27, QByteArray(5, '\0')},
        {1083, QByteArray("\x7f\0\0\0\0\0\0\0", 8)},                   // past the end of a day
        {1700, QByteArray(7, '\0')},
        {1700, QByteArray("\0\x01\0\0\0\0\0\0", 8)},                   // a digit announced, none sent
        {1700, QByteArray("\0\x01\0\0\0\0\0\0\x27\x10", 10)},        // a digit of 10000
        {1700, QByteArray("\0\0\0\0\x12\x34\0\0", 8)},                 // no such sign
        {1560, QByteArray(1, '\1')}};                                          // not a binary-read type
    for (const auto& [oid, bytes] : values) {
        const QByteArray copy = bytes;  // a heap buffer of exactly its size
        EXPECT_THROW(PgResult::ConvertBinaryValue(oid, copy.constData(), int(copy.size())), EPgError)
            << oid << " " << bytes.toHex().toStdString();
    }
}

}  // namespace
