// Queries and tables over the server: value round trips through parameters
// and results, typing of result fields, writing rows of keyless tables,
// cached updates.
#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/db/DataSource.h"
#include "platform/pg/PgQuery.h"
#include "platform/pg/PgResult.h"
#include "tests/platform/pg/PgTestConnection.h"
#include "tests/support/QtPrint.h"

namespace {

// Fixture for every server test below: SetUp opens a fresh connection from db() before each test,
// and conn keeps it for that test. Query builds statements bound to that connection.
class PgQueryTest : public DbSuite {
protected:
    void SetUp() override { conn = ConnectTo(db()); }
    // Returns a query that holds conn.get(), a pointer the fixture owns. Each query is made and
    // dropped inside one test, while conn is still alive.
    std::unique_ptr<TPgQuery> Query(const QString& sql) {
        auto q = std::make_unique<TPgQuery>();
        q->SetConnection(conn.get());
        q->SetSQL(sql);
        return q;
    }
    std::unique_ptr<TPgConnection> conn;
};

// Holds the 256 byte values 0 to 255 in order, so one bytea case covers the zero byte and every
// byte above 127.
QByteArray AllBytes() {
    QByteArray b;
    for (int i = 0; i < 256; ++i) b.append(char(i));
    return b;
}

// One case of the round-trip table. An invalid expected means the value must come back unchanged.
// fieldType and size are what the result field must report; size is nonzero only for fixed-length
// character columns.
struct RoundTrip {
    const char* name;
    const char* column;   // column type
    QVariant value;       // sent as a parameter
    QVariant expected;    // read back (invalid: same as value)
    TFieldType fieldType;
    int size;
};

class RoundTripTest : public PgQueryTest, public ::testing::WithParamInterface<RoundTrip> {};

// Recreates a one-column table of the case's type, inserts the value through a named parameter,
// reads it back, then checks the field's type, size and value.
TEST_P(RoundTripTest, ValueComesBackAsSent) {
    const RoundTrip& c = GetParam();
    // Dropping and creating in one call gives each case an empty table, so exactly one row is
    // there to read back.
    db().exec(QStringLiteral("drop table if exists rt; create table rt (v %1)").arg(QString::fromLatin1(c.column)));
    auto ins = Query("insert into rt values (:v)");
    // The marker is :v but the lookup uses "V": parameter names are matched without regard to
    // case.
    ins->ParamByName("V").Value = c.value;
    ins->ExecSQL();
    EXPECT_EQ(ins->RowsAffected(), 1);

    auto q = Query("select v from rt");
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    TField* f = q->FieldByName("v");
    EXPECT_EQ(f->DataType(), c.fieldType) << FieldTypeIdent(f->DataType()).toStdString();
    EXPECT_EQ(f->Size(), c.size);
    // The Bit case sends the string "1" and expects the bool true back, so expected differs from
    // value there.
    QVariant expected = c.expected.isValid() ? c.expected : c.value;
    QVariant got = f->Value();
    // A NULL is only checked for being null, since its QVariant type is not compared.
    if (expected.isNull()) {
        EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
    } else {
        // The type is checked on its own, so a value that compares equal but comes back as a
        // different QVariant type still fails.
        EXPECT_EQ(got.typeId(), expected.typeId()) << got.typeName();
        EXPECT_EQ(got, expected);
    }
    // Matching by the same parameter finds the row.
    if (!c.value.isNull() && QByteArray(c.column) != "float8") {
        // Null values are left out here, because in SQL "v = NULL" never holds and the count would
        // be 0.
        auto m = Query("select count(*) from rt where v = :v");
        m->ParamByName("v").Value = c.value;
        m->Open();
        EXPECT_EQ(m->Fields()[0]->AsInteger(), 1);
    }
}

// A leap day a moment before midnight with 123 ms, so date, time and milliseconds must all survive
// the trip.
const QDateTime Stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 123));

// The lambda names each generated test after its case. EmptyIsNotNull keeps '' apart from NULL,
// and CharTrimmed expects char(10) 'ab' back without its padding. CharKeepsLeadingBlanks shows
// that only trailing blanks go; the reported size is the declared length.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundTripTest,
    ::testing::Values(
        RoundTrip{"CyrillicText", "text", QStringLiteral("Журнал №5: ёЁ «кавычки»"), {}, ftMemo, 0},
        RoundTrip{"CyrillicVarchar", "varchar(40)", QStringLiteral("Щит и меч"), {}, ftString, 40},
        RoundTrip{"EmptyIsNotNull", "varchar(10)", QString(""), QString(""), ftString, 10},
        RoundTrip{"Null", "varchar(10)", QVariant(), QVariant(), ftString, 10},
        RoundTrip{"CharTrimmed", "char(10)", QStringLiteral("ab"), {}, ftString, 10},
        RoundTrip{"CharKeepsLeadingBlanks", "char(6)", QStringLiteral("  Я"), {}, ftString, 6},
        RoundTrip{"Smallint", "int2", -32768, {}, ftSmallint, 0},
        RoundTrip{"Integer", "int4", 2147483647, {}, ftInteger, 0},
        RoundTrip{"Largeint", "int8", qint64(-9223372036854775807LL), {}, ftLargeint, 0},
        RoundTrip{"Float", "float8", 0.1, {}, ftFloat, 0},
        RoundTrip{"FloatHuge", "float8", -1.5e300, {}, ftFloat, 0},
        RoundTrip{"Numeric", "numeric(12,2)", 12345.67, {}, ftBCD, 0},
        RoundTrip{"Boolean", "bool", true, {}, ftBoolean, 0},
        RoundTrip{"Bit", "bit(1)", QStringLiteral("1"), true, ftBoolean, 0},
        RoundTrip{"BitFromBoolean", "bit(1)", false, false, ftBoolean, 0},
        RoundTrip{"BooleanFalse", "bool", false, {}, ftBoolean, 0},
        RoundTrip{"TimestampMs", "timestamp", Stamp, {}, ftDateTime, 0},
        RoundTrip{"Date", "date", QDate(1999, 12, 31), {}, ftDate, 0},
        RoundTrip{"Time", "time", QTime(7, 8, 9, 10), {}, ftTime, 0},
        RoundTrip{"ByteaEveryByte", "bytea", AllBytes(), {}, ftBlob, 0},
        RoundTrip{"ByteaEmpty", "bytea", QByteArray(""), QByteArray(""), ftBlob, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The value goes in through a parameter, and a separate fixture session reads it back.
TEST_F(PgQueryTest, CyrillicIsStoredAsCyrillicOnTheServer) {
    db().exec("drop table if exists cy; create table cy (t text)");
    auto q = Query("insert into cy values (:t)");
    q->ParamByName("t").Value = QStringLiteral("Привет, мир");
    q->ExecSQL();
    // The fixture reads in UTF-8: the text was converted, not stored as 1251 bytes.
    EXPECT_EQ(db().scalar("select t from cy"), QStringLiteral("Привет, мир"));
    // length() counts characters: "Привет, мир" is 11 characters, though its UTF-8 form takes 20
    // bytes (9 Cyrillic letters at 2 bytes each, plus a comma and a space).
    EXPECT_EQ(db().scalar("select length(t) from cy"), "11");
}

// The three rows differ only in the special characters. In the second, % and _ become x and X,
// which a LIKE pattern would also match. The third doubles the backslash, so an escape would match
// it. A count of exactly one therefore proves none of these is interpreted.
TEST_F(PgQueryTest, SpecialCharactersAreStoredAndMatchedAsThemselves) {
    db().exec("drop table if exists sp; create table sp (v text)");
    const QString value = QStringLiteral("O'Neil \\ 100% a_b");
    for (const QString& v : {value, QStringLiteral("O'Neil \\ 100x aXb"), QStringLiteral("O'Neil \\\\ 100% a_b")}) {
        auto ins = Query("insert into sp values (:v)");
        ins->ParamByName("v").Value = v;
        ins->ExecSQL();
    }
    // This is a literal written directly in SQL, with '' for the quote. It checks the stored text
    // itself, not only what the parameter path matches.
    EXPECT_EQ(db().scalar("select count(*) from sp where v = 'O''Neil \\ 100% a_b'"), "1");
    auto q = Query("select v from sp where v = :v");
    q->ParamByName("v").Value = value;
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("v")->AsString(), value);
    // An exact prefix test, as the journal paths need.
    auto p = Query("select count(*) from sp where left(v, length(:p)) = :p");
    p->ParamByName("p").Value = QStringLiteral("O'Neil \\ 100%");
    p->Open();
    EXPECT_EQ(p->Fields()[0]->AsInteger(), 1);
    // The dataset's own search compares the text as well.
    auto all = Query("select v from sp");
    all->Open();
    // Options 0 means an exact, case-sensitive match. RecNo is 1-based and the test expects the
    // value on the first row.
    EXPECT_TRUE(all->Locate("v", value, 0));
    EXPECT_EQ(all->RecNo(), 1);
}

// Datasets read their rows in the binary format where every column allows;
// each value must be exactly the one the text form gives, edge values
// (NULL, padding, precision, BC and far dates, infinities, times around a
// daylight-saving change) included.
TEST_F(PgQueryTest, BinaryRowsReadAsTheSameValuesAsText) {
    // TZ is saved and set to a zone with daylight-saving changes on 2024-03-31 and 2024-10-27,
    // which several timestamps below fall on. tzset makes the C library read the new value.
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // Each expression yields one value of one type, chosen at the edges: extremes, NULL, padding,
    // long numerics, BC and far dates, infinities and NaN.
    const char* values[] = {
        "true", "false", "null::bool", "(-32768)::int2", "32767::int2", "(-2147483648)::int4", "0::int4",
        "(-9223372036854775808)::int8", "9223372036854775807::int8", "4294967295::oid", "null::int4",
        "0.1::float8", "(-0)::float8", "1e308::float8", "5e-324::float8", "(1/3.0)::float8", "'NaN'::float8",
        "'Infinity'::float8", "'-Infinity'::float8", "null::float8",
        "0::numeric", "0.00::numeric", "(-12345.678)::numeric", "0.0001::numeric", "100000000::numeric",
        "1e-20::numeric", "123456789012345678901234567890.123456789::numeric", "1.25::numeric(12,2)",
        "9999.9999::numeric", "(-0.5)::numeric(12,4)", "1e400::numeric", "'NaN'::numeric", "'Infinity'::numeric",
        "'-Infinity'::numeric", "null::numeric",
        "''::text", "'Журнал учёта'::text", "E'a\\tb '::text", "'abc'::varchar(10)", "'ab'::char(5)",
        "''::char(3)", "'K'::char(20)", "'pg_class'::name", "null::text",
        "''::bytea", "'\\x00ff41'::bytea", "decode(repeat('ab', 1000), 'hex')", "null::bytea",
        "'2024-02-29'::date", "'0001-01-01'::date", "'9999-12-31'::date", "'10000-01-01'::date",
        "'0044-03-15 BC'::date", "'0001-12-31 BC'::date", "'1970-01-01'::date", "'1999-12-31'::date",
        "'2000-01-01'::date", "'infinity'::date", "'-infinity'::date", "null::date",
        "'00:00:00'::time", "'23:59:59.999999'::time", "'24:00:00'::time", "'12:34:56.789'::time", "null::time",
        "'2000-01-01 00:00:00'::timestamp", "'1999-12-31 23:59:59.999999'::timestamp",
        "'1969-12-31 23:59:59.5'::timestamp", "'2024-01-01 00:00:01.5'::timestamp",
        "'2024-03-31 02:30:00'::timestamp", "'2024-03-31 01:59:59.999'::timestamp",
        "'2024-10-27 02:30:00'::timestamp", "'2024-10-27 03:00:00'::timestamp",
        "'0001-01-01 00:00:00'::timestamp", "'9999-12-31 23:59:59.999999'::timestamp",
        "'10000-01-01 00:00:00'::timestamp", "'0044-03-15 12:00:00.25 BC'::timestamp",
        "'294276-12-31 23:59:59.999999'::timestamp", "'infinity'::timestamp", "'-infinity'::timestamp",
        "null::timestamp", "'(0,1)'::tid", "'(4294967295,65535)'::tid"};
    for (const char* value : values) {
        const QString sql = QStringLiteral("select %1").arg(QString::fromUtf8(value));
        // The same statement runs twice, first in the default text format and then asking for
        // binary rows.
        auto text = conn->Execute(sql);
        auto binary = conn->Execute(sql, {}, nullptr, TPgConnection::Rows::Binary);
        ASSERT_FALSE(text->Binary());
        ASSERT_TRUE(binary->Binary()) << value;
        // Both trim settings are compared, since they differ for padded char values such as
        // 'ab'::char(5).
        for (bool trim : {true, false}) {
            const QVariant t = text->Value(0, 0, trim), b = binary->Value(0, 0, trim);
            EXPECT_EQ(b.typeId(), t.typeId()) << value;
            EXPECT_EQ(b.isNull(), t.isNull()) << value;
            // NaN never equals itself, so both sides are only checked to be NaN.
            if (t.typeId() == QMetaType::Double && std::isnan(t.toDouble()))
                EXPECT_TRUE(std::isnan(b.toDouble())) << value;
            else if (t.typeId() == QMetaType::Double)
                EXPECT_EQ(std::memcmp(b.constData(), t.constData(), sizeof(double)), 0) << value;  // -0 too
            else
                EXPECT_EQ(b, t) << value;
            // QDateTime equality compares instants, so the time spec and offset are checked
            // separately; a local 02:30 on 2024-03-31 falls in the skipped hour.
            if (t.typeId() == QMetaType::QDateTime) {
                EXPECT_EQ(b.toDateTime().timeSpec(), t.toDateTime().timeSpec()) << value;
                EXPECT_EQ(b.toDateTime().offsetFromUtc(), t.toDateTime().offsetFromUtc()) << value;
            }
        }
    }
    // A column of a type whose binary form reads differently keeps the whole
    // result in the text form.
    auto mixed = conn->Execute(QStringLiteral("select 1::int4, 0.1::float4, now()"), {}, nullptr, TPgConnection::Rows::Binary);
    EXPECT_FALSE(mixed->Binary());
    EXPECT_EQ(mixed->Value(0, 1).toDouble(), 0.1);
    // TZ is restored, or removed when it was unset before, so later tests see the original zone.
    if (oldZone.isNull()) qunsetenv("TZ"); else qputenv("TZ", oldZone);
    tzset();
}

// Names keep the server's spelling. A repeated name gets a suffix, so the second "lower" becomes
// "lower_1", while FieldByName ignores case and finds the first.
TEST_F(PgQueryTest, FieldNamesAreTheServersAndLookupIgnoresCase) {
    auto q = Query("select 1 as \"MixedCase\", 2 as lower, 3 as lower");
    q->Open();
    ASSERT_EQ(q->FieldCount(), 3);
    EXPECT_EQ(q->Fields()[0]->FieldName(), QStringLiteral("MixedCase"));
    EXPECT_EQ(q->Fields()[1]->FieldName(), QStringLiteral("lower"));
    EXPECT_EQ(q->Fields()[2]->FieldName(), QStringLiteral("lower_1"));
    EXPECT_EQ(q->FieldByName("LOWER")->AsInteger(), 2);
    EXPECT_EQ(q->FieldByName("mixedcase")->AsInteger(), 1);

    // Definitions can be read without opening.
    auto defs = Query("select 1 as a, 'x'::char(3) as b, now()::date as c");
    // Update fills the definitions while the query stays closed. char(3) reports size 3 and
    // FixedChar, and now()::date maps to ftDate.
    defs->FieldDefs().Update();
    EXPECT_FALSE(defs->Active());
    ASSERT_EQ(defs->FieldDefs().Count(), 3);
    EXPECT_EQ(defs->FieldDefs()[1].DataType, ftString);
    EXPECT_EQ(defs->FieldDefs()[1].Size, 3);
    EXPECT_TRUE(defs->FieldDefs()[1].FixedChar);
    EXPECT_EQ(defs->FieldDefs()[2].DataType, ftDate);

    // ... and without running the statement: neither its rows nor its
    // failures (or effects) happen until it is opened.
    auto unrun = Query("select 1 / (select count(*) from pg_class where false) as ratio, 'y'::varchar(7) as v");
    unrun->FieldDefs().Update();
    ASSERT_EQ(unrun->FieldDefs().Count(), 2);
    EXPECT_EQ(unrun->FieldDefs()[0].Name, "ratio");
    EXPECT_EQ(unrun->FieldDefs()[1].Size, 7);
    EXPECT_THROW(unrun->Open(), EPgError);
}

// ParseParams replaces each :name with $n, numbered in order of first appearance. Names repeat
// without regard to case: :A and :a both become $1, and names keeps the first spelling. Markers
// are left alone inside quoted strings, quoted identifiers, comments, dollar quotes and E-strings
// with escaped quotes, and in :: casts and array slices such as [1:n].
TEST(PgQueryParams, MarkersBecomeNumberedParameters) {
    struct Case { const char* sql; const char* out; QStringList names; };
    const Case cases[] = {
        {"select * from t where a = :A and b = :b and c = :a", "select * from t where a = $1 and b = $2 and c = $1", {"A", "b"}},
        {"select ':x', \":y\" from t where d = :d", "select ':x', \":y\" from t where d = $1", {"d"}},
        {"select a::int, '2024-01-01 10:00'::timestamp from t", "select a::int, '2024-01-01 10:00'::timestamp from t", {}},
        {"select 1 -- :c\n, :e /* :f */", "select 1 -- :c\n, $1 /* :f */", {"e"}},
        {"select $q$ :g $q$, E'\\' :h', arr[1:n]", "select $q$ :g $q$, E'\\' :h', arr[1:n]", {}},
        {"select 'it''s :x' || :v", "select 'it''s :x' || $1", {"v"}},
    };
    for (const Case& c : cases) {
        QStringList names;
        EXPECT_EQ(TPgQuery::ParseParams(QString::fromUtf8(c.sql), &names), QString::fromUtf8(c.out)) << c.sql;
        EXPECT_EQ(names, c.names) << c.sql;
    }
    // Changing the text rebuilds the parameter list but keeps values of names still present, so
    // "a" keeps 5. An unknown name throws.
    TPgQuery q;
    q.SetSQL("select :a, :b");
    q.ParamByName("a").Value = 5;
    q.SetSQL("select :b, :a, :c");  // values of kept names survive
    EXPECT_EQ(q.Params().Count(), 3);
    EXPECT_EQ(q.ParamByName("A").Value, QVariant(5));
    EXPECT_THROW(q.ParamByName("zz"), EDatabaseError);
}

// Two rows are identical, so neither value nor key can tell them apart; comparing a and b would
// change both. Ordered by a then b, the result x, z, y shows exactly one of the a = 1 rows
// changed. The server keeps char(5) padded, while the field gives "z" back trimmed.
TEST_F(PgQueryTest, KeylessTableWithIdenticalRowsChangesExactlyOneRow) {
    db().exec("drop table if exists dup; create table dup (a int, b char(5));"
              "insert into dup values (1, 'x'), (1, 'x'), (2, 'y')");
    TPgTable t;
    t.SetConnection(conn.get());
    t.SetTableName("dup");
    t.OrderFields = "a";
    t.Open();
    ASSERT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.FieldByName("b")->Size(), 5);
    t.Edit();
    t.FieldByName("b")->SetAsString("z");
    t.Post();
    EXPECT_EQ(db().column("select b from dup order by a, b"), (QStringList{"x    ", "z    ", "y    "}));
    EXPECT_EQ(t.FieldByName("b")->AsString(), QStringLiteral("z"));
    // Edited twice: the row is still found (its new ctid was read back).
    t.Edit();
    t.FieldByName("a")->SetAsInteger(7);
    t.Post();
    EXPECT_EQ(db().scalar("select count(*) from dup where a = 7 and b = 'z'"), "1");
    t.First();  // the edited row keeps its place
    EXPECT_EQ(t.FieldByName("a")->AsInteger(), 7);
    t.Next();
    // The edited row stays first without re-sorting, so Next reaches the remaining a = 1 row, and
    // deleting it removes only that one.
    ASSERT_EQ(t.FieldByName("a")->AsInteger(), 1);
    t.Delete();
    EXPECT_EQ(db().scalar("select count(*) from dup"), "2");
    EXPECT_EQ(db().scalar("select count(*) from dup where a = 1"), "0");
    // The appended row must be found again for the edit that follows, and the final count of 1
    // shows it was.
    t.Append();
    t.FieldByName("a")->SetAsInteger(1);
    t.FieldByName("b")->SetAsString("x");
    t.Post();
    EXPECT_EQ(db().scalar("select count(*) from dup where a = 1"), "1");
    t.Edit();
    t.FieldByName("b")->SetAsString("w");
    t.Post();
    EXPECT_EQ(db().scalar("select count(*) from dup where b = 'w'"), "1");
}

// In PostgreSQL, float is float8 and bit is bit(1); the second shows up as ftBoolean. Each column
// is set once and read back joined by '|'.
TEST_F(PgQueryTest, EveryColumnTypeOfAJournalTableIsWrittenBack) {
    // The seven column types a journal table may have, with the type map applied.
    db().exec("drop table if exists jt; create table jt (recid integer, c char(8), f float, i integer,"
              " d timestamp, b bit, t text, p bytea); insert into jt (recid) values (1)");
    TPgTable t;
    t.SetConnection(conn.get());
    t.SetTableName("jt");
    t.Open();
    EXPECT_EQ(t.FieldByName("b")->DataType(), ftBoolean);
    t.Edit();
    t.FieldByName("c")->SetAsString(QStringLiteral("Щит"));
    t.FieldByName("f")->SetAsFloat(2.5);
    t.FieldByName("i")->SetAsInteger(-7);
    t.FieldByName("d")->SetAsDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)));
    t.FieldByName("b")->SetAsBoolean(true);
    t.FieldByName("t")->SetAsString(QStringLiteral("Комментарий"));
    // Three bytes: zero, a quote and a backslash, which the server reports in hex as 00275c.
    t.FieldByName("p")->SetAsBytes(QByteArray("\0\'\\", 3));
    t.Post();
    // 10 ms prints as .01, and the bit column as 1.
    EXPECT_EQ(db().scalar("select c || '|' || f || '|' || i || '|' || d || '|' || b || '|' || t || '|' || "
                          "encode(p, 'hex') from jt"),
              QStringLiteral("Щит|2.5|-7|2024-05-06 07:08:09.01|1|Комментарий|00275c"));
    // The appended row sets only recid and b. The server shows bit 0, and after Refresh the first
    // row still reads true.
    t.Append();
    t.FieldByName("recid")->SetAsInteger(2);
    t.FieldByName("b")->SetAsBoolean(false);
    t.Post();
    EXPECT_EQ(db().scalar("select b from jt where recid = 2"), "0");
    t.Refresh();
    t.First();
    EXPECT_TRUE(t.FieldByName("b")->AsBoolean());
}

// The two rows are identical and the query uses an alias and a parameter. The edit changes only
// one of them, giving a and б.
TEST_F(PgQueryTest, SingleTableQueryIsWritableAndJoinIsNot) {
    db().exec("drop table if exists w1, w2; create table w1 (id int, name text); create table w2 (id int);"
              "insert into w1 values (1, 'a'), (1, 'a'); insert into w2 values (1)");
    auto q = Query("SELECT * FROM w1 x WHERE id = :id");
    q->ParamByName("id").Value = 1;
    q->Open();
    EXPECT_TRUE(q->CanModify());
    q->Edit();
    q->FieldByName("NAME")->SetAsString(QStringLiteral("б"));
    q->Post();
    EXPECT_EQ(db().column("select name from w1 order by name"), (QStringList{"a", QStringLiteral("б")}));

    auto j = Query("select w1.id, name from w1 join w2 on w1.id = w2.id");
    j->Open();
    EXPECT_EQ(j->RecordCount(), 2);
    EXPECT_FALSE(j->CanModify());
    EXPECT_THROW(j->Edit(), EDatabaseError);
    auto agg = Query("select count(*) from w1");
    agg->Open();
    EXPECT_FALSE(agg->CanModify());
    EXPECT_EQ(agg->Fields()[0]->AsInteger(), 2);

    // The literal that contains max(1) and join does not count, so only the statement's own
    // structure decides. Aggregates, distinct, comma joins, union, group by and subqueries in from
    // make the query read-only.
    const std::pair<const char*, bool> forms[] = {
        {"select * from w1", true},
        {"select name from w1 where name = 'max(1) join x; y'", true},
        {"Select ID, NAME from W1 as t order by id limit 5", true},
        {"select max(id) from w1", false},
        {"select distinct id from w1", false},
        {"select w1.id from w1, w2", false},
        {"select * from w1 union select * from w1", false},
        {"select id, count(*) from w1 group by id", false},
        {"select * from (select * from w1) s", false},
    };
    for (const auto& [sql, writable] : forms) {
        auto f = Query(QString::fromUtf8(sql));
        f->Open();
        EXPECT_EQ(f->CanModify(), writable) << sql;
    }
}

// The other session changes v after the rows are read. Post refuses, and the dataset stays in
// dsEdit so the user can Cancel; the server keeps 2.
TEST_F(PgQueryTest, RowChangedByAnotherSessionIsNotOverwritten) {
    db().exec("drop table if exists cc; create table cc (v int); insert into cc values (1)");
    auto q = Query("select v from cc");
    q->Open();
    db().exec("update cc set v = 2");
    q->Edit();
    q->FieldByName("v")->SetAsInteger(3);
    EXPECT_THROW(q->Post(), EDatabaseError);
    EXPECT_EQ(q->State(), dsEdit);
    q->Cancel();
    EXPECT_EQ(db().scalar("select v from cc"), "2");
}

// Whatever another session did to the row and whatever this one writes, the
// user reads in Russian why nothing was written.
TEST_F(PgQueryTest, AWriteToARowAnotherSessionChangedOrDeletedSaysSoInRussian) {
    // Each case gives what the other session does, whether k is used as key, whether this side
    // deletes rather than edits, and the v values left afterwards, joined by commas.
    const struct {
        const char* meanwhile;
        bool keyed;
        bool deleteHere;
        const char* left;
    } cases[] = {
        {"update cc set v = 2", false, false, "2"},
        {"delete from cc", false, false, ""},
        {"update cc set v = 2", false, true, "2"},
        {"delete from cc", true, false, ""},
        {"update cc set k = 9", true, true, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.meanwhile) + (c.keyed ? ", keyed" : "") + (c.deleteHere ? ", deleted here" : ""));
        db().exec("drop table if exists cc; create table cc (k int, v int); insert into cc values (1, 1)");
        auto q = Query("select k, v from cc");
        if (c.keyed) q->KeyFields = "k";
        q->Open();
        db().exec(c.meanwhile);
        try {
            if (c.deleteHere) {
                q->Delete();
            } else {
                q->Edit();
                q->FieldByName("v")->SetAsInteger(3);
                q->Post();
            }
            // Reached only when no exception came, which means the write went through.
            ADD_FAILURE() << "written";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.message(), "Запись не найдена или изменена другим пользователем");
        }
        EXPECT_EQ(db().scalar("select string_agg(v::text, ',') from cc"), c.left);
    }
}

// With cached updates, edits stay in memory. OldValue keeps the value as read until ApplyUpdates,
// after which "uno" becomes the old value.
TEST_F(PgQueryTest, CachedUpdatesKeepOldValuesUntilApplied) {
    db().exec("drop table if exists cu; create table cu (id int, s text, d timestamp);"
              "insert into cu values (1, 'one', null), (2, 'two', null), (3, 'three', null)");
    auto q = Query("select * from cu order by id");
    q->SetCachedUpdates(true);
    q->Open();
    q->Edit();
    q->FieldByName("s")->SetAsString("uno");
    EXPECT_EQ(q->FieldByName("s")->OldValue(), QVariant("one"));
    q->Post();
    EXPECT_EQ(q->UpdateStatus(), usModified);
    EXPECT_EQ(q->FieldByName("s")->OldValue(), QVariant("one"));
    EXPECT_EQ(q->FieldByName("s")->AsString(), QStringLiteral("uno"));
    // Next reaches id 2, which is deleted from the cache. Append then adds id 4 with s left NULL,
    // so its OldValue is null.
    q->Next();
    q->Delete();
    q->Append();
    q->FieldByName("id")->SetAsInteger(4);
    q->FieldByName("d")->SetAsDateTime(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    q->Post();
    EXPECT_EQ(q->UpdateStatus(), usInserted);
    EXPECT_TRUE(q->FieldByName("s")->OldValue().isNull());
    EXPECT_TRUE(q->UpdatesPending());
    // Nothing reached the table yet.
    EXPECT_EQ(db().column("select s from cu order by id"), (QStringList{"one", "two", "three"}));

    q->ApplyUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(db().column("select id || ':' || coalesce(s, '-') from cu order by id"),
              (QStringList{"1:uno", "3:three", "4:-"}));
    q->First();
    EXPECT_EQ(q->FieldByName("s")->OldValue(), QVariant("uno"));

    // CancelUpdates brings back the rows as they are in the table.
    q->Edit();
    q->FieldByName("s")->SetAsString("x");
    q->Post();
    q->Last();
    q->Delete();
    q->CancelUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    QStringList seen;
    for (q->First(); !q->Eof(); q->Next()) seen << q->FieldByName("s")->AsString();
    EXPECT_EQ(seen, (QStringList{"uno", "three", ""}));
}

// The second row breaks the check n < 10. SQLSTATE 23514 is PostgreSQL's check violation.
TEST_F(PgQueryTest, FailedApplyWritesNothingAndKeepsTheCache) {
    db().exec("drop table if exists ca; create table ca (id int, n int check (n < 10));"
              "insert into ca values (1, 1), (2, 2)");
    auto q = Query("select * from ca order by id");
    q->SetCachedUpdates(true);
    q->Open();
    q->Edit();
    q->FieldByName("n")->SetAsInteger(5);
    q->Post();
    q->Next();
    q->Edit();
    q->FieldByName("n")->SetAsInteger(50);  // refused by the check
    q->Post();
    try {
        q->ApplyUpdates();
        FAIL();
    } catch (const EPgError& e) {
        EXPECT_EQ(e.SqlState(), QStringLiteral("23514"));
    }
    // The first row's valid change to 5 was not written either: apply writes all or nothing, and
    // no transaction is left open.
    EXPECT_EQ(db().column("select n from ca order by id"), (QStringList{"1", "2"}));
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_FALSE(conn->InTransaction());
    // The cursor is still on the second row, so fixing it to 6 and applying again writes both 5
    // and 6.
    q->Edit();
    q->FieldByName("n")->SetAsInteger(6);
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(db().column("select n from ca order by id"), (QStringList{"5", "6"}));
}

// The join accepts edits into the cache, so CanModify is true, but applying them fails.
// CancelUpdates then drops the appended row, taking the count back to 1.
TEST_F(PgQueryTest, JoinedRowsCanBeCachedButNotApplied) {
    db().exec("drop table if exists j1, j2; create table j1 (id int); create table j2 (id int, t text);"
              "insert into j1 values (1); insert into j2 values (1, 'a')");
    auto q = Query("select j1.id, t from j1 left join j2 on j1.id = j2.id");
    q->SetCachedUpdates(true);
    q->Open();
    EXPECT_TRUE(q->CanModify());
    q->Append();
    q->FieldByName("id")->SetAsInteger(2);
    q->Post();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_THROW(q->ApplyUpdates(), EDatabaseError);
    q->CancelUpdates();
    EXPECT_EQ(q->RecordCount(), 1);
}

// The owner owns both datasets. The first Open, on an empty result, reads the definitions, and
// they survive the change of SQL text. Persistent fields are then made from them.
TEST_F(PgQueryTest, PersistentFieldsFromDefinitionsWithLookupAndCalculated) {
    db().exec("drop table if exists rec, refs; create table rec (recid int, state int);"
              "create table refs (acode int, avalue char(50));"
              "insert into rec values (1, 1), (2, 2), (3, null); insert into refs values (1, 'Открыт'), (2, 'Закрыт')");
    TComponent owner;
    auto* ref = new TPgTable(&owner);
    ref->SetName("RefDSrefs");
    ref->SetConnection(conn.get());
    ref->SetTableName("refs");
    ref->Open();
    auto* q = new TPgQuery(&owner);
    q->SetConnection(conn.get());
    // Definitions from an empty result; the text changes; then persistent
    // fields from the definitions read before.
    q->SetSQL("select * from rec where recid = 0");
    q->Open();
    q->Close();
    q->SetSQL("select * from rec order by recid");
    ASSERT_EQ(q->FieldDefs().Count(), 2);
    // CreateField makes persistent fields owned by and attached to q. They replace the fields a
    // later Open would build.
    for (int i = 0; i < q->FieldDefs().Count(); ++i) q->FieldDefs()[i].CreateField(q, q);
    auto* s = new TStringField(q);
    s->SetFieldName("S_STATE");
    s->SetSize(150);
    // Lookup: each row's state is matched to ACODE in refs, and AVALUE is shown, trimmed from
    // char(50). A NULL state gives "".
    s->SetFieldKind(fkLookup);
    s->SetLookupDataSet(ref);
    s->SetLookupCache(true);
    s->KeyFields = "state";
    s->LookupKeyFields = "ACODE";
    s->LookupResultField = "AVALUE";
    s->SetDataSet(q);
    auto* calc = new TIntegerField(q);
    calc->SetFieldName("DOUBLED");
    calc->SetFieldKind(fkCalculated);
    calc->SetDataSet(q);
    // OnCalcFields fills DOUBLED from RECID for each row read: 1, 2, 3 give 2, 4, 6.
    q->OnCalcFields = [](TDataSet* d) {
        d->FieldByName("DOUBLED")->SetAsInteger(d->FieldByName("RECID")->AsInteger() * 2);
    };
    q->Open();
    QStringList states;
    QList<int> doubled;
    for (q->First(); !q->Eof(); q->Next()) {
        states << s->AsString();
        doubled << calc->AsInteger();
    }
    EXPECT_EQ(states, (QStringList{"Открыт", "Закрыт", ""}));
    EXPECT_EQ(doubled, (QList<int>{2, 4, 6}));
    q->Close();
    // Two data fields plus the lookup and the calculated field make 4, and being persistent they
    // outlast Close.
    EXPECT_EQ(q->FieldCount(), 4);  // persistent fields stay
}

// Another session adds 0 and removes 3. After Refresh, rows 0, 1, 2 remain, and the cursor stays
// on n = 2, now third.
TEST_F(PgQueryTest, RefreshReadsAgainAndStaysOnTheSameRow) {
    db().exec("drop table if exists rf; create table rf (n int); insert into rf values (1), (2), (3)");
    auto q = Query("select n from rf order by n");
    q->Open();
    q->Next();
    TBookmark two = q->GetBookmark();
    db().exec("insert into rf values (0); delete from rf where n = 3");
    q->Refresh();
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->FieldByName("n")->AsInteger(), 2);
    EXPECT_EQ(q->RecNo(), 3);  // 0 came in before it
    QVariantList values;
    // Reads record 1, the row with n = 0, without moving the cursor, as the unchanged RecNo shows.
    ASSERT_TRUE(q->GetRecordValues(1, values));
    EXPECT_EQ(values.value(0), QVariant(0));
    EXPECT_EQ(q->RecNo(), 3);
    q->First();
    q->GotoBookmark(two);
    EXPECT_EQ(q->FieldByName("n")->AsInteger(), 2);
    // A row that is gone takes its bookmark with it.
    q->Last();
    TBookmark last = q->GetBookmark();
    // When the current row disappears, its bookmark becomes invalid and the cursor lands on the
    // first row, n = 0.
    db().exec("delete from rf where n = 2");
    q->Refresh();
    EXPECT_FALSE(q->BookmarkValidFor(last));
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName("n")->AsInteger(), 0);
}

TEST_F(PgQueryTest, LocateOptionsBookmarksAndValidationOverAQuery) {
    db().exec("drop table if exists lv; create table lv (id int, name varchar(30));"
              "insert into lv values (1, 'Иванов'), (2, 'Петров'), (3, 'иволгин')");
    auto q = Query("select * from lv order by id");
    q->Open();
    // "ИВО" is neither the whole name nor the same case as "иволгин", so only partial plus
    // case-insensitive finds id 3. "Иванов" starts with "Ив", not "Иво".
    EXPECT_FALSE(q->Locate("NAME", QStringLiteral("ИВО"), 0));
    EXPECT_FALSE(q->Locate("NAME", QStringLiteral("ИВО"), loPartialKey));
    EXPECT_FALSE(q->Locate("NAME", QStringLiteral("ИВО"), loCaseInsensitive));
    EXPECT_TRUE(q->Locate("NAME", QStringLiteral("ИВО"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(q->FieldByName("id")->AsInteger(), 3);
    TBookmark third = q->GetBookmark();
    EXPECT_TRUE(q->Locate("name", QStringLiteral("петров"), loCaseInsensitive));
    // Lookup returns the name for id 1 but leaves the cursor on id 2, where Locate put it.
    EXPECT_EQ(q->Lookup("id", 1, "name"), QVariant(QStringLiteral("Иванов")));
    EXPECT_EQ(q->FieldByName("id")->AsInteger(), 2);
    q->GotoBookmark(third);
    EXPECT_EQ(q->FieldByName("id")->AsInteger(), 3);

    TField* name = q->FieldByName("name");
    name->CustomConstraint = QStringLiteral("Сидоров|Козлов");
    // The handler takes the allowed names from CustomConstraint split on '|'. A failed SetAsString
    // leaves the old value in place.
    name->OnValidate = [](TField* f) {
        if (!f->IsNull() && !f->CustomConstraint.split(u'|').contains(f->AsString()))
            throw Exception(QStringLiteral("Недопустимое значение для поля \"%1\"").arg(f->DisplayLabel()));
    };
    q->Edit();
    EXPECT_THROW(name->SetAsString(QStringLiteral("Петров")), Exception);
    EXPECT_EQ(name->AsString(), QStringLiteral("иволгин"));
    name->SetAsString(QStringLiteral("Козлов"));
    q->Post();
    EXPECT_EQ(db().scalar("select name from lv where id = 3"), QStringLiteral("Козлов"));
}

// The filter compares by equality, so '_' is no wildcard and AxB` does not pass. The char(20)
// padding is ignored. The data source must see at least one change notice.
TEST_F(PgQueryTest, FilterAndDataSourceOverAQuery) {
    db().exec("drop table if exists fl; create table fl (path char(20));"
              "insert into fl values ('A`'), ('A`B`'), ('AxB`'), ('A_B`')");
    auto q = Query("select path from fl");
    TDataSource src;
    src.SetDataSet(q.get());
    int changes = 0;
    src.OnDataChange = [&](TDataSource*, TField*) { ++changes; };
    q->Open();
    q->SetFilter("PATH = 'A_B`'");
    q->SetFiltered(true);
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("path")->AsString(), QStringLiteral("A_B`"));
    EXPECT_GT(changes, 0);
}

}  // namespace
