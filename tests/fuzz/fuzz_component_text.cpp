// The text form reader on arbitrary bytes: it must fail with an exception
// or give a tree whose text and binary forms convert back and forth stably.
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
        tree = ObjectFromText(in);
    } catch (const Exception&) {
        return 0;
    }
    const QByteArray bin = WriteObjectBinary(tree);
    const QByteArray text = ObjectBinaryToText(bin);
    if (ObjectTextToBinary(text) != bin) std::abort();
    try {
        std::unique_ptr<TComponent> c = ReadComponentObject(tree);
        WriteComponentText(c.get());
    } catch (const Exception&) {
    }
    return 0;
}
