// The memory-dataset reader on arbitrary bytes: a damaged stream ends in an
// exception; a readable one opens, can be walked and saved again.
#include <QBuffer>
#include <QByteArray>
#include <cstdint>

#include "crypto/MemSet.h"
#include "platform/db/Field.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buf(&in);
    buf.open(QIODevice::ReadOnly);
    TMemoryDataSet ds;
    try {
        ds.LoadFromStream(&buf);
    } catch (const std::exception&) {
        return 0;
    }
    int n = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        for (TField* f : ds.Fields()) (void)f->AsString(), ++n;
    if (ds.RecordCount() < 0) __builtin_trap();
    QByteArray out;
    QBuffer o(&out);
    o.open(QIODevice::WriteOnly);
    try {
        ds.SaveToStream(&o);
    } catch (const std::exception&) {
        // A field size or value that the writer refuses (too long a string).
    }
    return 0;
}
