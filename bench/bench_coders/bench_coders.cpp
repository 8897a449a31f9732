// Throughput of the two coders against zlib level 1 on the same data: 16 MiB
// of journal-like text in code page 1251 mixed with English words and some
// noise, as signed copies look. The closing ratio is the LZRW1/KH
// compression time over zlib's level-1 compression time; the line before it
// gives the LZRW1/KH expansion time over zlib's inflate.
#include <QByteArray>
#include <QString>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "crypto/LZRW1KH.h"
#include "crypto/lzh.h"
#include "platform/core/Win1251.h"

namespace {
using Clock = std::chrono::steady_clock;

// Builds n bytes of text from a fixed word list, converted to code page 1251. The fixed seed makes
// every run compress the same input. In about one step of 20, 16 random bytes go in as noise.
// Otherwise one word goes in, followed by a newline when rng() % 7 is 0 and by a space the other
// times.
std::vector<uint8_t> makeData(size_t n) {
    std::mt19937 rng(42);
    const char* texts[] = {"Журнал", "запись", "оборудование", "подстанция", "ТП-110", "выключатель",
                           "отключен", "включен", "дежурный", "RECID", "STATE", "2026", "breaker", "opened",
                           "closed", "operator", "feeder", "the", "and", "substation"};
    std::vector<QByteArray> words;
    for (const char* t : texts) words.push_back(cp1251::fromUnicode(QString::fromUtf8(t)));
    std::vector<uint8_t> v;
    v.reserve(n);
    while (v.size() < n) {
        if (rng() % 20 == 0) {
            for (int i = 0; i < 16; ++i) v.push_back(uint8_t(rng()));
        } else {
            const QByteArray& w = words[rng() % words.size()];
            v.insert(v.end(), w.begin(), w.end());
            v.push_back(rng() % 7 ? ' ' : '\n');
        }
    }
    // The last word or noise run can go past n, so the vector is cut back to exactly n bytes.
    v.resize(n);
    return v;
}

// Best of several runs, in seconds.
double best(int runs, const std::function<void()>& f) {
    // Starts far above any real time, so the first run always becomes the best.
    double b = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        b = std::min(b, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return b;
}

struct Result {
    const char* name;
    size_t packed;
    double compress, expand;
};

// Each coder fills one Result in a fixed order: LZRW1/KH at index 0 and zlib at index 1. The
// closing ratios depend on that order.
int run() {
    const size_t size = 16 * 1024 * 1024;
    const std::vector<uint8_t> data = makeData(size);
    std::vector<Result> results;

    // LZRW1/KH, block by block as the container does.
    {
        TLZR lzr;
        // 16 MiB in 32768-byte blocks is 512 blocks. The buffer leaves 8 extra bytes per block
        // (4096 in all) plus 64 for output that grows.
        std::vector<uint8_t> packed(size + size / 32768 * 8 + 64);
        std::vector<uint16_t> lens;
        size_t total = 0;
        const double c = best(5, [&] {
            // Reset at the start of each timed run, so lens and total describe only the last run,
            // which the expansion below reads back.
            lens.clear();
            total = 0;
            for (size_t off = 0; off < size; off += 32768) {
                // A full block of 32768 still fits in uint16_t. Only a final partial block would
                // be shorter.
                const uint16_t n = uint16_t(std::min<size_t>(32768, size - off));
                const uint16_t len = lzr.Compress(data.data() + off, packed.data() + total, n);
                lens.push_back(len);
                total += len;
            }
        });
        std::vector<uint8_t> out(size);
        const double e = best(5, [&] {
            size_t in = 0, o = 0;
            for (uint16_t len : lens) {
                // Each block is expanded from its recorded packed length. The returned byte count
                // moves the output offset to where the next block starts.
                o += lzr.Decompress(packed.data() + in, out.data() + o, len);
                in += len;
            }
        });
        bench::check(out == data, "LZRW1/KH round trip failed");
        results.push_back({"LZRW1/KH", total, c, e});
    }
    // zlib level 1, the baseline.
    {
        std::vector<uint8_t> packed(compressBound(uLong(size)));
        uLongf total = 0;
        int status = Z_OK;
        const double c = best(5, [&] {
            // compress2 reads total as the room in packed and writes back the packed size, so it
            // is reset before every run.
            total = uLongf(packed.size());
            status = compress2(packed.data(), &total, data.data(), uLong(size), 1);
        });
        // Only the status that the final run left is checked.
        bench::check(status == Z_OK, "zlib compress2 failed: " + std::to_string(status));
        std::vector<uint8_t> out(size);
        uLongf expanded = 0;
        const double e = best(5, [&] {
            // uncompress likewise takes the room in out and returns how many bytes it produced.
            expanded = uLongf(size);
            status = uncompress(out.data(), &expanded, packed.data(), total);
        });
        bench::check(status == Z_OK && expanded == size && out == data,
                     "zlib round trip failed: " + std::to_string(status));
        results.push_back({"zlib-1", size_t(total), c, e});
    }
    // LZHUF, byte by byte through callbacks as the container feeds it.
    {
        // LZHUF handles one eighth of the data, 2 MiB, and runs only twice.
        const size_t lzhSize = size / 8;
        TLZH lzh;
        std::vector<uint8_t> packed;
        const double c = best(2, [&] {
            packed.clear();
            size_t pos = 0;
            int64_t n = 0;
            lzh.Encode(
                n, [&](const uint8_t* b, uint16_t k, uint16_t& a) { packed.push_back(*b); a = k; },
                [&](uint8_t* b, uint16_t, uint16_t& a) {
                    // The read callback hands over one byte per call and answers 0 bytes once the
                    // input is used up.
                    a = pos < lzhSize ? 1 : 0;
                    if (a) *b = data[pos++];
                });
        });
        std::vector<uint8_t> out;
        const double e = best(2, [&] {
            out.clear();
            size_t pos = 0;
            lzh.Decode(
                int64_t(lzhSize), [&](const uint8_t* b, uint16_t k, uint16_t& a) { out.push_back(*b); a = k; },
                [&](uint8_t* b, uint16_t, uint16_t& a) {
                    a = pos < packed.size() ? 1 : 0;
                    if (a) *b = packed[pos++];
                });
        });
        bench::check(out == std::vector<uint8_t>(data.begin(), data.begin() + long(lzhSize)),
                     "LZHUF round trip failed");
        // Scaled to the full size for the table.
        results.push_back({"LZHUF", packed.size() * 8, c * 8, e * 8});
    }

    std::printf("%-10s %12s %8s %14s %14s\n", "coder", "packed", "ratio%", "compress MB/s", "expand MB/s");
    for (const Result& r : results)
        std::printf("%-10s %12zu %8.1f %14.1f %14.1f\n", r.name, r.packed, 100.0 * double(r.packed) / double(size),
                    double(size) / 1e6 / r.compress, double(size) / 1e6 / r.expand);
    std::printf("LZRW1/KH expansion over zlib inflate: ratio %.3f\n", results[0].expand / results[1].expand);
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    // A ratio above 1 means LZRW1/KH compressed more slowly than zlib level 1. ru_maxrss is in
    // kilobytes on Linux, so dividing by 1024 gives MiB.
    std::printf("bench_coders: ratio %.3f peak_mib %.1f\n", results[0].compress / results[1].compress,
                double(ru.ru_maxrss) / 1024.0);
    return 0;
}
}  // namespace

// A thrown failure prints "bench_coders: message" and makes main return 1.
int main() { return bench::guarded("bench_coders", run); }
