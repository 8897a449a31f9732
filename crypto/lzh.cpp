/*
 * Compresses and decompresses byte streams with an LZ77 sliding window plus an adaptive Huffman
 * code. Literals and match lengths share one adaptive alphabet, and match positions use a fixed
 * prefix code. Encode keeps a binary search tree of the window's strings to find the longest
 * match, and emits either a literal or a length and a distance. Decode rebuilds the same window
 * and copies back from it. Both sides start from identical zeroed tables, a window filled with
 * spaces, and the same adaptive tree, and they stay in step because each updates the tree after
 * every symbol.
 */
#include "crypto/lzh.h"

#include <array>
#include <cstring>
#include <new>

namespace {
// N is the window size, F the longest match, and a match must exceed THRESHOLD bytes. NIL (N)
// marks an empty tree link.
constexpr int N = 4096;
constexpr int F = 60;
constexpr int THRESHOLD = 2;
constexpr int NIL = N;
// Symbols 0-255 are literals, and 256-313 are match lengths 3 to 60. T is the node count of the
// Huffman tree, and R is its root.
constexpr int N_CHAR = 256 - THRESHOLD + F;  // 314
constexpr int T = N_CHAR * 2 - 1;           // 627
constexpr int R = T - 1;                    // root, 626
constexpr unsigned MAX_FREQ = 0x8000;

// The published position code: the upper 6 bits of a position as a canonical
// prefix code, left-aligned in 8 bits, and its decoding table.
struct PositionCode {
    // Worked example: u=0 has length 3 and code 000, so bytes 0x00-0x1F decode to 0. The next code
    // is (0+1)<<1 = 2, so u=1 gets 0010, left-aligned as 0x20, which covers 0x20-0x2F. Each table
    // entry stores the high 6 bits and the code length.
    std::array<uint8_t, 64> len{}, code{};
    std::array<uint8_t, 256> dcode{}, dlen{};
    PositionCode() {
        for (int u = 0; u < 64; ++u)
            len[u] = u == 0 ? 3 : u < 4 ? 4 : u < 12 ? 5 : u < 24 ? 6 : u < 48 ? 7 : 8;
        unsigned c = 0;
        for (int u = 0; u < 64; ++u) {
            code[u] = uint8_t(c << (8 - len[u]));
            for (unsigned k = 0; k < (1u << (8 - len[u])); ++k) {
                dcode[code[u] + k] = uint8_t(u);
                dlen[code[u] + k] = len[u];
            }
            if (u < 63) c = (c + 1) << (len[u + 1] - len[u]);
        }
    }
};
// Built once on first use and shared by every call.
const PositionCode& positionCode() {
    static const PositionCode pc;
    return pc;
}

[[noreturn]] void damaged(const char* what) {
    throw ElzhException(QStringLiteral("LZH : damaged data (%1)").arg(QLatin1String(what)));
}
}  // namespace

// Tables of one Encode or Decode call; zero-filled so that unwritten window
// bytes are the same on every run.
struct TLZH::Tables {
    // text has F-1 extra bytes that mirror the start of the window, so a comparison at text[p+i]
    // never has to wrap. rson[N+1..N+256] are the tree roots, one for each first byte.
    uint8_t text[N + F - 1]{};
    uint16_t lson[N + 1]{}, dad[N + 1]{}, rson[N + 257]{};
    uint16_t freq[T + 1]{}, prnt[T + N_CHAR]{}, son[T]{};
    int matchPosition = 0, matchLength = 0;

    void initTree() {
        for (int i = N + 1; i <= N + 256; ++i) rson[i] = NIL;
        for (int i = 0; i < N; ++i) dad[i] = NIL;
    }

    // Adds the string at r to the tree under its first byte. It records the longest match found on
    // the way, and on equal lengths the nearer one (smaller c). matchPosition is the distance
    // minus one. A full F-byte match stops the search early.
    void insertNode(int r) {
        int cmp = 1;
        const uint8_t* key = &text[r];
        int p = N + 1 + key[0];
        rson[r] = lson[r] = NIL;
        matchLength = 0;
        int i = 0;
        for (;;) {
            if (cmp >= 0) {
                if (rson[p] != NIL) p = rson[p];
                else { rson[p] = uint16_t(r); dad[r] = uint16_t(p); return; }
            } else {
                if (lson[p] != NIL) p = lson[p];
                else { lson[p] = uint16_t(r); dad[r] = uint16_t(p); return; }
            }
            for (i = 1; i < F; ++i)
                if ((cmp = int(key[i]) - int(text[p + i])) != 0) break;
            if (i > THRESHOLD) {
                const int c = ((r - p) & (N - 1)) - 1;
                if (i > matchLength) {
                    matchPosition = c;
                    if ((matchLength = i) >= F) break;
                } else if (i == matchLength && c < matchPosition) {
                    matchPosition = c;
                }
            }
        }
        // The string at p equals the new one, so r takes over p's place and children, and p leaves
        // the tree.
        dad[r] = dad[p];
        lson[r] = lson[p];
        rson[r] = rson[p];
        dad[lson[p]] = uint16_t(r);
        dad[rson[p]] = uint16_t(r);
        if (rson[dad[p]] == p) rson[dad[p]] = uint16_t(r);
        else lson[dad[p]] = uint16_t(r);
        dad[p] = NIL;
    }

    // A node with no parent is not in the tree. Otherwise this is an ordinary search-tree delete:
    // a node with two children is replaced by the rightmost node of its left subtree.
    void deleteNode(int p) {
        if (dad[p] == NIL) return;
        int q;
        if (rson[p] == NIL) q = lson[p];
        else if (lson[p] == NIL) q = rson[p];
        else {
            q = lson[p];
            if (rson[q] != NIL) {
                do { q = rson[q]; } while (rson[q] != NIL);
                rson[dad[q]] = lson[q];
                dad[lson[q]] = dad[q];
                lson[q] = lson[p];
                dad[lson[p]] = uint16_t(q);
            }
            rson[q] = rson[p];
            dad[rson[p]] = uint16_t(q);
        }
        dad[q] = dad[p];
        if (rson[dad[p]] == p) rson[dad[p]] = uint16_t(q);
        else lson[dad[p]] = uint16_t(q);
        dad[p] = NIL;
    }

    // Each node i holds leaf symbol i, marked as son[i] = i+T. Internal nodes join neighbouring
    // pairs. freq[T] = 0xFFFF is a sentinel that stops the search in update, and prnt[R] = 0 ends
    // its walk up the tree.
    void startHuff() {
        for (int i = 0; i < N_CHAR; ++i) {
            freq[i] = 1;
            son[i] = uint16_t(i + T);
            prnt[i + T] = uint16_t(i);
        }
        for (int i = 0, j = N_CHAR; j <= R; i += 2, ++j) {
            freq[j] = uint16_t(freq[i] + freq[i + 1]);
            son[j] = uint16_t(i);
            prnt[i] = prnt[i + 1] = uint16_t(j);
        }
        freq[T] = 0xFFFF;
        prnt[R] = 0;
    }

    // Halves the leaf frequencies, rounding up, and moves the leaves to the front. It then
    // rebuilds the internal nodes by inserting each one so that freq stays ascending, and finally
    // recomputes all parent links.
    void reconst() {
        int j = 0;
        for (int i = 0; i < T; ++i) {
            if (son[i] >= T) {
                freq[j] = uint16_t((freq[i] + 1) / 2);
                son[j] = son[i];
                ++j;
            }
        }
        for (int i = 0, jj = N_CHAR; jj < T; i += 2, ++jj) {
            const unsigned f = unsigned(freq[i]) + freq[i + 1];
            freq[jj] = uint16_t(f);
            int k = jj - 1;
            while (f < freq[k]) --k;
            ++k;
            const size_t l = size_t(jj - k) * sizeof(uint16_t);
            std::memmove(&freq[k + 1], &freq[k], l);
            freq[k] = uint16_t(f);
            std::memmove(&son[k + 1], &son[k], l);
            son[k] = uint16_t(i);
        }
        for (int i = 0; i < T; ++i) {
            const int k = son[i];
            if (k >= T) prnt[k] = uint16_t(i);
            else prnt[k] = prnt[k + 1] = uint16_t(i);
        }
    }

    // Rebuilds the tree first when the root count reaches MAX_FREQ, which keeps the counts within
    // 16 bits. Walking from the leaf to the root, it increments each count and swaps the node with
    // the last node of a lower count, so freq stays in ascending order.
    void update(int c) {
        if (freq[R] == MAX_FREQ) reconst();
        c = prnt[c + T];
        do {
            const unsigned k = ++freq[c];
            int l = c + 1;
            if (k > freq[l]) {
                while (k > freq[++l]) {}
                --l;
                freq[c] = freq[l];
                freq[l] = uint16_t(k);
                const int i = son[c];
                prnt[i] = uint16_t(l);
                if (i < T) prnt[i + 1] = uint16_t(l);
                const int j = son[l];
                son[l] = uint16_t(i);
                prnt[j] = uint16_t(c);
                if (j < T) prnt[j + 1] = uint16_t(c);
                son[c] = uint16_t(j);
                c = l;
            }
        } while ((c = prnt[c]) != 0);
    }
};

namespace {
// Bits are written most significant first; full bytes go out at once.
class BitWriter {
public:
    explicit BitWriter(const TLzhWrite& w) : write_(w) {}
    void put(int count, uint64_t bits) {  // the low `count` bits of `bits`
        for (int i = count - 1; i >= 0; --i) {
            acc_ = uint8_t((acc_ << 1) | ((bits >> i) & 1));
            if (++n_ == 8) putByte();
        }
    }
    void flush() {
        if (n_ > 0) {
            acc_ = uint8_t(acc_ << (8 - n_));
            putByte();
        }
    }

private:
    // The result of the write callback is not checked.
    void putByte() {
        uint16_t actual = 0;
        write_(&acc_, 1, actual);
        acc_ = 0;
        n_ = 0;
    }
    const TLzhWrite& write_;
    uint8_t acc_ = 0;
    int n_ = 0;
};

class BitReader {
public:
    explicit BitReader(const TLzhRead& r) : read_(r) {}
    int bit() {
        if (n_ == 0) fill();
        --n_;
        return (cur_ >> n_) & 1;
    }
    int bits(int count) {
        int v = 0;
        for (int i = 0; i < count; ++i) v = (v << 1) | bit();
        return v;
    }
private:
    // Once the input has ended, every further bit request throws instead of returning zeros.
    void fill() {
        uint8_t b = 0;
        uint16_t actual = 0;
        if (!ended_) {
            read_(&b, 1, actual);
            if (actual == 0) ended_ = true;
        }
        if (ended_) damaged("compressed data ends too early");
        cur_ = b;
        n_ = 8;
    }
    const TLzhRead& read_;
    uint8_t cur_ = 0;
    int n_ = 0;
    bool ended_ = false;
};

// Keeps the large tables on the heap and turns an allocation failure into an ElzhException.
std::unique_ptr<TLZH::Tables> allocTables() {
    try {
        return std::make_unique<TLZH::Tables>();
    } catch (const std::bad_alloc&) {
        throw ElzhException(QStringLiteral("LZH : Cannot get memory for dictionary tables"));
    }
}

// Walks from the symbol's node up to the root, using each node's index parity as its branch bit.
// The bit nearest the leaf lands lowest, so put sends the root's branch first. The tree is updated
// only after the code has been taken.
void encodeChar(TLZH::Tables& t, BitWriter& out, int c) {
    // Collected in 64 bits: a very skewed tree can be deeper than 16 levels.
    uint64_t code = 0;
    int len = 0;
    int k = t.prnt[c + T];
    do {
        if (k & 1) code |= uint64_t(1) << len;
        ++len;
    } while ((k = t.prnt[k]) != R);
    out.put(len, code);
    t.update(c);
}

// Positions are below 4096, so u is at most 63. Its prefix code is followed by the low 6 bits as
// they are.
void encodePosition(BitWriter& out, int p) {
    const PositionCode& pc = positionCode();
    const int u = p >> 6;
    out.put(pc.len[u], pc.code[u] >> (8 - pc.len[u]));
    out.put(6, unsigned(p) & 0x3F);
}

int decodeChar(TLZH::Tables& t, BitReader& in) {
    unsigned c = t.son[R];
    while (c < unsigned(T)) c = t.son[c + unsigned(in.bit())];
    c -= T;
    t.update(int(c));
    return int(c);
}

// The 8 bits read hold a code of len bits and 8-len of the low bits. len-2 more bits complete the
// six. Example: a 3-bit code leaves 5 low bits, so one more bit is read.
int decodePosition(BitReader& in) {
    const PositionCode& pc = positionCode();
    int i = in.bits(8);
    const int c = pc.dcode[i] << 6;
    for (int j = pc.dlen[i] - 2; j > 0; --j) i = (i << 1) | in.bit();
    return c | (i & 0x3F);
}
}  // namespace

TLZH::TLZH() = default;
TLZH::~TLZH() = default;

void TLZH::Encode(int64_t& textSize, const TLzhWrite& write, const TLzhRead& read) {
    std::unique_ptr<Tables> tp = allocTables();
    Tables& t = *tp;
    BitWriter out(write);
    t.startHuff();
    t.initTree();
    int s = 0, r = N - F;
    // The encoder and decoder both assume these leading spaces, so early matches can refer to
    // them.
    std::memset(t.text, ' ', size_t(r));
    auto next = [&](uint8_t& c) {
        uint16_t actual = 0;
        read(&c, 1, actual);
        return actual > 0;
    };
    int len = 0;
    uint8_t c = 0;
    while (len < F && next(c)) t.text[r + len++] = c;
    // textSize reports the number of input bytes read, which Decode must be given back.
    textSize = len;
    // Inserts the F all-space strings just before r, so that matches into the preset spaces can be
    // found.
    for (int i = 1; i <= F; ++i) t.insertNode(r - i);
    t.insertNode(r);
    do {
        // Near the end of the input the match cannot be longer than the bytes still left.
        if (t.matchLength > len) t.matchLength = len;
        if (t.matchLength <= THRESHOLD) {
            t.matchLength = 1;
            encodeChar(t, out, t.text[r]);
        } else {
            // Lengths 3 to 60 map to symbols 256 to 313.
            encodeChar(t, out, 255 - THRESHOLD + t.matchLength);
            encodePosition(out, t.matchPosition);
        }
        const int last = t.matchLength;
        int i = 0;
        for (; i < last && next(c); ++i) {
            t.deleteNode(s);
            t.text[s] = c;
            // Writes the byte a second time past the window end as well, keeping the mirror used
            // by insertNode.
            if (s < F - 1) t.text[s + N] = c;
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            t.insertNode(r);
        }
        textSize += i;
        // With no input left, the window still advances, and the lookahead len shrinks until it
        // reaches 0, which ends the loop.
        while (i++ < last) {
            t.deleteNode(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len) t.insertNode(r);
        }
    } while (len > 0);
    out.flush();
}

void TLZH::Decode(int64_t textSize, const TLzhWrite& write, const TLzhRead& read) {
    std::unique_ptr<Tables> tp = allocTables();
    Tables& t = *tp;
    BitReader in(read);
    t.startHuff();
    // Must match the encoder's window fill, otherwise copies that refer to the preset spaces would
    // differ.
    std::memset(t.text, ' ', N - F);
    int r = N - F;
    auto put = [&](uint8_t c) {
        uint16_t actual = 0;
        write(&c, 1, actual);
        t.text[r] = c;
        r = (r + 1) & (N - 1);
    };
    for (int64_t count = 0; count < textSize;) {
        const int c = decodeChar(t, in);
        if (c < 256) {
            put(uint8_t(c));
            ++count;
        } else {
            // The encoded value is the distance minus one. j turns symbol 256 back into length 3.
            // The copy goes byte by byte through put, so an overlapping source repeats bytes that
            // have only just been written.
            const int i = (r - decodePosition(in) - 1) & (N - 1);
            const int j = c - 255 + THRESHOLD;
            if (count + j > textSize) damaged("output beyond the announced size");
            for (int k = 0; k < j; ++k) put(t.text[(i + k) & (N - 1)]);
            count += j;
        }
    }
}
