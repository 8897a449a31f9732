/*
 * Packs a file or stream into a container and unpacks it back. The container is a four-byte tag,
 * the uncompressed size as four little-endian bytes, then either LZRW1/KH blocks, each behind a
 * two-byte little-endian length, or a single LZHUF stream. Each Compress or Decompress call builds
 * a Job holding the devices, two buffers and the byte counts. prepare opens the devices; write and
 * the read helpers update the counts; abandon discards the temporary output after any exception;
 * finish commits it. The LZHUF coder pulls and pushes single bytes through Job callbacks that
 * batch them in buf1 and buf2. Advise samples the input with LZRW1/KH to pick a mode.
 */
#include "crypto/LZRW1.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <cstring>
#include <new>
#include <vector>

#include "crypto/LZRW1KH.h"
#include "crypto/lzh.h"

namespace {
// Bytes per LZRW1/KH block and per LZHUF read or write batch; a block that decompresses to exactly
// this many bytes means more blocks follow.
constexpr int Piece = 32768;
// 32768 plus room for a coder that runs a little past a block's end.
constexpr int BufferSize = Piece + 16;
// Inputs below 98304 bytes (three pieces) skip sampling in Advise and get Good.
constexpr int64_t AdviseMinSize = 0x18000;
const char MagicLzh[4] = {'!', 'H', 'Z', 'L'};
const char MagicLzr[4] = {'W', 'R', 'Z', 'L'};

[[noreturn]] void fail(const QString& text) { throw ELzrw1Exception(text); }

// Example: part 300 of whole 1000 gives 30; a whole of 0 gives 0 instead of dividing by zero.
int64_t percent(int64_t part, int64_t whole) { return whole == 0 ? 0 : part * 100 / whole; }

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    // canonicalFilePath resolves links but is empty for a missing file, so absolute paths are
    // compared whenever either file is absent.
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}
}  // namespace

// The state of one operation: devices, buffers and counts.
struct Tlzrw1::Job {
    Tlzrw1& c;
    // Copied at construction, so the whole job keeps one mode even if the owner's setting changes.
    bool stream;
    QIODevice* in = nullptr;
    QIODevice* out = nullptr;
    QFile inFile;
    QSaveFile outFile;
    std::vector<uint8_t> buf1, buf2;
    int64_t inCount = 0, outCount = 0;
    // lzhReadPos and lzhFill index the input batch in buf1; lzhWritePos counts the output bytes
    // waiting in buf2.
    int lzhReadPos = 0, lzhFill = 0, lzhWritePos = 0;

    explicit Job(Tlzrw1& owner) : c(owner), stream(owner.useStream_) {}

    void allocate(const QString& text) {
        try {
            buf1.assign(BufferSize, 0);
            buf2.assign(BufferSize, 0);
        } catch (const std::bad_alloc&) {
            fail(text);
        }
    }

    // Input size as Compress records it: the bytes from the current position.
    int64_t inputSize() {
        // size() of a sequential device is not its total length, so only open, random-access
        // streams are measured.
        if (stream) {
            if (!c.inputStream_ || !c.inputStream_->isOpen() || c.inputStream_->isSequential())
                fail(QStringLiteral("Lzrw1 compression : Failed to obtain the size of the input stream !"));
            return c.inputStream_->size() - c.inputStream_->pos();
        }
        const QFileInfo fi(c.inputFile_);
        if (!fi.isFile())
            fail(QStringLiteral("Lzrw1 compression : Failed to obtain the size of : ") + c.inputFile_);
        return fi.size();
    }

    void prepare() {
        if (stream) {
            if (!c.inputStream_ || !c.inputStream_->isReadable())
                fail(QStringLiteral("Lzrw1 (de)compression : Failed to initialize input stream !"));
            if (!c.outputStream_ || !c.outputStream_->isWritable())
                fail(QStringLiteral("Lzrw1 (de)compression : Failed to initialize output stream !"));
            in = c.inputStream_;
            out = c.outputStream_;
            return;
        }
        // Checked before anything is opened, because committing the output would replace the input
        // it is still read from.
        if (!c.outputFile_.isEmpty() && sameFile(c.inputFile_, c.outputFile_))
            fail(QStringLiteral("Lzrw1 (de)compression : Output file must differ from the input file : ") +
                 c.outputFile_);
        inFile.setFileName(c.inputFile_);
        if (!inFile.open(QIODevice::ReadOnly))
            fail(QStringLiteral("Lzrw1 (de)compression : Failed to open input file : ") + c.inputFile_);
        // Written under a temporary name and renamed at the end, so a failure
        // never leaves a partial file nor destroys an older one.
        outFile.setFileName(c.outputFile_);
        if (c.outputFile_.isEmpty() || !outFile.open(QIODevice::WriteOnly))
            fail(QStringLiteral("Lzrw1 (de)compression : Failed to open output file : ") + c.outputFile_);
        in = &inFile;
        out = &outFile;
    }

    // Only file mode opens outFile; in stream mode the bytes already written stay in the output
    // stream.
    void abandon() {
        if (outFile.isOpen()) {
            outFile.cancelWriting();
            outFile.commit();  // refused after the cancel: closes and removes the temporary file
        }
    }

    void finish() {
        if (stream) return;
        inFile.close();
        // commit renames the temporary file to the output name; a failure here is raised like a
        // write error.
        if (!outFile.commit())
            fail(QStringLiteral("Lzrw1 : Error writing to output file : ") + c.outputFile_);
    }

    void write(const void* data, int64_t n) {
        if (n == 0) return;
        // A short write is a failure; outCount counts only bytes accepted by the device.
        if (out->write(static_cast<const char*>(data), n) != n)
            fail(stream ? QStringLiteral("Lzrw1 : Error writing to output stream !")
                        : QStringLiteral("Lzrw1 : Error writing to output file : ") + c.outputFile_);
        outCount += n;
    }

    void readExactly(void* data, int64_t n) {
        if (n == 0) return;
        // Header fields and compressed blocks must arrive whole, so any short read fails.
        if (in->read(static_cast<char*>(data), n) != n)
            fail(stream ? QStringLiteral("Lzrw1 : Error reading from input stream !")
                        : QStringLiteral("Lzrw1 : Error reading from input file : ") + c.inputFile_);
        inCount += n;
    }

    // A short read marks the end of the input; only a failing read is an error.
    int readPiece(uint8_t* data, int max, const char* coder) {
        const int64_t n = in->read(reinterpret_cast<char*>(data), max);
        if (n < 0)
            fail(stream ? QStringLiteral("Lzrw1 : Error reading from input stream ! (%1)").arg(QLatin1String(coder))
                        : QStringLiteral("Lzrw1 : Error reading from input file : ") + c.inputFile_ +
                              QStringLiteral(" (%1)").arg(QLatin1String(coder)));
        inCount += n;
        return int(n);
    }

    // The byte reader and writer that feed LZHUF through the buffers.
    void lzhRead(uint8_t* b, uint16_t, uint16_t& actual) {
        // Refills buf1 with up to one piece when it runs dry and reports progress; a refill of 0
        // bytes returns actual = 0, which the coder takes as end of input. Each call hands over
        // one byte whatever count is asked for.
        if (lzhReadPos >= lzhFill) {
            lzhFill = readPiece(buf1.data(), Piece, "LZH");
            lzhReadPos = 0;
            c.processMessages();
            c.progress("(LZH)", *this);
            if (lzhFill == 0) {
                actual = 0;
                return;
            }
        }
        *b = buf1[size_t(lzhReadPos++)];
        actual = 1;
    }
    void lzhWrite(const uint8_t* b, uint16_t count, uint16_t& actual) {
        // A count of 0 is the flush request. Example: after 32768 stored bytes the next call
        // writes the full buf2 first and stores its byte at index 0.
        if (count == 0 || lzhWritePos >= Piece) {
            write(buf2.data(), lzhWritePos);
            lzhWritePos = 0;
            c.progress("(LZH)", *this);
        }
        if (count > 0) buf2[size_t(lzhWritePos++)] = *b;
        actual = count > 0 ? 1 : 0;
    }
    TLzhRead reader() {
        return [this](uint8_t* b, uint16_t n, uint16_t& a) { lzhRead(b, n, a); };
    }
    TLzhWrite writer() {
        return [this](const uint8_t* b, uint16_t n, uint16_t& a) { lzhWrite(b, n, a); };
    }
    // Without this final flush up to one full piece of output would stay unwritten in buf2.
    void lzhFlush() {
        uint16_t a = 0;
        lzhWrite(nullptr, 0, a);
    }
};

Tlzrw1::Tlzrw1(TComponent* owner)
    : TComponent(owner), lzh_(std::make_unique<TLZH>()), lzr_(std::make_unique<TLZR>()) {}

Tlzrw1::~Tlzrw1() = default;

void Tlzrw1::SetCaption(const QString& text) {
    caption_ = text;
}

void Tlzrw1::Loaded() {
    TComponent::Loaded();
    const bool designing = ComponentState() & csDesigning;
    SetCaption(designing ? QStringLiteral("LZRW1/KH Compressor / Decompressor") : QString());
}

void Tlzrw1::processMessages() {
    if (visible_ && OnProcessMessages) OnProcessMessages();
}

void Tlzrw1::progress(const char* coder, const Job& job) {
    if (!visible_) return;
    SetCaption(QStringLiteral("%1 Bytes in : %2 Bytes out : %3")
                   .arg(QLatin1String(coder))
                   .arg(job.inCount)
                   .arg(job.outCount));
    if (OnRepaint) OnRepaint();
}

int Tlzrw1::Compress() {
    TCompressMode mode = compressMode_;
    // Advise seeks the stream back to its start position (or opens the file separately), so the
    // input reads from the same place afterwards.
    if (mode == TCompressMode::Auto) mode = Advise();
    Job job(*this);
    job.allocate(QStringLiteral("Lzrw1 (de)compression : Failed to get memory for I/O buffers !"));
    const int64_t size = job.inputSize();
    // Checked before prepare, so an oversized input never creates an output file.
    if (size > MaxUncompressedSize)
        fail(QStringLiteral("Lzrw1 compression : input larger than 64 MiB !"));
    job.prepare();
    try {
        job.write(mode == TCompressMode::Fast ? MagicLzr : MagicLzh, 4);
        // Fits because size is at most 64 MiB.
        const int32_t size32 = int32_t(size);
        uint8_t le[4] = {uint8_t(size32), uint8_t(size32 >> 8), uint8_t(size32 >> 16), uint8_t(size32 >> 24)};
        job.write(le, 4);
        if (mode == TCompressMode::Fast) {
            int n = 0;
            do {
                n = job.readPiece(job.buf1.data(), Piece, "LZRW1/KH");
                processMessages();
                const uint16_t len = lzr_->Compress(job.buf1.data(), job.buf2.data(), uint16_t(n));
                const uint8_t l2[2] = {uint8_t(len), uint8_t(len >> 8)};
                job.write(l2, 2);
                job.write(job.buf2.data(), len);
                progress("(LZRW1/KH)", job);
            } while (n == Piece);
        } else {
            int64_t textSize = 0;
            lzh_->Encode(textSize, job.writer(), job.reader());
            job.lzhFlush();
        }
        job.finish();
    } catch (...) {
        // Any exception, including the coders', removes the temporary output before it propagates.
        job.abandon();
        throw;
    }
    if (visible_) {
        // outCount includes the eight header bytes, inCount only the bytes read. Example: 1000
        // bytes in and 308 out gives 30%.
        const int64_t p = percent(job.outCount, job.inCount);
        SetCaption(useStream_ ? QStringLiteral("Lzrw1 : inputstream successfully compressed at %1%").arg(p)
                              : inputFile_ + QStringLiteral(" : Lzrw1 : successfully compressed at %1%").arg(p));
        if (OnRepaint) OnRepaint();
    }
    return int(job.outCount);
}

int Tlzrw1::Decompress() {
    Job job(*this);
    job.allocate(QStringLiteral("Lzrw1 (de)compression : Failed to get memory for I/O buffers !"));
    job.prepare();
    try {
        char magic[4];
        job.readExactly(magic, 4);
        // The tag alone selects the coder; the same reader serves both formats.
        const bool lzr = std::memcmp(magic, MagicLzr, 4) == 0;
        if (!lzr && std::memcmp(magic, MagicLzh, 4) != 0)
            fail(useStream_ ? QStringLiteral("Lzrw1 decompression : input stream contains no valid header !")
                            : inputFile_ + QStringLiteral(" : Lzrw1 decompression : this file has no valid header !"));
        uint8_t le[4];
        job.readExactly(le, 4);
        const int32_t size = int32_t(uint32_t(le[0]) | uint32_t(le[1]) << 8 | uint32_t(le[2]) << 16 |
                                     uint32_t(le[3]) << 24);
        // A size with the top bit set reads as negative and is refused together with sizes over
        // the limit.
        if (size < 0 || size > MaxUncompressedSize)
            fail(QStringLiteral("Lzrw1 decompression : invalid uncompressed size in the header : %1").arg(size));
        if (lzr) {
            int n = 0;
            do {
                uint8_t l2[2];
                job.readExactly(l2, 2);
                const int len = l2[0] | l2[1] << 8;
                // Checked before reading, so the block always fits in buf1.
                if (len > TLZR::MaxBlockLength)
                    fail(QStringLiteral("Lzrw1 (decompression LZRW1/KH) : block length over 32769 !"));
                job.readExactly(job.buf1.data(), len);
                n = lzr_->Decompress(job.buf1.data(), job.buf2.data(), uint16_t(len), Piece);
                // Checked before writing, so output never exceeds the size announced in the
                // header.
                if (job.outCount + n > size)
                    fail(QStringLiteral("Lzrw1 (decompression LZRW1/KH) : output beyond the announced size !"));
                job.write(job.buf2.data(), n);
                progress("(LZRW1/KH)", job);
            } while (n == Piece);
            if (job.outCount != size)
                fail(QStringLiteral("Lzrw1 (decompression LZRW1/KH) : Original and compressed sizes do not match !"));
        } else {
            // The header's size bounds the LZHUF decode; the count is compared again after the
            // final flush.
            lzh_->Decode(size, job.writer(), job.reader());
            job.lzhFlush();
            if (job.outCount != size)
                fail(QStringLiteral("Lzrw1 (LZH decompression) : Original and compressed sizes do not match !"));
        }
        job.finish();
    } catch (...) {
        job.abandon();
        throw;
    }
    if (visible_) {
        const int64_t p = percent(job.outCount, job.inCount);
        SetCaption(useStream_ ? QStringLiteral("LZrw1 : inputstream successfully decompressed at %1%").arg(p)
                              : inputFile_ + QStringLiteral(" : Lzrw1 : successfully decompressed at %1%").arg(p));
        if (OnRepaint) OnRepaint();
    }
    return int(job.outCount);
}

// Only the small-input branch also stores Good in compressMode_. Restore runs on every exit,
// including exceptions, and puts the stream back at its remembered position and closes the sample
// file.
TCompressMode Tlzrw1::Advise() {
    SetCaption(useStream_ ? QStringLiteral("Guessing the best compression mode for the inputstream")
                          : QStringLiteral("Guessing the best compression mode for : ") + inputFile_);
    QIODevice* in = inputStream_;
    const qint64 remembered = useStream_ && in ? in->pos() : 0;
    QFile file;
    struct Restore {
        QIODevice* in;
        qint64 pos;
        QFile& file;
        ~Restore() {
            if (in) in->seek(pos);
            file.close();
        }
    } restore{useStream_ ? in : nullptr, remembered, file};

    std::vector<uint8_t> buf1, buf2;
    try {
        buf1.assign(BufferSize, 0);
        buf2.assign(BufferSize, 0);
    } catch (const std::bad_alloc&) {
        fail(QStringLiteral("Lzrw1 advise : Error getting I/O buffers"));
    }
    int64_t size = 0;
    if (useStream_) {
        if (!in || !in->isOpen() || in->isSequential())
            fail(QStringLiteral("Lzrw1 advise : can not get size of inputstream !"));
        size = in->size();
        if (!in->seek(0)) fail(QStringLiteral("Lzrw1 edvise : can not initialize the input stream!"));
    } else {
        const QFileInfo fi(inputFile_);
        if (!fi.isFile()) fail(QStringLiteral("Lzrw1 advise : can not get the size of : ") + inputFile_);
        size = fi.size();
        file.setFileName(inputFile_);
        if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("Lzrw1 advise : can open input file : ") + inputFile_);
        in = &file;
    }
    if (size < AdviseMinSize) {
        compressMode_ = TCompressMode::Good;
        SetCaption(QStringLiteral("Lzrw1 recommends GOOD compression :  small file !!"));
        return TCompressMode::Good;
    }
    int64_t compressed = 0, sampled = 0;
    // Each offset is rounded down to a multiple of 32768. Example: size 300000 samples at 98304
    // and 196608.
    for (const int64_t offset : {(size / 3) & 0x7FFF8000LL, ((2 * size) / 3) & 0x7FFF8000LL}) {
        int64_t n = -1;
        // A failed seek counts as a read error because n stays -1.
        if (in->seek(offset)) n = in->read(reinterpret_cast<char*>(buf1.data()), Piece);
        if (n < 0)
            fail(useStream_ ? QStringLiteral("Lzrw1 advise : input stream read error !")
                            : QStringLiteral("Lzrw1 advise : read error on input file : ") + inputFile_);
        processMessages();
        compressed += lzr_->Compress(buf1.data(), buf2.data(), uint16_t(n));
        sampled += n;
    }
    const int64_t p = percent(compressed, sampled);
    // LZRW1/KH output at or above threshold_ percent of the samples gives Good. Example: threshold
    // 40 over 65536 sampled bytes sets the bar at 26214; 30000 gives Good, 20000 gives Fast.
    if (compressed >= int64_t(threshold_) * sampled / 100) {
        SetCaption(QStringLiteral("Lzrw1 recommends GOOD compression : %1%.").arg(p));
        return TCompressMode::Good;
    }
    SetCaption(QStringLiteral("Lzrw1 recommends FAST compression : %1%.").arg(p));
    return TCompressMode::Fast;
}
