// The binary component stream reader on arbitrary bytes: it must fail with
// an exception or give a tree that writes back stably, in binary and through
// the text form; reading it as
// components (the fixture classes registered) must not crash or leak.
#include <cstdint>
#include <cstdlib>

#include "platform/classes/Filer.h"
#include "platform/classes/StreamBinary.h"
#include "platform/classes/StreamText.h"
#include "tests/platform/classes/FixtureClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterFixtureClasses(), true);
    (void)registered;
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    TStreamObject tree;
    try {
        tree = ReadObjectBinary(in);
    } catch (const Exception&) {
        return 0;
    }
    const QByteArray once = WriteObjectBinary(tree);
    if (WriteObjectBinary(ReadObjectBinary(once)) != once) std::abort();
    // Whatever the binary reader accepts, the text form carries: its text
    // reads back, and what it reads back prints the same text.
    const QByteArray text = ObjectToText(tree);
    QByteArray back;
    try {
        back = ObjectTextToBinary(text);
    } catch (const Exception&) {
        std::abort();
    }
    if (ObjectBinaryToText(back) != text) std::abort();
    try {
        std::unique_ptr<TComponent> c = ReadComponentObject(tree);
        WriteComponent(c.get());
    } catch (const Exception&) {
    }
    return 0;
}
