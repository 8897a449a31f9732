/*
 * Reads and writes the binary component stream: a four-byte signature, then one tree of
 * TStreamObject, TStreamProperty and TStreamValue nodes. BinaryReader walks the bytes with a
 * single cursor, checks every length against what remains, bounds nesting and the object count,
 * and raises EReadError with the offset on malformed input. WriteObjectBinary first runs
 * WriteCheck, which repeats the readers' rules on the tree, and only then lets BinaryWriter append
 * bytes; the writer relies on those checks for every size it casts. The object counter given to
 * CheckWritableObject is shared, so several roots count against one bound.
 */
#include "platform/classes/StreamBinary.h"

#include <cctype>
#include <cstring>
#include <limits>

namespace {

// WriteObjectBinary writes these four bytes first and readRoot compares them byte for byte.
const char kSignature[4] = {'T', 'P', 'F', '0'};

// Names the text form can carry: a letter or "_" first, then letters,
// digits, "_" and the dots of a nested name ("Font.Name", "Form1.Edit1").
bool isName(const QByteArray& n) {
    if (n.isEmpty() || !(std::isalpha(uchar(n[0])) || n[0] == '_')) return false;
    // Characters are cast to uchar because std::isalpha and std::isalnum take no negative char
    // values; in the default C locale bytes above 127 fail the test.
    for (char c : n)
        if (!(std::isalnum(uchar(c)) || c == '_' || c == '.')) return false;
    return true;
}

// Words that end an object's property list in the text form.
bool isReservedWord(const QByteArray& n) {
    // The comparison ignores case, as the text parser's keyword test does, so "End" or "OBJECT"
    // are refused too.
    for (const char* word : {"object", "inherited", "inline", "end"})
        if (n.compare(word, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Consumes the stream through the one cursor pos_. Every read helper calls need() before it
// touches data_, so a short stream throws instead of reading past the end. objects_ counts each
// object of the stream against kMaxStreamObjects.
class BinaryReader {
public:
    explicit BinaryReader(const QByteArray& data) : data_(data) {}

    // A stream that is too short or has another signature raises EInvalidStreamFormat rather than
    // EReadError. Bytes after the root object's final zero are not examined.
    TStreamObject readRoot() {
        if (data_.size() < 4 || std::memcmp(data_.constData(), kSignature, 4) != 0)
            throw EInvalidStreamFormat();
        pos_ = 4;
        return readObject(0);
    }

private:
    // The offset is pos_ at the moment of the throw, so helpers that rewind first (name,
    // propertyName, the flag check) report where the bad item begins.
    [[noreturn]] void fail(const QString& what) const {
        throw EReadError(QStringLiteral("Stream read error: %1 at offset %2").arg(what).arg(pos_));
    }
    // Testing count > size - pos_ instead of pos_ + count > size means a huge count cannot
    // overflow; a negative count fails as well.
    void need(qint64 count, const char* what) const {
        if (count < 0 || count > data_.size() - pos_)
            fail(QStringLiteral("%1 of %2 bytes runs past the end (%3 bytes left)")
                     .arg(QLatin1String(what)).arg(count).arg(data_.size() - pos_));
    }
    uint8_t byte() {
        need(1, "value");
        return uint8_t(data_[pos_++]);
    }
    // Looks at the next byte without consuming it; callers use it to find the zero byte that
    // closes each list.
    uint8_t peek() const {
        if (pos_ >= data_.size()) fail(QStringLiteral("unexpected end of stream"));
        return uint8_t(data_[pos_]);
    }
    QByteArray bytes(qint64 count, const char* what) {
        need(count, what);
        QByteArray out = data_.mid(pos_, count);
        pos_ += count;
        return out;
    }
    // Little-endian, then sign-extended. For size 1 the byte 0xFF gives v = 0xFF; bit 7 is set, so
    // the upper 56 bits are filled and the result is -1. Size 8 needs no extension.
    qint64 le(int size) {
        need(size, "number");
        uint64_t v = 0;
        for (int i = 0; i < size; ++i) v |= uint64_t(uint8_t(data_[pos_ + i])) << (8 * i);
        pos_ += size;
        // Sign-extend.
        if (size < 8 && (v >> (8 * size - 1)) & 1) v |= ~uint64_t(0) << (8 * size);
        return qint64(v);
    }
    // Because le(4) sign-extends, a prefix of 2^31 or more comes back negative and is refused, so
    // lengths stay in 0..2147483647. need() then confirms that many bytes remain.
    qint64 length32(const char* what) {
        const qint64 n = le(4);
        if (n < 0) fail(QStringLiteral("negative %1 length").arg(QLatin1String(what)));
        need(n, what);
        return n;
    }
    // One length byte (0..255), then that many bytes.
    QByteArray shortString(const char* what) {
        const int n = byte();
        return bytes(n, what);
    }
    // Rewinds to the length byte before failing, so the error offset points at the start of the
    // name.
    QByteArray name(const char* what) {
        const qint64 at = pos_;
        QByteArray n = shortString(what);
        if (!isName(n)) {
            pos_ = at;
            fail(QStringLiteral("%1 \"%2\" is not an identifier").arg(QLatin1String(what), QString::fromLatin1(n)));
        }
        return n;
    }
    // A property name, which also must not end the object's list in the text form.
    QByteArray propertyName() {
        const qint64 at = pos_;
        QByteArray n = name("property name");
        if (isReservedWord(n)) {
            pos_ = at;
            fail(QStringLiteral("property name \"%1\" is a reserved word").arg(QString::fromLatin1(n)));
        }
        return n;
    }

    // level counts objects, values and nested lists alike. Anything above kMaxStreamDepth stops
    // the recursion before the stack grows further.
    void depth(int level) const {
        if (level > kMaxStreamDepth) fail(QStringLiteral("nesting deeper than %1 levels").arg(kMaxStreamDepth));
    }

    // Layout: an optional flag byte, an optional child position value, the class name, the
    // component name or a single zero byte, properties up to a zero byte, and child objects up to
    // a zero byte.
    TStreamObject readObject(int level) {
        depth(level);
        // objects_ is never reset, so the bound covers the whole stream, children included.
        if (++objects_ > kMaxStreamObjects) fail(QStringLiteral("more than %1 objects").arg(kMaxStreamObjects));
        TStreamObject obj;
        // A first byte with high nibble 0xF marks the flags prefix; the low nibble holds the
        // flags.
        if ((peek() & 0xF0) == 0xF0) {
            obj.flags = byte() & 0x0F;
            // The text form has one word for an object: inherited or inline, not both.
            if ((obj.flags & ~uint8_t(ffInherited | ffChildPos | ffInline)) ||
                (obj.flags & ffInherited && obj.flags & ffInline)) {
                // Steps back onto the flag byte so the reported offset is that byte's own.
                --pos_;
                fail(QStringLiteral("invalid object flags %1").arg(obj.flags));
            }
            if (obj.flags & ffChildPos) {
                // The position is a full tagged value. Only integers of at most 32 bits are kept,
                // which matches WriteCheck's fits(childPos, 4).
                TStreamValue pos = readValue(level);
                if (!pos.isInteger() || pos.type == TValueType::vaInt64) fail(QStringLiteral("invalid child position"));
                obj.childPos = pos.integer;
            }
        }
        // A zero here would be an empty class name, which name() would refuse anyway; this check
        // gives a clearer message.
        if (peek() == 0) fail(QStringLiteral("empty class name"));
        obj.className = name("class name");
        // A zero length byte means the object has no component name. The byte is consumed here
        // rather than read as an empty string, which name() would reject.
        if (peek() != 0) obj.name = name("component name");
        else ++pos_;
        // Property values are read one level below their object, as WriteCheck counts them.
        while (peek() != 0) {
            TStreamProperty prop;
            prop.name = propertyName();
            prop.value = readValue(level + 1);
            obj.properties.push_back(std::move(prop));
        }
        // Skips the zero that closes the property list; the peek() in the loop has already shown
        // that the byte exists.
        ++pos_;
        while (peek() != 0) obj.children.push_back(readObject(level + 1));
        // Skips the zero that closes the list of children.
        ++pos_;
        return obj;
    }

    // Reads one tag byte and the payload that tag implies. Tags above kLastValueType are refused,
    // and so is the vaNull tag, which doubles as the list terminator.
    TStreamValue readValue(int level) {
        depth(level);
        TStreamValue v;
        const uint8_t tag = byte();
        if (tag > kLastValueType || tag == uint8_t(TValueType::vaNull))
            fail(QStringLiteral("invalid value type %1").arg(tag));
        v.type = TValueType(tag);
        switch (v.type) {
        case TValueType::vaList:
            while (peek() != 0) v.list.push_back(readValue(level + 1));
            // List elements run up to a zero byte, which is consumed here.
            ++pos_;
            break;
        case TValueType::vaInt8: v.integer = le(1); break;
        case TValueType::vaInt16: v.integer = le(2); break;
        case TValueType::vaInt32: v.integer = le(4); break;
        case TValueType::vaInt64: v.integer = le(8); break;
        // Currency is stored as a plain 8-byte integer; the text writer prints it as
        // ten-thousandths.
        case TValueType::vaCurrency: v.integer = le(8); break;
        // Floating-point payloads stay raw bytes of a fixed size; only the text writer interprets
        // them.
        case TValueType::vaExtended: v.bytes = bytes(10, "extended"); break;
        case TValueType::vaSingle: v.bytes = bytes(4, "single"); break;
        case TValueType::vaDate: v.bytes = bytes(8, "date"); break;
        case TValueType::vaString: v.bytes = shortString("string"); break;
        case TValueType::vaIdent: v.bytes = name("identifier"); break;
        case TValueType::vaLString:
        // length32 has already checked the length against what remains, so the need() inside
        // bytes() passes.
        case TValueType::vaUTF8String: v.bytes = bytes(length32("string"), "string"); break;
        case TValueType::vaBinary: v.bytes = bytes(length32("binary data"), "binary data"); break;
        case TValueType::vaWString: {
            const qint64 units = le(4);
            // The count is compared with half the remaining bytes before it is doubled, so units *
            // 2 cannot overflow and a trailing odd byte is not counted.
            if (units < 0 || units > (data_.size() - pos_) / 2)
                fail(QStringLiteral("wide string of %1 characters runs past the end").arg(units));
            const QByteArray raw = bytes(units * 2, "wide string");
            v.wide.resize(units);
            for (qint64 i = 0; i < units; ++i)
                v.wide[i] = QChar(char16_t(uint8_t(raw[2 * i]) | (uint8_t(raw[2 * i + 1]) << 8)));
            break;
        }
        // Booleans carry no payload; the tag alone decides the value, which is recorded in integer
        // as 0 or 1.
        case TValueType::vaFalse: v.integer = 0; break;
        case TValueType::vaTrue: v.integer = 1; break;
        case TValueType::vaNil: break;
        case TValueType::vaSet:
            while (peek() != 0) v.set.push_back(name("set element"));
            // Set elements are identifiers, read up to a zero byte.
            ++pos_;
            break;
        case TValueType::vaCollection:
            while (peek() != 0) {
                TStreamItem item;
                // An item may begin with an 8-, 16- or 32-bit integer value that gives its order.
                // Any other first tag must be vaList.
                const uint8_t t = peek();
                if (t == uint8_t(TValueType::vaInt8) || t == uint8_t(TValueType::vaInt16) ||
                    t == uint8_t(TValueType::vaInt32)) {
                    item.hasOrder = true;
                    item.order = readValue(level + 1);
                }
                // This byte() consumes the vaList tag that opens the item's properties.
                if (byte() != uint8_t(TValueType::vaList)) fail(QStringLiteral("collection item without a list"));
                while (peek() != 0) {
                    TStreamProperty prop;
                    prop.name = propertyName();
                    // Item properties lie two levels below the collection value, which matches
                    // WriteCheck's level + 2.
                    prop.value = readValue(level + 2);
                    item.properties.push_back(std::move(prop));
                }
                // Zero that closes the item's properties.
                ++pos_;
                v.items.push_back(std::move(item));
            }
            // Zero that closes the collection.
            ++pos_;
            break;
        case TValueType::vaNull: break;
        }
        return v;
    }

    // Only a reference is held, so the array passed to the constructor must outlive the reader.
    const QByteArray& data_;
    // readRoot sets the cursor to 4, just past the signature.
    qint64 pos_ = 0;
    int objects_ = 0;
};

// The readers' checks, made on the tree before it is written.
class WriteCheck {
public:
    // objects_ refers to the caller's counter, so successive roots keep adding to the same count.
    explicit WriteCheck(int& objects) : objects_(objects) {}

    // Uses the same levels as readObject: the object at level, its property values at level + 1,
    // its children at level + 1.
    void object(const TStreamObject& obj, int level) {
        depth(level);
        if (++objects_ > kMaxStreamObjects) fail(QStringLiteral("объектов больше %1").arg(kMaxStreamObjects));
        // who names the object in messages: its component name, or its class name when it has
        // none.
        const QString who = QString::fromLatin1(obj.name.isEmpty() ? obj.className : obj.name);
        if ((obj.flags & ~uint8_t(ffInherited | ffChildPos | ffInline)) ||
            (obj.flags & ffInherited && obj.flags & ffInline))
            fail(QStringLiteral("неверные флаги %1 объекта %2").arg(obj.flags).arg(who));
        // The binary reader accepts only positions of at most 32 bits. Example: 2147483648 fails
        // fits(v, 4), because the limit is 2^31 and v must be below it.
        if (obj.flags & ffChildPos && !fits(obj.childPos, 4))
            fail(QStringLiteral("позиция %1 объекта %2 вне 32-разрядных чисел").arg(obj.childPos).arg(who));
        // Both readers refuse an empty class name.
        if (obj.className.isEmpty())
            fail(obj.name.isEmpty() ? QStringLiteral("у объекта нет класса")
                                    : QStringLiteral("у объекта %1 нет класса").arg(who));
        name(obj.className);
        // An empty component name is allowed; it is written as a zero-length string, which
        // readObject reads as "no name".
        if (!obj.name.isEmpty()) name(obj.name);
        properties(obj.properties, who, level + 1);
        for (const TStreamObject& child : obj.children) object(child, level + 1);
    }

private:
    [[noreturn]] static void fail(const QString& why) {
        throw EWriteError(QStringLiteral("Сохранение невозможно: %1. Сохранённое не удалось бы прочитать.").arg(why));
    }
    static void depth(int level) {
        if (level > kMaxStreamDepth) fail(QStringLiteral("вложенность глубже %1 уровней").arg(kMaxStreamDepth));
    }
    // Gives the range of a signed integer that size. For bytes = 2, limit = 32768 and v must lie
    // in -32768..32767. Eight bytes always fit a qint64.
    static bool fits(qint64 v, int bytes) {
        if (bytes >= 8) return true;
        const qint64 limit = qint64(1) << (8 * bytes - 1);
        return v >= -limit && v < limit;
    }
    // The 255-byte limit comes from the one-byte length prefix. The message quotes only the first
    // 40 bytes.
    static void name(const QByteArray& n) {
        if (n.size() > 255) fail(QStringLiteral("имя \"%1...\" длиннее 255 байт").arg(QString::fromLatin1(n.left(40))));
        if (!isName(n)) fail(QStringLiteral("\"%1\" не является именем").arg(QString::fromLatin1(n)));
    }
    void properties(const std::vector<TStreamProperty>& props, const QString& who, int level) {
        for (const TStreamProperty& p : props) {
            name(p.name);
            if (isReservedWord(p.name))
                fail(QStringLiteral("свойство не может называться \"%1\"").arg(QString::fromLatin1(p.name)));
            // where grows into Object.Property for messages, and nested values reuse it.
            value(p.value, who + u'.' + QString::fromLatin1(p.name), level);
        }
    }
    // Each case repeats what readValue and the text parser require of that type. For example, a
    // vaInt16 holding 40000 is refused because it does not fit in two bytes.
    void value(const TStreamValue& v, const QString& where, int level) {
        depth(level);
        auto wrong = [&](const QString& why) { fail(QStringLiteral("%1: %2").arg(where, why)); };
        auto size = [&](qsizetype n, qsizetype need) {
            if (n != need) wrong(QStringLiteral("значение из %1 байт вместо %2").arg(n).arg(need));
        };
        auto length = [&](qsizetype n) {
            // The binary reader refuses four-byte lengths above 2^31 - 1, because le(4)
            // sign-extends them to negative numbers.
            if (n > std::numeric_limits<qint32>::max()) wrong(QStringLiteral("значение длиннее 2147483647 знаков"));
        };
        switch (v.type) {
        // vaNull has no encoding: its tag is the binary list terminator.
        case TValueType::vaNull: wrong(QStringLiteral("нет значения")); break;
        case TValueType::vaList:
            for (const TStreamValue& item : v.list) value(item, where, level + 1);
            break;
        case TValueType::vaInt8:
        case TValueType::vaInt16:
        case TValueType::vaInt32: {
            const int bytes = v.type == TValueType::vaInt8 ? 1 : v.type == TValueType::vaInt16 ? 2 : 4;
            if (!fits(v.integer, bytes))
                wrong(QStringLiteral("число %1 не помещается в %2 байт").arg(v.integer).arg(bytes));
            break;
        }
        case TValueType::vaExtended: size(v.bytes.size(), 10); break;
        case TValueType::vaSingle: size(v.bytes.size(), 4); break;
        case TValueType::vaDate: size(v.bytes.size(), 8); break;
        case TValueType::vaString:
            if (v.bytes.size() > 255) wrong(QStringLiteral("короткая строка длиннее 255 байт"));
            break;
        case TValueType::vaIdent: name(v.bytes); break;
        case TValueType::vaLString:
        case TValueType::vaUTF8String:
        case TValueType::vaBinary: length(v.bytes.size()); break;
        case TValueType::vaWString: length(v.wide.size()); break;
        case TValueType::vaSet:
            for (const QByteArray& ident : v.set) name(ident);
            break;
        case TValueType::vaCollection:
            for (const TStreamItem& item : v.items) {
                if (item.hasOrder) {
                    // An order value must use one of the tags readValue takes as an order prefix.
                    if (item.order.type != TValueType::vaInt8 && item.order.type != TValueType::vaInt16 &&
                        item.order.type != TValueType::vaInt32)
                        wrong(QStringLiteral("номер элемента коллекции не является 32-разрядным числом"));
                    value(item.order, where, level + 1);
                }
                properties(item.properties, where, level + 2);
            }
            break;
        case TValueType::vaFalse:
        case TValueType::vaTrue:
        case TValueType::vaNil:
        // 64-bit and currency values accept any qint64; booleans and nil have no payload to check.
        case TValueType::vaInt64:
        case TValueType::vaCurrency: break;
        // Catches TValueType values outside the named enumerators.
        default: wrong(QStringLiteral("неизвестный вид значения %1").arg(int(v.type)));
        }
    }

    // A reference to the counter owned by the caller of CheckWritableObject.
    int& objects_;
};

// Appends to out and checks nothing itself. Its one-byte and four-byte length casts are valid only
// because WriteObjectBinary has already run CheckWritableObject.
class BinaryWriter {
public:
    QByteArray out;

    void object(const TStreamObject& obj) {
        // Flags of zero are written as no prefix at all, which readObject reads back as flags 0.
        if (obj.flags) {
            out += char(0xF0 | (obj.flags & 0x0F));
            // The position goes out as a tagged integer value, which is what readObject expects
            // after the flag byte.
            if (obj.flags & ffChildPos) value(TStreamValue::Integer(obj.childPos));
        }
        shortString(obj.className);
        // An empty name becomes a single zero byte, which readObject takes as "no name".
        shortString(obj.name);
        for (const TStreamProperty& p : obj.properties) property(p);
        out += char(0);
        for (const TStreamObject& child : obj.children) object(child);
        out += char(0);
    }

    void property(const TStreamProperty& p) {
        shortString(p.name);
        value(p.value);
    }

    void value(const TStreamValue& v) {
        // The tag byte comes first for every type; booleans and nil stop there.
        out += char(v.type);
        switch (v.type) {
        case TValueType::vaList:
            for (const TStreamValue& item : v.list) value(item);
            out += char(0);
            break;
        case TValueType::vaInt8: le(v.integer, 1); break;
        case TValueType::vaInt16: le(v.integer, 2); break;
        case TValueType::vaInt32: le(v.integer, 4); break;
        case TValueType::vaInt64:
        case TValueType::vaCurrency: le(v.integer, 8); break;
        case TValueType::vaExtended:
        case TValueType::vaSingle:
        case TValueType::vaDate: out += v.bytes; break;   // sizes checked
        case TValueType::vaString:
        case TValueType::vaIdent: shortString(v.bytes); break;
        case TValueType::vaLString:
        case TValueType::vaUTF8String:
        case TValueType::vaBinary:
            // A four-byte little-endian length, then the bytes; WriteCheck has kept the size
            // within 32-bit signed range.
            le(v.bytes.size(), 4);
            out += v.bytes;
            break;
        case TValueType::vaWString:
            // The length counts UTF-16 units, and each unit is written low byte first.
            le(v.wide.size(), 4);
            for (QChar c : v.wide) le(c.unicode(), 2);
            break;
        case TValueType::vaSet:
            for (const QByteArray& ident : v.set) shortString(ident);
            out += char(0);
            break;
        case TValueType::vaCollection:
            for (const TStreamItem& item : v.items) {
                // The order value comes before the vaList tag that opens the item.
                if (item.hasOrder) value(item.order);
                out += char(TValueType::vaList);
                for (const TStreamProperty& p : item.properties) property(p);
                out += char(0);
            }
            out += char(0);
            break;
        // Booleans and nil have no payload beyond the tag.
        default: break;
        }
    }

private:
    // Keeps size bytes, low byte first: v = -2 with size 2 gives 0xFE then 0xFF.
    void le(qint64 v, int size) {
        for (int i = 0; i < size; ++i) out += char(uint64_t(v) >> (8 * i));
    }
    void shortString(const QByteArray& s) {
        // char(s.size()) keeps only the low byte. WriteCheck has already limited names and short
        // strings to 255 bytes.
        out += char(s.size());
        out += s;
    }
};

}  // namespace

// Throws EInvalidStreamFormat for a wrong signature and EReadError for any other malformed input.
TStreamObject ReadObjectBinary(const QByteArray& data) {
    return BinaryReader(data).readRoot();
}

// Counts on from objects; the root is checked at level 0.
void CheckWritableObject(const TStreamObject& root, int& objects) {
    WriteCheck(objects).object(root, 0);
}

// The check runs before any byte is produced, so a refused tree yields no partial output.
QByteArray WriteObjectBinary(const TStreamObject& root) {
    int objects = 0;
    CheckWritableObject(root, objects);
    BinaryWriter w;
    w.out.append(kSignature, 4);
    w.object(root);
    return w.out;
}
