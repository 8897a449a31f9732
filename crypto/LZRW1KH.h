#pragma once
// LZRW1/KH: LZRW1 extended by run items, one self-contained block of at most
// 32768 bytes at a time. The block format is shared with other programs, so
// the encoder's choices are fixed, not tunable.
#include <cstdint>
#include <vector>

#include "platform/core/Exception.h"

class ELzrw1KHCompressor : public Exception {
public:
    using Exception::Exception;
};

class TLZR {
public:
    static constexpr uint16_t MaxBlockInput = 32768;
    // A stored block of a full piece: flag plus the bytes.
    static constexpr uint16_t MaxBlockLength = MaxBlockInput + 1;
    // Room the compressor may use past SourceSize before it stores the block.
    static constexpr int DestSlack = 6;

    TLZR();
    // Compresses SourceSize (<= 32768) bytes of Source into Dest, which must
    // hold SourceSize + 6 bytes. Reads nothing past SourceSize. Returns the
    // block length, at most SourceSize + 1.
    uint16_t Compress(const uint8_t* Source, uint8_t* Dest, uint16_t SourceSize);
    // Expands a block of SourceSize bytes into Dest, which has room for
    // DestCapacity bytes. Damaged blocks (length over 32769, copies before the
    // block start, output past DestCapacity, items cut off at the block end)
    // raise ELzrw1KHCompressor without touching memory outside both buffers.
    // Bytes of Dest past the answered length (within DestCapacity) may be
    // overwritten.
    uint16_t Decompress(const uint8_t* Source, uint8_t* Dest, uint16_t SourceSize,
                        int DestCapacity = MaxBlockInput);

private:
    // The hash lookup at position X; answers the match length (0 for none)
    // and its position.
    int GetMatch(const uint8_t* Source, int X, int SourceSize, int& Pos);

    std::vector<uint16_t> hash_;
};
