// The compression container: exact containers, round trips in both modes
// through streams and files, Advise, captions and every failure path.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <random>

#include "crypto/LZRW1.h"
#include "crypto/LZRW1KH.h"
#include "crypto/lzh.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TestHelpers.h"

namespace {
// Compressible, deterministic data: the first 27 bytes of the literal, repeated, with every byte
// xored by 1 in alternate 4000-byte stretches so the content changes along the way.
QByteArray repetitive(int n) {
    QByteArray v(n, 0);
    for (int i = 0; i < n; ++i) v[i] = char("Подписанная запись журнала "[i % 27] ^ ((i / 4000) & 1));
    return v;
}

// Runs one operation in stream mode; the output buffer keeps what was written.
struct StreamRun {
    // in and out are declared before the buffers, so they exist when the QBuffers are built on
    // them.
    QByteArray in, out;
    QBuffer inBuf{&in}, outBuf{&out};
    Tlzrw1 lz;
    // Stream mode with no progress display. Both buffers start at position 0, which matters
    // because the tests below show that size and output follow the current positions.
    explicit StreamRun(const QByteArray& input, TCompressMode mode = TCompressMode::Good) : in(input) {
        inBuf.open(QIODevice::ReadOnly);
        outBuf.open(QIODevice::WriteOnly);
        lz.SetUseStream(true);
        lz.SetVisible(false);
        lz.SetCompressMode(mode);
        lz.SetInputStream(&inBuf);
        lz.SetOutputStream(&outBuf);
    }
};

QByteArray pack(const QByteArray& in, TCompressMode mode) {
    StreamRun r(in, mode);
    const int n = r.lz.Compress();
    EXPECT_EQ(n, r.out.size());
    return r.out;
}

// The decoder does not depend on the mode set here; the magic at the start of the container picks
// it, so one unpack serves both modes.
QByteArray unpack(const QByteArray& in) {
    StreamRun r(in);
    const int n = r.lz.Decompress();
    EXPECT_EQ(n, r.out.size());
    return r.out;
}

// A missing file reads as a marker rather than as empty data, so comparing it against empty or
// real data fails visibly.
QByteArray readFile(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& name, const QByteArray& data) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
}  // namespace

TEST(LZRW1, SmallContainersAreExact) {
    struct Case {
        const char* name;
        TCompressMode mode;
        QByteArray in, container;
    };
    // The size field is 32-bit little-endian (see withSize below). In "abc", the block length
    // 0x0004 covers the three bytes plus one leading byte, and even empty input writes one block
    // of length 1. Good mode has no blocks: the LZHUF stream follows the size directly.
    const QList<Case> cases = {
        // magic, size, then blocks of (16-bit length, block); the last block is short
        {"fast empty: one empty block", TCompressMode::Fast, "", QByteArray::fromHex("57525a4c00000000" "0100" "80")},
        {"fast stored", TCompressMode::Fast, "abc", QByteArray::fromHex("57525a4c03000000" "0400" "80616263")},
        {"fast copy", TCompressMode::Fast, "abcabcabc",
         QByteArray::fromHex("57525a4c09000000" "0800" "40100061626300" "33")},
        {"fast run", TCompressMode::Fast, QByteArray(20, 'a'),
         QByteArray::fromHex("57525a4c14000000" "0700" "40800000000461")},
        // LZHUF: the initial-tree code of the one literal, padded to whole bytes
        {"good empty", TCompressMode::Good, "", QByteArray::fromHex("21485a4c00000000" "c600")},
        {"good one byte", TCompressMode::Good, "A", QByteArray::fromHex("21485a4c01000000" "e680")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pack(c.in, c.mode).toHex(), c.container.toHex()) << c.name;
        EXPECT_EQ(unpack(c.container), c.in) << c.name;
    }
}

TEST(LZRW1, RoundTripsEverySizeAndMode) {
    // The sizes sit around the 32768-byte piece and run to several pieces.
    for (int size : {0, 1, 2, 3, 32767, 32768, 32769, 65536, 100000}) {
        for (int kind = 0; kind < 2; ++kind) {
            const QByteArray in = kind ? repetitive(size) : randomBytes(size, unsigned(size));
            for (TCompressMode mode : {TCompressMode::Good, TCompressMode::Fast}) {
                const QByteArray packed = pack(in, mode);
                EXPECT_EQ(packed.left(4), mode == TCompressMode::Fast ? QByteArray("WRZL") : QByteArray("!HZL"));
                EXPECT_EQ(unpack(packed), in) << "size " << size << " kind " << kind << " mode " << int(mode);
            }
        }
    }
}

TEST(LZRW1, FastBlocksFollowThePieces) {
    // 65536 bytes: two full blocks, then the empty block.
    const QByteArray equal = pack(QByteArray(65536, 'z'), TCompressMode::Fast);
    // 8-byte header, two 32768-byte pieces each coded as a 2-byte length plus 38 bytes, then the
    // 3-byte empty block: 8 + 80 + 3 = 91.
    ASSERT_EQ(equal.size(), 8 + 2 * (2 + 38) + 3);
    EXPECT_EQ(equal.right(3).toHex(), QByteArray("010080"));
    // Incompressible pieces are stored blocks of 32769 bytes.
    const QByteArray noise = randomBytes(65536, 11);
    const QByteArray stored = pack(noise, TCompressMode::Fast);
    // A stored piece is 32769 bytes, the 32768 data bytes plus the same leading byte 0x80 seen in
    // the "abc" case, so its length 0x8001 appears as 01 80.
    ASSERT_EQ(stored.size(), 8 + 2 * (2 + 32769) + 3);
    EXPECT_EQ(stored.mid(8, 3).toHex(), QByteArray("018080"));
    EXPECT_EQ(stored.mid(8 + 2 + 32769, 3).toHex(), QByteArray("018080"));
    EXPECT_EQ(unpack(stored), noise);
}

TEST(LZRW1, StreamModeTakesTheSizeFromTheCurrentPosition) {
    StreamRun r(QByteArray("skipped:") + repetitive(1000), TCompressMode::Fast);
    // Seeking past the 8 bytes of "skipped:" means only the remaining 1000 bytes are sized and
    // compressed.
    r.inBuf.seek(8);
    r.lz.Compress();
    EXPECT_EQ(unpack(r.out), repetitive(1000));
}

TEST(LZRW1, OutputIsWrittenAtTheOutputPosition) {
    StreamRun r("abc", TCompressMode::Fast);
    r.out = "prefix";
    // The container is written from position 6, so "prefix" survives in front of it.
    r.outBuf.seek(6);
    r.lz.Compress();
    EXPECT_EQ(r.out.toHex(), (QByteArray("prefix") + QByteArray::fromHex("57525a4c030000000400" "80616263")).toHex());
}

TEST(LZRW1, DamagedContainersRaiseInStreamMode) {
    const QByteArray fast = pack(randomBytes(40000, 3), TCompressMode::Fast);
    const QByteArray good = pack(repetitive(40000), TCompressMode::Good);
    // Overwrites bytes 4..7, the little-endian size field, leaving the rest of the container as it
    // is.
    auto withSize = [](QByteArray c, int32_t size) {
        for (int i = 0; i < 4; ++i) c[4 + i] = char(size >> (8 * i));
        return c;
    };
    struct Case {
        const char* name;
        QByteArray container;
        QString message;
    };
    const QList<Case> cases = {
        {"no header", QByteArray("ZZZZ\0\0\0\0", 8), "Lzrw1 decompression : input stream contains no valid header !"},
        {"short header", QByteArray("WR"), "Lzrw1 : Error reading from input stream !"},
        {"truncated block", fast.left(fast.size() - 100), "Lzrw1 : Error reading from input stream !"},
        {"missing last block", fast.left(8 + 2 + 32769), "Lzrw1 : Error reading from input stream !"},
        {"negative size", withSize(fast, -1), "Lzrw1 decompression : invalid uncompressed size in the header : -1"},
        {"size over 64 MiB", withSize(fast, 64 * 1024 * 1024 + 1),
         "Lzrw1 decompression : invalid uncompressed size in the header : 67108865"},
        {"size too small", withSize(fast, 100),
         "Lzrw1 (decompression LZRW1/KH) : output beyond the announced size !"},
        {"size too large", withSize(fast, 40001),
         "Lzrw1 (decompression LZRW1/KH) : Original and compressed sizes do not match !"},
        {"block length over 32769", QByteArray::fromHex("57525a4c10000000" "0280") + QByteArray(32770, 0),
         "Lzrw1 (decompression LZRW1/KH) : block length over 32769 !"},
        {"copy before block start", QByteArray::fromHex("57525a4c05000000" "0500" "4080000010"),
         "LZRW1KH : damaged block (copy before the block start)"},
        {"lzh cut short", good.left(good.size() / 2), "LZH : damaged data (compressed data ends too early)"},
        {"lzh size too small", withSize(good, 30), "LZH : damaged data (output beyond the announced size)"},
    };
    // Each damaged container must fail with exactly its listed message.
    for (const Case& c : cases) EXPECT_EQ(messageOf([&] { unpack(c.container); }), c.message) << c.name;
}

TEST(LZRW1, BadHeaderWritesNothing) {
    StreamRun r(QByteArray("NOPE1234"));
    // The header is checked before anything is written.
    EXPECT_THROW(r.lz.Decompress(), ELzrw1Exception);
    EXPECT_TRUE(r.out.isEmpty());
}

TEST(LZRW1, TruncatedStreamKeepsTheExpandedBlocks) {
    const QByteArray in = repetitive(70000);
    // 70000 bytes make pieces of 32768, 32768 and 4464 plus the 3-byte empty block; cutting 5
    // bytes damages the third piece, so only the first 65536 bytes reach the output before the
    // throw.
    const QByteArray packed = pack(in, TCompressMode::Fast);
    StreamRun r(packed.left(packed.size() - 5));
    EXPECT_THROW(r.lz.Decompress(), ELzrw1Exception);
    EXPECT_EQ(r.out, in.left(65536));
}

TEST(LZRW1, InputsOverTheReadersLimitAreRefused) {
    // One byte over the limit is refused before any output is written.
    StreamRun r(QByteArray(Tlzrw1::MaxUncompressedSize + 1, 0), TCompressMode::Fast);
    EXPECT_EQ(messageOf([&] { r.lz.Compress(); }), "Lzrw1 compression : input larger than 64 MiB !");
    EXPECT_TRUE(r.out.isEmpty());
}

TEST(LZRW1, StreamPreparationFailures) {
    Tlzrw1 lz;
    lz.SetUseStream(true);
    // With no streams set, Compress fails on the input size. With only an input set, both calls
    // fail on the output stream. With neither set, Decompress reports the input stream first.
    EXPECT_EQ(messageOf([&] { lz.Compress(); }),
              "Lzrw1 compression : Failed to obtain the size of the input stream !");
    QByteArray in("x");
    QBuffer inBuf(&in);
    inBuf.open(QIODevice::ReadOnly);
    lz.SetInputStream(&inBuf);
    EXPECT_EQ(messageOf([&] { lz.Compress(); }), "Lzrw1 (de)compression : Failed to initialize output stream !");
    EXPECT_EQ(messageOf([&] { lz.Decompress(); }), "Lzrw1 (de)compression : Failed to initialize output stream !");
    lz.SetInputStream(nullptr);
    EXPECT_EQ(messageOf([&] { lz.Decompress(); }), "Lzrw1 (de)compression : Failed to initialize input stream !");
}

TEST(LZRW1, FileModeRoundTripAndFailures) {
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.bin"), packed = dir.filePath("packed.lz"),
                  back = dir.filePath("back.bin"), missing = dir.filePath("missing.bin");
    const QByteArray data = repetitive(50000);
    writeFile(plain, data);
    Tlzrw1 lz;
    lz.SetVisible(false);
    lz.SetCompressMode(TCompressMode::Fast);
    lz.SetInputFile(plain);
    lz.SetOutputFile(packed);
    const int written = lz.Compress();
    EXPECT_EQ(written, readFile(packed).size());
    // File mode must produce the same container as stream mode, and its return value is the number
    // of bytes written.
    EXPECT_EQ(readFile(packed), pack(data, TCompressMode::Fast));
    lz.SetInputFile(packed);
    lz.SetOutputFile(back);
    const int expanded = lz.Decompress();
    EXPECT_EQ(expanded, data.size());
    EXPECT_EQ(readFile(back), data);

    // The output may not be the input.
    lz.SetInputFile(plain);
    // The path differs as text but names the same file; it must be recognised, and plain must stay
    // intact.
    lz.SetOutputFile(dir.filePath("./plain.bin"));
    EXPECT_EQ(messageOf([&] { lz.Compress(); }),
              "Lzrw1 (de)compression : Output file must differ from the input file : " + dir.filePath("./plain.bin"));
    EXPECT_EQ(readFile(plain), data);

    lz.SetInputFile(missing);
    EXPECT_EQ(messageOf([&] { lz.Compress(); }), "Lzrw1 compression : Failed to obtain the size of : " + missing);
    EXPECT_EQ(messageOf([&] { lz.Decompress(); }), "Lzrw1 (de)compression : Failed to open input file : " + missing);

    // A bad header leaves no output file; an older output file stays as it was.
    const QString bad = dir.filePath("bad.lz"), out = dir.filePath("out.bin"), old = dir.filePath("old.bin");
    writeFile(bad, "XXXX\0\0\0\0");
    lz.SetInputFile(bad);
    lz.SetOutputFile(out);
    // In file mode the message is prefixed with the file name, and no output file is created.
    EXPECT_EQ(messageOf([&] { lz.Decompress(); }), bad + " : Lzrw1 decompression : this file has no valid header !");
    EXPECT_FALSE(QFile::exists(out));
    writeFile(old, "keep me");
    lz.SetOutputFile(old);
    // An existing output file keeps its contents when the header is bad.
    EXPECT_THROW(lz.Decompress(), ELzrw1Exception);
    EXPECT_EQ(readFile(old), QByteArray("keep me"));

    // A truncated container: the read message with the file name, no output.
    const QByteArray whole = readFile(packed);
    writeFile(bad, whole.left(whole.size() - 3));
    lz.SetOutputFile(out);
    EXPECT_EQ(messageOf([&] { lz.Decompress(); }), "Lzrw1 : Error reading from input file : " + bad);
    EXPECT_FALSE(QFile::exists(out));

    lz.SetInputFile(plain);
    // A parent directory that does not exist makes the output file fail to open.
    lz.SetOutputFile(dir.filePath("no/such/dir/x"));
    EXPECT_EQ(messageOf([&] { lz.Compress(); }),
              "Lzrw1 (de)compression : Failed to open output file : " + dir.filePath("no/such/dir/x"));
}

TEST(LZRW1, AdviseBySize) {
    // Below 98304 bytes: Good without sampling, and Auto becomes Good.
    StreamRun small(QByteArray(98303, 0), TCompressMode::Auto);
    small.inBuf.seek(77);
    EXPECT_EQ(small.lz.Advise(), TCompressMode::Good);
    EXPECT_EQ(small.lz.CompressMode(), TCompressMode::Good);
    EXPECT_EQ(small.lz.Caption(), "Lzrw1 recommends GOOD compression :  small file !!");
    EXPECT_EQ(small.inBuf.pos(), 77);

    // 98304 bytes: the samples are the pieces at 32768 and 65536, not the first.
    QByteArray zerosLater = randomBytes(32768, 1) + QByteArray(65536, 0);
    // The sampled pieces at 32768 and 65536 are all zeros, so the ratio is 0 % and the answer is
    // Fast; after a Fast answer the mode stays Auto.
    StreamRun fast(zerosLater, TCompressMode::Auto);
    EXPECT_EQ(fast.lz.Advise(), TCompressMode::Fast);
    EXPECT_EQ(fast.lz.CompressMode(), TCompressMode::Auto);
    EXPECT_EQ(fast.lz.Caption(), "Lzrw1 recommends FAST compression : 0%.");
    // Here the samples are noise, so the ratio is 100 % and Good is chosen.
    QByteArray zerosFirst = QByteArray(32768, 0) + randomBytes(65536, 2);
    StreamRun good(zerosFirst, TCompressMode::Auto);
    EXPECT_EQ(good.lz.Advise(), TCompressMode::Good);
    EXPECT_EQ(good.lz.Caption(), "Lzrw1 recommends GOOD compression : 100%.");
    // Auto compresses with the advised coder.
    EXPECT_EQ(good.lz.Compress() > 0, true);
    EXPECT_EQ(good.out.left(4), QByteArray("!HZL"));
    StreamRun fast2(zerosLater, TCompressMode::Auto);
    fast2.lz.Compress();
    EXPECT_EQ(fast2.out.left(4), QByteArray("WRZL"));
    EXPECT_EQ(unpack(fast2.out), zerosLater);
}

TEST(LZRW1, AdviseThresholdBoundaryIsGood) {
    // Half noise, half text in each sample: C is the sum of the two blocks.
    QByteArray piece = randomBytes(16384, 5) + repetitive(16384);
    // 98304 bytes: a filler piece that is not sampled, then the two identical sampled pieces, so C
    // is twice the block length of one piece.
    const QByteArray in = QByteArray(32768, 1) + piece + piece;
    TLZR lzr;
    // 16 spare bytes leave room for a block that comes out longer than its input.
    QByteArray block(32768 + 16, 0);
    const int c = 2 * lzr.Compress(reinterpret_cast<const uint8_t*>(piece.constData()),
                                   reinterpret_cast<uint8_t*>(block.data()), 32768);
    const int t = 65536;
    // The largest threshold whose boundary is still at or below C answers Good.
    int atBoundary = 0;
    // Good is advised when th·65536/100 ≤ C. Example: C = 30000 gives 45 → 29491 (Good) and 46 →
    // 30146 (Fast).
    for (int th = 1; th <= 100; ++th)
        if (int64_t(th) * t / 100 <= c) atBoundary = th;
    for (const auto& [th, expected] : {std::pair{atBoundary, TCompressMode::Good}, {atBoundary + 1, TCompressMode::Fast}}) {
        StreamRun r(in);
        r.lz.SetThreshold(th);
        EXPECT_EQ(r.lz.Advise(), expected) << "threshold " << th << " C " << c;
    }
}

TEST(LZRW1, AdviseAtExactlyFortyPercentIsGood) {
    // Pieces of k noise bytes and then zeros; two of them whose blocks come
    // to exactly 40 % of the 65536 sampled bytes (26214 bytes).
    const QByteArray noise = randomBytes(32768, 21);
    TLZR lzr;
    QByteArray block(32768 + 16, 0);
    auto piece = [&](int k) { return noise.left(k) + QByteArray(32768 - k, 0); };
    auto length = [&](int k) {
        const QByteArray p = piece(k);
        return int(lzr.Compress(reinterpret_cast<const uint8_t*>(p.constData()),
                                reinterpret_cast<uint8_t*>(block.data()), 32768));
    };
    QMap<int, int> kOfLength;
    // The map keeps the last k for each block length; different k can give the same length.
    for (int k = 11000; k < 12500; ++k) kOfLength.insert(length(k), k);
    int k1 = -1, k2 = -1;
    for (auto it = kOfLength.begin(); it != kOfLength.end() && k1 < 0; ++it)
        if (kOfLength.contains(26214 - it.key()) && kOfLength.contains(26213 - it.key())) {
            k1 = it.value();
            k2 = kOfLength.value(26214 - it.key());
        }
    ASSERT_GE(k1, 0) << "no pair of pieces found";
    // Present by the contains check above; it gives a total of 26213, one byte under the boundary.
    const int k3 = kOfLength.value(26213 - length(k1));
    for (const auto& [second, expected] : {std::pair{k2, TCompressMode::Good}, {k3, TCompressMode::Fast}}) {
        StreamRun r(QByteArray(32768, 7) + piece(k1) + piece(second));
        EXPECT_EQ(r.lz.Threshold(), 40);
        EXPECT_EQ(r.lz.Advise(), expected) << "C = " << length(k1) + length(second);
    }
}

TEST(LZRW1, AdviseFailures) {
    Tlzrw1 lz;
    lz.SetUseStream(true);
    // The caption is set before the size query fails, in both stream and file mode.
    EXPECT_EQ(messageOf([&] { lz.Advise(); }), "Lzrw1 advise : can not get size of inputstream !");
    EXPECT_EQ(lz.Caption(), "Guessing the best compression mode for the inputstream");
    lz.SetUseStream(false);
    lz.SetInputFile("/nonexistent/x");
    EXPECT_EQ(messageOf([&] { lz.Advise(); }), "Lzrw1 advise : can not get the size of : /nonexistent/x");
    EXPECT_EQ(lz.Caption(), "Guessing the best compression mode for : /nonexistent/x");
}

TEST(LZRW1, VisibleComponentShowsProgressAndResult) {
    StreamRun r(repetitive(70000), TCompressMode::Fast);
    r.lz.SetVisible(true);
    QStringList captions;
    int pumps = 0;
    r.lz.OnRepaint = [&] { captions << r.lz.Caption(); };
    r.lz.OnProcessMessages = [&] { ++pumps; };
    const int n = r.lz.Compress();
    // 70000 bytes are three pieces: one message pump per piece, a repaint after each piece and one
    // for the final result.
    EXPECT_EQ(pumps, 3);
    ASSERT_EQ(captions.size(), 4);
    EXPECT_TRUE(captions[0].startsWith("(LZRW1/KH) Bytes in : 32768 Bytes out : ")) << captions[0].toStdString();
    EXPECT_EQ(captions[2], QString("(LZRW1/KH) Bytes in : 70000 Bytes out : %1").arg(n));
    // The final percentage is integer division of output by input bytes.
    EXPECT_EQ(captions.last(), QString("Lzrw1 : inputstream successfully compressed at %1%").arg(int64_t(n) * 100 / 70000));

    // An empty input shows 0 %, not a division by zero.
    StreamRun e(QByteArray(), TCompressMode::Good);
    e.lz.SetVisible(true);
    e.lz.Compress();
    EXPECT_EQ(e.lz.Caption(), "Lzrw1 : inputstream successfully compressed at 0%");
    StreamRun d(e.out);
    d.lz.SetVisible(true);
    d.lz.Decompress();
    EXPECT_EQ(d.lz.Caption(), "LZrw1 : inputstream successfully decompressed at 0%");

    // Loaded sets the caption to the component title only while designing; otherwise it is
    // cleared.
    Tlzrw1 loaded;
    loaded.SetComponentStateFlag(csDesigning, true);
    loaded.Loaded();
    EXPECT_EQ(loaded.Caption(), "LZRW1/KH Compressor / Decompressor");
    loaded.SetComponentStateFlag(csDesigning, false);
    loaded.Loaded();
    EXPECT_EQ(loaded.Caption(), "");
}
