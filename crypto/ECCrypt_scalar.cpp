#include "crypto/ECCrypt_scalar.h"

#include <algorithm>
#include <cstring>
#include <string.h>

namespace {
constexpr int N = TgfPoint::kDegree;  // coefficients of a reduced element
constexpr uint32_t kB = 161;

// The subfield product through the logarithm tables without a branch: the
// antilogarithms run over two periods, so the sum of two logarithms needs
// no reduction, and zero has the logarithm kZeroLog, whose sums with any
// logarithm land in a region of zeros.
constexpr uint32_t kZeroLog = 65533;

struct Tables {
    uint16_t log[32768];
    uint16_t exp[2 * kZeroLog + 1];
    Tables() {
        GfInitTables();
        log[0] = uint16_t(kZeroLog);
        for (uint32_t v = 1; v < 32768; ++v) log[v] = uint16_t(GfLog(v));
        // Sums of two real logarithms reach 2 * 32766 = kZeroLog - 1.
        for (uint32_t i = 0; i < kZeroLog; ++i) exp[i] = uint16_t(GfExp(i % 32767));
        for (uint32_t i = kZeroLog; i <= 2 * kZeroLog; ++i) exp[i] = 0;
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// An element with all 17 coefficients in place (zeros included), so the
// loops have fixed bounds.
struct Fe {
    uint16_t c[N];
};

bool isZero(const Fe& a) {
    uint16_t any = 0;
    for (uint16_t v : a.c) any |= v;
    return any == 0;
}

void add(Fe& r, const Fe& a, const Fe& b) {
    for (int i = 0; i < N; ++i) r.c[i] = uint16_t(a.c[i] ^ b.c[i]);
}

// acc holds 2N - 1 coefficients; x^17 = x^3 + 1 folds the top ones down.
void reduce(Fe& r, uint32_t (&acc)[2 * N - 1]) {
    for (int i = 2 * N - 2; i >= N; --i) {
        acc[i - 17] ^= acc[i];
        acc[i - 14] ^= acc[i];
    }
    for (int i = 0; i < N; ++i) r.c[i] = uint16_t(acc[i]);
}

void mul(Fe& r, const Fe& a, const Fe& b) {
    const Tables& t = tables();
    uint32_t lb[N];
    for (int j = 0; j < N; ++j) lb[j] = t.log[b.c[j]];
    uint32_t acc[2 * N - 1] = {};
    for (int i = 0; i < N; ++i) {
        const uint16_t* e = t.exp + t.log[a.c[i]];
        for (int j = 0; j < N; ++j) acc[i + j] ^= e[lb[j]];
    }
    reduce(r, acc);
}

void sqr(Fe& r, const Fe& a) {
    const Tables& t = tables();
    uint32_t acc[2 * N - 1] = {};
    for (int i = 0; i < N; ++i) acc[2 * i] = t.exp[2 * uint32_t(t.log[a.c[i]])];
    reduce(r, acc);
}

// r := a times the subfield constant whose logarithm is lc.
void mulSmall(Fe& r, const Fe& a, uint32_t lc) {
    const Tables& t = tables();
    for (int i = 0; i < N; ++i) r.c[i] = t.exp[t.log[a.c[i]] + lc];
}

Fe fromGf(const TgfPoint& p) {
    Fe r{};
    for (int i = 0; i < p.L && i < N; ++i) r.c[i] = p.c[i];
    return r;
}

void toGf(TgfPoint& r, const Fe& a) {
    TgfPoint::Clear(r);
    std::memcpy(r.c, a.c, sizeof a.c);
    r.L = N;
    while (r.L > 0 && r.c[r.L - 1] == 0) --r.L;
}

// a must not be zero.
void inv(Fe& r, const Fe& a) {
    TgfPoint p, q;
    toGf(p, a);
    TgfPoint::Invert(q, p);
    r = fromGf(q);
}

struct Affine {
    Fe x, y;
    bool infinity;
};

// Lopez-Dahab coordinates: x = X/Z, y = Y/Z^2; Z = 0 is the point at infinity.
struct Projective {
    Fe X, Y, Z;
};

Projective infinity() { return Projective{}; }

Projective fromAffine(const Affine& a) {
    if (a.infinity) return infinity();
    Projective p{a.x, a.y, Fe{}};
    p.Z.c[0] = 1;
    return p;
}

// For y^2 + xy = x^3 + b: doubling a point with x = 0 gives Z = 0, the point
// at infinity, as it must.
void dbl(Projective& p) {
    if (isZero(p.Z)) return;
    static const uint32_t logB = tables().log[kB];
    Fe x2, z2, z3, x4, z4, bz4, x3, y2, t, y3, u;
    sqr(x2, p.X);
    sqr(z2, p.Z);
    mul(z3, x2, z2);
    sqr(x4, x2);
    sqr(z4, z2);
    mulSmall(bz4, z4, logB);
    add(x3, x4, bz4);
    sqr(y2, p.Y);
    add(t, y2, bz4);
    mul(y3, x3, t);
    mul(u, bz4, z3);
    add(y3, y3, u);
    p.X = x3;
    p.Y = y3;
    p.Z = z3;
}

// p := p + q with q in affine coordinates; the equal and opposite cases as
// the affine addition has them.
void addMixed(Projective& p, const Affine& q) {
    if (q.infinity) return;
    if (isZero(p.Z)) {
        p = fromAffine(q);
        return;
    }
    Fe z2, a, b, c, b2, d, z3, e, x3, f, g, y3, t;
    sqr(z2, p.Z);
    mul(a, q.y, z2);
    add(a, a, p.Y);  // Z1^2 (y1 + y2)
    mul(b, q.x, p.Z);
    add(b, b, p.X);  // Z1 (x1 + x2)
    if (isZero(b)) {
        if (isZero(a)) dbl(p);
        else p = infinity();
        return;
    }
    mul(c, p.Z, b);  // lambda = a / c
    sqr(b2, b);
    mul(d, b2, c);
    sqr(z3, c);
    mul(e, a, c);
    sqr(x3, a);
    add(x3, x3, e);
    add(x3, x3, d);  // x3 = lambda^2 + lambda + x1 + x2, times c^2
    mul(f, q.x, z3);
    add(f, f, x3);
    mul(g, q.y, z3);
    add(g, g, x3);
    mul(y3, e, f);
    mul(t, z3, g);
    add(y3, y3, t);  // y3 = lambda (x2 + x3) + x3 + y2, times c^4
    p.X = x3;
    p.Y = y3;
    p.Z = z3;
}

Affine toAffine(const Projective& p) {
    Affine a{};
    if (isZero(p.Z)) {
        a.infinity = true;
        return a;
    }
    Fe zi, zi2;
    inv(zi, p.Z);
    sqr(zi2, zi);
    mul(a.x, p.X, zi);
    mul(a.y, p.Y, zi2);
    return a;
}

Affine negate(const Affine& a) {
    Affine n = a;
    add(n.y, a.x, a.y);
    return n;
}

// Odd multiples P, 3P, ..., (2^(w-1) - 1)P in affine coordinates.
template <int Count>
void oddMultiples(Affine (&table)[Count], const Affine& P) {
    table[0] = P;
    Projective twice = fromAffine(P);
    dbl(twice);
    const Affine p2 = toAffine(twice);
    for (int i = 1; i < Count; ++i) {
        Projective next = fromAffine(table[i - 1]);
        addMixed(next, p2);
        table[i] = toAffine(next);
    }
}

// The width of the windows: wider for G, whose table is built once.
constexpr int kBaseWidth = 7;
constexpr int kPointWidth = 5;
constexpr int kMaxDigits = 16 * TvlPoint::kCapacity + 2;

struct BaseTable {
    Affine odd[1 << (kBaseWidth - 2)];
    BaseTable() {
        TecPoint g;
        TecPoint::SetBase(g, true);
        oddMultiples(odd, Affine{fromGf(g.x), fromGf(g.y), false});
    }
};

const BaseTable& baseTable() {
    static const BaseTable t;
    return t;
}

// k in width-w non-adjacent form, least significant digit first: every
// digit is 0 or odd and below 2^(w-1) in size, and a non-zero digit is
// followed by at least w - 1 zeros. Answers the number of digits.
int nonAdjacentForm(const TvlPoint& k, int w, int8_t (&digits)[kMaxDigits]) {
    uint64_t limb[6] = {};
    for (int i = 0; i < k.L; ++i) limb[i / 4] |= uint64_t(k.d[i] & 0xFFFF) << (16 * (i % 4));
    const int window = 1 << w, half = 1 << (w - 1);
    int n = 0;
    auto nonZero = [&] { return (limb[0] | limb[1] | limb[2] | limb[3] | limb[4] | limb[5]) != 0; };
    while (nonZero()) {
        int digit = 0;
        if (limb[0] & 1) {
            digit = int(limb[0] & uint64_t(window - 1));
            if (digit >= half) digit -= window;
            if (digit > 0) {
                // The low w bits are the digit: no borrow.
                limb[0] -= uint64_t(digit);
            } else {
                uint64_t carry = uint64_t(-digit);
                for (uint64_t& l : limb) {
                    l += carry;
                    carry = l < carry ? 1 : 0;
                    if (!carry) break;
                }
            }
        }
        digits[n++] = int8_t(digit);
        for (int i = 0; i < 5; ++i) limb[i] = (limb[i] >> 1) | (limb[i + 1] << 63);
        limb[5] >>= 1;
    }
    return n;
}

void addDigit(Projective& acc, const Affine* odd, int digit) {
    if (digit > 0) addMixed(acc, odd[(digit - 1) / 2]);
    else if (digit < 0) addMixed(acc, negate(odd[(-digit - 1) / 2]));
}

void store(TecPoint& P, const Projective& acc) {
    const Affine a = toAffine(acc);
    if (a.infinity) {
        TecPoint::SetBase(P, false);
        return;
    }
    toGf(P.x, a.x);
    toGf(P.y, a.y);
}
}  // namespace

namespace ec_scalar {
void MultiplyBaseAdd(TecPoint& P, const TvlPoint& s, const TvlPoint& r, const TecPoint& Q) {
    // A scalar too large for its triple fails here as in TecPoint::Multiply.
    TvlPoint triple;
    TvlPoint::ShortMultiply(triple, s, 3);
    TvlPoint::ShortMultiply(triple, r, 3);
    const BaseTable& base = baseTable();
    int8_t sd[kMaxDigits], rd[kMaxDigits];
    const int sn = nonAdjacentForm(s, kBaseWidth, sd);
    const int rn = TecPoint::IsInfinity(Q) ? 0 : nonAdjacentForm(r, kPointWidth, rd);
    Affine odd[1 << (kPointWidth - 2)];
    if (rn > 0) oddMultiples(odd, Affine{fromGf(Q.x), fromGf(Q.y), false});
    Projective acc = infinity();
    for (int i = std::max(sn, rn) - 1; i >= 0; --i) {
        dbl(acc);
        if (i < sn) addDigit(acc, base.odd, sd[i]);
        if (i < rn) addDigit(acc, odd, rd[i]);
    }
    store(P, acc);
    explicit_bzero(sd, sizeof sd);
    explicit_bzero(&acc, sizeof acc);
}

void MultiplyBase(TecPoint& P, const TvlPoint& k) {
    TecPoint none;
    MultiplyBaseAdd(P, k, TvlPoint(), none);
}
}  // namespace ec_scalar
