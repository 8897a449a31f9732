// LZRW1/KH block expansion on arbitrary bytes: it must reject or expand
// within its buffers, and what it expands must survive a round trip.
#include <cstdint>
#include <cstring>
#include <vector>

#include "crypto/LZRW1KH.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 40000) return 0;
    static TLZR lzr;
    std::vector<uint8_t> block(data, data + size);
    std::vector<uint8_t> out(TLZR::MaxBlockInput);
    uint16_t n = 0;
    try {
        n = lzr.Decompress(block.data(), out.data(), uint16_t(size > 65535 ? 65535 : size));
    } catch (const ELzrw1KHCompressor&) {
        return 0;
    }
    std::vector<uint8_t> again(n + TLZR::DestSlack);
    const uint16_t len = lzr.Compress(out.data(), again.data(), n);
    if (len > n + 1) __builtin_trap();
    std::vector<uint8_t> back(TLZR::MaxBlockInput);
    again.resize(len);
    if (lzr.Decompress(again.data(), back.data(), len) != n || std::memcmp(back.data(), out.data(), n) != 0)
        __builtin_trap();
    return 0;
}
