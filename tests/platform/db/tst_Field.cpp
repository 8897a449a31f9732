// Field values: conversion to the field's type, text and display text, the
// sizes the field grid shows, and field creation from definitions.
#include <gtest/gtest.h>

#include <QPoint>

#include "platform/core/FormatSettings.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldValue.h"
#include "tests/support/QtPrint.h"

namespace {

// One row of the Convert table: the type and size handed to dbvalue::Convert, the input, and
// either the exact result or, with throws set, an expected EDatabaseError.
struct ConvertCase {
    TFieldType type;
    int size;
    QVariant in;
    QVariant out;  // invalid + throws: refusal
    bool throws;
};

// Runs the single test below once for each ConvertCase listed in the INSTANTIATE_TEST_SUITE_P
// call.
class ConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTest, ConvertsOrRefuses) {
    const ConvertCase& c = GetParam();
    // A refusal case returns here, so its out value is never compared.
    if (c.throws) {
        EXPECT_THROW(dbvalue::Convert(c.in, c.type, c.size, "F"), EDatabaseError);
        return;
    }
    QVariant v = dbvalue::Convert(c.in, c.type, c.size, "F");
    // The type is checked on its own because QVariant equality can hold across numeric types, so a
    // qint64 42 would otherwise pass where an int 42 is wanted.
    EXPECT_EQ(v.typeId(), c.out.typeId());
    EXPECT_EQ(v, c.out);
}

// Strings are cut to the size in characters, not bytes ("Абвгдеж" keeps its first 5 letters),
// while ftMemo ignores the size. Empty and null strings pass unchanged. Integer limits are exact:
// 32767 fits ftSmallint but 32768 does not, -1 does not fit ftWord, and 1<<40 does not fit
// ftInteger. Integers drop surrounding blanks, and 2.5 gives 2. Floats take comma or dot. A QDate
// becomes a QDateTime at midnight, and a time keeps its milliseconds. A float date is a day count
// whose .5 gives noon. ftBytes cuts to its size: "abc" becomes "ab".
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertTest,
    ::testing::Values(
        ConvertCase{ftString, 5, QStringLiteral("Абвгдеж"), QStringLiteral("Абвгд"), false},
        ConvertCase{ftString, 5, QString(""), QString(""), false},
        ConvertCase{ftString, 5, QVariant(), QVariant(), false},
        ConvertCase{ftMemo, 5, QStringLiteral("длинный текст"), QStringLiteral("длинный текст"), false},
        ConvertCase{ftSmallint, 0, 32767, 32767, false},
        ConvertCase{ftSmallint, 0, 32768, {}, true},
        ConvertCase{ftWord, 0, -1, {}, true},
        ConvertCase{ftInteger, 0, QStringLiteral(" 42 "), 42, false},
        ConvertCase{ftInteger, 0, QStringLiteral("4x"), {}, true},
        ConvertCase{ftInteger, 0, qint64(1) << 40, {}, true},
        ConvertCase{ftInteger, 0, 2.5, 2, false},
        ConvertCase{ftLargeint, 0, QStringLiteral("9000000000"), qint64(9000000000), false},
        ConvertCase{ftFloat, 0, QStringLiteral("1,25"), 1.25, false},
        ConvertCase{ftFloat, 0, QStringLiteral("1.25"), 1.25, false},
        ConvertCase{ftFloat, 0, QStringLiteral("abc"), {}, true},
        ConvertCase{ftBoolean, 0, QStringLiteral("True"), true, false},
        ConvertCase{ftBoolean, 0, 0, false, false},
        ConvertCase{ftBoolean, 0, QStringLiteral("может"), {}, true},
        ConvertCase{ftDate, 0, QStringLiteral("31.12.2023"), QDate(2023, 12, 31), false},
        ConvertCase{ftDate, 0, QStringLiteral("31.02.2023"), {}, true},
        ConvertCase{ftDateTime, 0, QDate(2024, 1, 2), QDateTime(QDate(2024, 1, 2), QTime(0, 0)), false},
        ConvertCase{ftDateTime, 0, 1.5, QDateTime(QDate(1899, 12, 31), QTime(12, 0)), false},
        ConvertCase{ftTime, 0, QDateTime(QDate(2024, 1, 2), QTime(13, 14, 15, 16)), QTime(13, 14, 15, 16), false},
        ConvertCase{ftBlob, 0, QStringLiteral("Я"), QByteArray("\xdf"), false},
        ConvertCase{ftBytes, 2, QByteArray("abc"), QByteArray("ab"), false}));

// A value the user types (or another program stored) that the field cannot
// take is refused in Russian, naming the field and what it takes.
TEST(Field, RefusedValuesSayInRussianWhatTheFieldTakes) {
    // Every expected message that names the field starts with this prefix.
    const QString group = "В поле \"Группа\" ";
    const struct {
        TFieldType type;
        QVariant value;
        QString field;
        QString said;
    } cases[] = {
        {ftInteger, QStringLiteral("Диспетчеры"), "Группа", group + "нужно ввести целое число, а не \"Диспетчеры\""},
        {ftInteger, QStringLiteral("+"), "Группа", group + "нужно ввести целое число, а не \"+\""},
        {ftLargeint, QStringLiteral("99999999999999999999"), "Группа",
         group + "нужно ввести целое число, а не \"99999999999999999999\""},
        {ftSmallint, QStringLiteral("70000"), "Группа", group + "можно ввести целое число от -32768 до 32767, а не 70000"},
        {ftWord, -1, "Группа", group + "можно ввести целое число от 0 до 65535, а не -1"},
        {ftInteger, qint64(1) << 40, "Группа",
         group + "можно ввести целое число от -2147483648 до 2147483647, а не 1099511627776"},
        {ftFloat, QStringLiteral("abc"), "Группа", group + "нужно ввести число, а не \"abc\""},
        {ftBoolean, QStringLiteral("может"), "Группа",
         group + "нужно ввести логическое значение (True или False), а не \"может\""},
        {ftDate, QStringLiteral("31.02.2023"), "Группа", group + "нужно ввести дату, а не \"31.02.2023\""},
        {ftTime, QStringLiteral("25:61"), "Группа", group + "нужно ввести время, а не \"25:61\""},
        {ftDateTime, QStringLiteral("завтра"), "Группа", group + "нужно ввести дату и время, а не \"завтра\""},
        {ftInteger, QDate(2024, 1, 2), "Группа", group + "нужно ввести целое число"},
        {ftFloat, QPoint(1, 2), "Группа", group + "нужно ввести число"},
        {ftBoolean, QPoint(1, 2), "Группа", group + "нужно ввести логическое значение (True или False)"},
        {ftDateTime, QPoint(1, 2), "Группа", group + "нужно ввести дату и время"},
        {ftInteger, QStringLiteral("x"), "", "Нужно ввести целое число, а не \"x\""},
    };
    // A Convert that returns normally is a failure, and the expected message is printed so the
    // case can be found.
    for (const auto& c : cases) {
        try {
            dbvalue::Convert(c.value, c.type, 0, c.field);
            ADD_FAILURE() << c.said.toStdString();
        } catch (const EDatabaseError& e) {
            // The whole message must match, not just its start.
            EXPECT_EQ(e.message(), c.said);
        }
    }
}

// Plain text (ToText) ignores the format. The display text applies it with FormatFloat or
// FormatDateTime. Both use a comma as the decimal separator.
TEST(Field, TextAndDisplayText) {
    struct Case { TFieldType type; QVariant value; QString format; QString text; QString display; };
    // "#,##0.00" groups thousands with a no-break space, U+00A0. A quoted part of a format, such
    // as 'руб.', is copied as it stands. "000" pads 7 to "007". A negative value that rounds to
    // zero is shown with no minus sign. In the date-time text the hour has no leading zero, while
    // "hh" pads it and "nn" gives the minutes.
    const Case cases[] = {
        {ftFloat, 1234.5, "", "1234,5", "1234,5"},
        {ftFloat, 1234.5, "#,##0.00", "1234,5", QStringLiteral("1\u00a0234,50")},
        {ftFloat, -0.5, "0.0", "-0,5", "-0,5"},
        {ftCurrency, 3.0, "0.00 'руб.'", "3", QStringLiteral("3,00 руб.")},
        {ftInteger, 7, "000", "7", "007"},
        {ftInteger, 7, QString(100000, u'0'), "7", QString(99999, u'0') + u'7'},   // padded at once
        {ftFloat, -0.0001, "0.00", "-0,0001", "0,00"},   // no sign on a zero shown
        {ftBoolean, true, "", "True", "True"},
        {ftDate, QDate(2024, 3, 5), "", "05.03.2024", "05.03.2024"},
        {ftDateTime, QDateTime(QDate(2024, 3, 5), QTime(9, 7)), "dd.mm.yyyy hh:nn",
         "05.03.2024 9:07:00", "05.03.2024 09:07"},
        {ftString, QVariant(), "", "", ""},
    };
    for (const Case& c : cases) {
        // The value goes through Convert before ToText. Only the first 20 format characters are
        // printed, which keeps the 100000-zero format readable in failure output.
        EXPECT_EQ(dbvalue::ToText(dbvalue::Convert(c.value, c.type, 0, "F"), c.type), c.text) << c.format.left(20).toStdString();
        // With no format the display is ToText. Date types go to FormatDateTime as a QDateTime.
        // Every other type goes to FormatFloat as a double, so the ftInteger 7 with "000" is
        // formatted as 7.0.
        QString shown = c.format.isEmpty() ? dbvalue::ToText(c.value, c.type)
                      : (c.type == ftDate || c.type == ftDateTime)
                            ? FormatDateTime(c.format, c.value.toDateTime())
                            : dbvalue::FormatFloat(c.format, c.value.toDouble());
        EXPECT_EQ(shown, c.display) << c.format.left(20).toStdString();
    }
}

// Strings take their size plus one (20 gives 21). Varbytes take size plus two (10 gives 12). Blob,
// memo and graphic fields report 0. Each field must also be of the listed class and keep its type.
TEST(Field, DataSizeAndDefinitions) {
    struct Case { TFieldType type; int size; int dataSize; const char* cls; };
    const Case cases[] = {
        {ftString, 20, 21, "TStringField"}, {ftFixedChar, 8, 9, "TStringField"},
        {ftSmallint, 0, 2, "TSmallintField"}, {ftInteger, 0, 4, "TIntegerField"},
        {ftWord, 0, 2, "TWordField"}, {ftBoolean, 0, 2, "TBooleanField"},
        {ftFloat, 0, 8, "TFloatField"}, {ftCurrency, 0, 8, "TCurrencyField"},
        {ftBCD, 0, 34, "TBCDField"}, {ftDateTime, 0, 8, "TDateTimeField"},
        {ftDate, 0, 4, "TDateField"}, {ftTime, 0, 4, "TTimeField"},
        {ftLargeint, 0, 8, "TLargeintField"}, {ftBlob, 0, 0, "TBlobField"},
        {ftMemo, 0, 0, "TMemoField"}, {ftGraphic, 0, 0, "TGraphicField"},
        {ftAutoInc, 0, 4, "TAutoIncField"}, {ftVarBytes, 10, 12, "TVarBytesField"},
    };
    for (const Case& c : cases) {
        // A fresh definition list per case, so every case adds the same name "X" without a clash.
        TFieldDefs defs(nullptr);
        TFieldDef& d = defs.Add("X", c.type, c.size);
        // unique_ptr deletes each created field when the iteration ends.
        std::unique_ptr<TField> f(d.CreateField(nullptr, nullptr));
        EXPECT_EQ(f->ClassName(), QString::fromLatin1(c.cls));
        EXPECT_EQ(f->DataType(), c.type);
        EXPECT_EQ(f->DataSize(), c.dataSize) << c.cls;
        // With no label set, the display label falls back to the definition's name.
        EXPECT_EQ(f->DisplayLabel(), QStringLiteral("X"));
    }
    // ftCursor has no field class, so no field is made.
    EXPECT_EQ(CreateFieldOfType(ftCursor, nullptr), nullptr);
    TFieldDefs defs(nullptr);
    defs.Add("Name", ftString, 10);
    // IndexOf and Find match names regardless of case. The first definition sits at index 0 but
    // has FieldNo 1, and an unknown name gives nullptr.
    EXPECT_EQ(defs.IndexOf("NAME"), 0);
    EXPECT_EQ(defs.Find("name")->FieldNo, 1);
    EXPECT_EQ(defs.Find("other"), nullptr);
}

// Pins the enumerator values, so reordering or inserting into TFieldType fails here.
// FieldTypeIdent gives the enumerator's own name as text.
TEST(Field, FieldTypeNumbersAreTheClassLibraryOrdinals) {
    EXPECT_EQ(int(ftString), 1);
    EXPECT_EQ(int(ftGraphic), 17);
    EXPECT_EQ(int(ftTypedBinary), 21);
    EXPECT_EQ(int(ftFixedChar), 23);
    EXPECT_EQ(int(ftLargeint), 25);
    EXPECT_EQ(int(ftGuid), 35);
    EXPECT_EQ(int(ftFMTBcd), 37);
    EXPECT_EQ(FieldTypeIdent(ftMemo), QStringLiteral("ftMemo"));
}

}  // namespace

// CheckFits refuses an over-long text instead of cutting it. Length is counted in characters, so
// five Cyrillic letters fit a size of 5. A fixed-char value fits once its trailing blanks are
// dropped. A size of 0 sets no limit, ftMemo ignores the size, and a null value always passes.
TEST(Field, TextsLongerThanTheFieldAreRefusedNeverCut) {
    const struct {
        TFieldType type;
        int size;
        QVariant value;
        bool refused;
    } cases[] = {
        {ftString, 5, QStringLiteral("Абвгд"), false},
        {ftString, 5, QStringLiteral("Абвгде"), true},
        {ftFixedChar, 5, QStringLiteral("abc       "), false},  // blanks a CHAR column drops
        {ftWideString, 5, QStringLiteral("abcde f"), true},
        {ftString, 0, QString(10000, u'x'), false},
        {ftMemo, 5, QStringLiteral("длинный текст"), false},
        {ftString, 5, QVariant(), false},
    };
    for (const auto& c : cases) {
        if (c.refused) {
            try {
                dbvalue::CheckFits(c.value, c.type, c.size, "Поле");
                ADD_FAILURE() << c.value.toString().toStdString();
            } catch (const EDatabaseError& e) {
                // The message names the field and the size limit, and it is read through what() as
                // UTF-8.
                EXPECT_EQ(QString::fromUtf8(e.what()), "Значение не помещается в поле \"Поле\": не более 5 символов");
            }
        } else {
            EXPECT_NO_THROW(dbvalue::CheckFits(c.value, c.type, c.size, "Поле")) << c.value.toString().toStdString();
        }
    }
}
