// The compression container read from arbitrary bytes in stream mode: every
// damaged input ends in an exception, never outside the buffers or unbounded.
#include <QBuffer>
#include <QByteArray>
#include <cstdint>

#include "crypto/LZRW1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray out;
    QBuffer inBuf(&in), outBuf(&out);
    inBuf.open(QIODevice::ReadOnly);
    outBuf.open(QIODevice::WriteOnly);
    Tlzrw1 lz;
    lz.SetUseStream(true);
    lz.SetVisible(false);
    lz.SetInputStream(&inBuf);
    lz.SetOutputStream(&outBuf);
    try {
        const int n = lz.Decompress();
        if (n != out.size()) __builtin_trap();
    } catch (const Exception&) {
    }
    return 0;
}
