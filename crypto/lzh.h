#pragma once
// LZHUF: LZSS over a 4096-byte window with adaptive Huffman coding of
// literals and match lengths. The bit stream is shared with other programs,
// so tree updates and match choices follow the published coder exactly.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Exception.h"

class ElzhException : public Exception {
public:
    using Exception::Exception;
};

// (Buffer, Count, Actual): the coder always moves one byte per call; an
// Actual of 0 from the reader means the input has ended.
using TLzhRead = std::function<void(uint8_t* Buffer, uint16_t Count, uint16_t& Actual)>;
using TLzhWrite = std::function<void(const uint8_t* Buffer, uint16_t Count, uint16_t& Actual)>;

class TLZH {
public:
    TLZH();
    ~TLZH();
    TLZH(const TLZH&) = delete;
    TLZH& operator=(const TLZH&) = delete;

    // Encodes everything Read delivers; TextSize receives the input count.
    void Encode(int64_t& TextSize, const TLzhWrite& Write, const TLzhRead& Read);
    // Decodes until TextSize bytes are written. Damaged data raises
    // ElzhException: a copy that would write past TextSize, or a stream that
    // ends before TextSize bytes are decoded (the encoder flushes every bit,
    // so a sound stream never needs a bit past its end).
    void Decode(int64_t TextSize, const TLzhWrite& Write, const TLzhRead& Read);

    struct Tables;
};
