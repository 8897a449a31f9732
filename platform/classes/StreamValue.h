#pragma once
// The values of a component stream as a tree, apart from any class: what the
// binary reader yields, the text converter prints and the writers produce.
// Every value keeps its exact encoding, so binary -> tree -> binary gives the
// same bytes and the text form can be produced without the classes.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/core/Exception.h"

// The class library's value tags, in their stream order.
enum class TValueType : uint8_t {
    vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent,
    vaFalse, vaTrue, vaBinary, vaSet, vaLString, vaNil, vaCollection, vaSingle,
    vaCurrency, vaDate, vaWString, vaInt64, vaUTF8String
};
constexpr int kLastValueType = int(TValueType::vaUTF8String);

// Stream errors, with the class library's texts where it has one.
class EStreamError : public Exception { public: using Exception::Exception; };
class EFilerError : public EStreamError { public: using EStreamError::EStreamError; };
class EReadError : public EFilerError { public: using EFilerError::EFilerError; };
class EWriteError : public EFilerError { public: using EFilerError::EFilerError; };
// The bytes do not start as a component stream (nothing stored, or not a form).
class EInvalidStreamFormat : public EReadError {
public:
    EInvalidStreamFormat() : EReadError(QStringLiteral("Invalid stream format")) {}
};
// The errors below carry what went wrong apart from the text, so that a
// window can word it for its user; the text stays the class library's.
class EClassNotFound : public EFilerError {
public:
    using EFilerError::EFilerError;
    static EClassNotFound Named(const QString& className) {
        EClassNotFound e(QStringLiteral("Class %1 not found").arg(className));
        e.className_ = className;
        return e;
    }
    // Empty when the error was raised with a text only.
    const QString& className() const noexcept { return className_; }

private:
    QString className_;
};
class EParserError : public Exception {
public:
    using Exception::Exception;
    // what: the class library's wording ("'=' expected"); expected: the
    // symbol or keyword that should have stood there, if any.
    EParserError(const QString& what, int line, const QString& expected)
        : Exception(QStringLiteral("%1 on line %2").arg(what).arg(line)), line_(line), expected_(expected) {}
    // 0 when the error was raised with a text only.
    int line() const noexcept { return line_; }
    const QString& expected() const noexcept { return expected_; }

private:
    int line_ = 0;
    QString expected_;
};

struct TStreamProperty;
struct TStreamItem;

struct TStreamValue {
    TValueType type = TValueType::vaNull;
    // vaInt8/16/32/64, vaCurrency (scaled by 10000); vaFalse/vaTrue as 0/1.
    qint64 integer = 0;
    // Raw bytes: 8-bit strings (code page 1251), identifiers, UTF-8 strings,
    // binary data, the 10/4/8 bytes of vaExtended/vaSingle/vaDate.
    QByteArray bytes;
    // vaWString as UTF-16.
    QString wide;
    std::vector<TStreamValue> list;       // vaList
    std::vector<QByteArray> set;          // vaSet identifiers
    std::vector<TStreamItem> items;       // vaCollection

    bool isInteger() const {
        return type == TValueType::vaInt8 || type == TValueType::vaInt16 ||
               type == TValueType::vaInt32 || type == TValueType::vaInt64;
    }
    bool isString() const {
        return type == TValueType::vaString || type == TValueType::vaLString ||
               type == TValueType::vaWString || type == TValueType::vaUTF8String;
    }
    // The text of any string value; 8-bit strings are read as code page 1251.
    QString toText() const;

    // Constructors in the encodings the class library's writer chooses.
    static TStreamValue Integer(qint64 value);     // smallest of 8/16/32, else 64 bits
    static TStreamValue Ident(const QByteArray& ident);
    static TStreamValue Boolean(bool value);
    static TStreamValue String(const QString& text);      // 1251 short or long string
    static TStreamValue RawString(const QByteArray& bytes);
    static TStreamValue Extended(long double value);
    static TStreamValue Binary(const QByteArray& data);
    static TStreamValue Set(std::vector<QByteArray> idents);
    static TStreamValue Nil();
};

// One property: its (possibly dotted) name and its value.
struct TStreamProperty {
    QByteArray name;
    TStreamValue value;
};

// One collection item: an optional order value, then its properties.
struct TStreamItem {
    bool hasOrder = false;
    TStreamValue order;
    std::vector<TStreamProperty> properties;
};

// Filer flags of an object header.
enum TFilerFlag : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

struct TStreamObject {
    uint8_t flags = 0;
    qint64 childPos = 0;              // when flags has ffChildPos
    QByteArray className;
    QByteArray name;
    std::vector<TStreamProperty> properties;
    std::vector<TStreamObject> children;
};

// The 80-bit extended float of the streams. The host's long double is that
// format on x86; elsewhere values are converted through it.
QByteArray ExtendedToBytes(long double value);
long double ExtendedFromBytes(const QByteArray& tenBytes);
