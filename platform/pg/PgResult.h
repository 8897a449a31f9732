#pragma once
// A statement's result rows, owned (PQclear on destruction). Values come in
// libpq's text format, or in its binary format where the statement asked for
// it (see BinarySafe), and are converted by column type to the same values
// either way; text is code page 1251 on the wire and QString here.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include "platform/db/DBTypes.h"

struct pg_result;

class PgResult {
public:
    explicit PgResult(pg_result* result);
    ~PgResult();
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int Rows() const;
    int Columns() const;
    // Name as the server reports it (code page 1251 decoded).
    QString ColumnName(int column) const;
    unsigned ColumnType(int column) const;    // type oid
    int ColumnModifier(int column) const;     // typmod (char(n): n + 4)
    unsigned ColumnTable(int column) const;   // source table oid, 0 when none
    int ColumnTableColumn(int column) const;  // attribute number, 0 when none
    bool IsNull(int row, int column) const;
    // The bytes as the server sent them (text or binary, see Binary).
    const char* RawValue(int row, int column) const;
    int RawLength(int row, int column) const;
    bool Binary() const { return binary_; }
    // A tid column's value in its text form "(block,item)", either format.
    QByteArray TidText(int row, int column) const;
    // The value converted by column type (see ConvertValue).
    QVariant Value(int row, int column, bool trimFixedChar = true) const;
    // Rows affected by an INSERT/UPDATE/DELETE.
    int AffectedRows() const;

    // Field type and size of a column: char(n)/varchar(n) string of n
    // (fixed for char), int2 smallint, int4 integer, int8 large integer,
    // float4/float8 float, numeric BCD, bool boolean, bit(1) boolean,
    // timestamp date-time, date, time, text memo, bytea blob, others string.
    TFieldType FieldType(int column, int* size, bool* fixedChar) const;

    // Text-format value of a type oid to QVariant (char values without their
    // trailing blanks, bytea hex decoded, times to the millisecond).
    static QVariant ConvertValue(unsigned typeOid, const char* data, int length, bool trimFixedChar = true);
    // Binary-format value of a type BinarySafe accepts to exactly the value
    // ConvertValue makes of the same value's text. Throws EPgError on a
    // value of the wrong length.
    static QVariant ConvertBinaryValue(unsigned typeOid, const char* data, int length, bool trimFixedChar = true);
    // Types whose binary form converts to the same value as their text
    // (numbers but float4, texts, bytea, date, time, timestamp, tid).
    static bool BinarySafe(unsigned typeOid);

private:
    pg_result* res_;
    bool binary_ = false;
};
