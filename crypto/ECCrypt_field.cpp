/*
 * Implements the GF(2^15) and GF(2^255) arithmetic declared in the header. Subfield products and
 * quotients add or subtract logarithms taken from tables built on first use. An element of the
 * large field is a polynomial whose coefficients are multiplied through those tables, and Reduce
 * folds degree 17 and above back down using x^17 = x^3 + 1. Invert runs a Euclid-style elimination
 * against that modulus, and Pack and Unpack convert elements to and from integers at 15 bits per
 * coefficient.
 */
#include "crypto/ECCrypt_field.h"

#include <cstring>

#include "crypto/ECCrypt_integer.h"

namespace {
// This is the logarithm stored for 0, which has none; real logarithms run 0..32766, so none of
// them equals it.
constexpr uint32_t kZeroLog = 32767;

struct Tables {
    uint16_t exp[32768];
    uint16_t log[32768];
    Tables() {
        uint32_t v = 1;
        // exp[i] is x^i: each step shifts by x, and when bit 15 appears it XORs with 0x8003 (x^15
        // + x + 1) to reduce.
        for (uint32_t i = 0; i < 32768; ++i) {
            exp[i] = uint16_t(v);
            v <<= 1;
            if (v & 0x8000) v ^= 0x8003;
        }
        log[0] = kZeroLog;
        // Only i below 32767 is entered, so each nonzero element gets a logarithm in 0..32766.
        for (uint32_t i = 0; i < 32767; ++i) log[exp[i]] = uint16_t(i);
    }
};

// The tables are built on the first call and then only read; initialising a function-local static
// is thread-safe in C++11.
const Tables& tables() {
    static const Tables t;
    return t;
}

// Computes a / b as exp[log a − log b]. Adding 32767 first keeps the difference non-negative, and
// one subtraction brings it below 32767; for example, log a = 5 and log b = 10 give s = 32762. b
// must be nonzero.
inline uint32_t gfDiv(const Tables& t, uint32_t a, uint32_t b) {
    if (a == 0) return 0;
    uint32_t s = t.log[a] + kZeroLog - t.log[b];
    if (s >= kZeroLog) s -= kZeroLog;
    return t.exp[s];
}

void normalise(TgfPoint& r) {
    while (r.L > 0 && r.c[r.L - 1] == 0) --r.L;
}

// a := a + alpha * x^j * b, normalised.
void addScaledShifted(const Tables& t, TgfPoint& a, const TgfPoint& b, uint32_t alpha, int j) {
    // Returns early when alpha or b is zero, which also keeps log[0] out of the sums. The slots of
    // a up to top are zeroed before the XOR. Callers must keep b.L + j within kSlots.
    if (alpha == 0 || b.L == 0) return;
    const uint32_t la = t.log[alpha];
    const int top = b.L + j;
    for (int i = a.L; i < top; ++i) a.c[i] = 0;
    for (int i = 0; i < b.L; ++i) {
        if (b.c[i] == 0) continue;
        uint32_t s = la + t.log[b.c[i]];
        if (s >= kZeroLog) s -= kZeroLog;
        a.c[i + j] ^= t.exp[s];
    }
    // Cancelling the top term, as Invert does, leaves a zero leading coefficient, which normalise
    // then trims.
    if (top > a.L) a.L = top;
    normalise(a);
}

const uint16_t kBaseX[17] = {0x38CC, 0x052F, 0x2510, 0x45AA, 0x1B89, 0x4468, 0x4882, 0x0D67, 0x4FEB,
                             0x55CE, 0x0025, 0x4CB7, 0x0CC2, 0x59DC, 0x289E, 0x65E3, 0x56FD};
const uint16_t kBaseY[17] = {0x31A7, 0x65F2, 0x18C4, 0x3412, 0x7388, 0x54C1, 0x539B, 0x4A02, 0x4D07,
                             0x12D6, 0x7911, 0x3B5E, 0x4F0E, 0x216F, 0x2BF2, 0x1974, 0x20DA};
}  // namespace

void GfInitTables() { (void)tables(); }
uint32_t GfExp(uint32_t i) { return tables().exp[i & 32767]; }
uint32_t GfLog(uint32_t v) { return tables().log[v & 32767]; }

void TgfPoint::Clear(TgfPoint& r) {
    r.L = 0;
    std::memset(r.c, 0, sizeof r.c);
}

bool TgfPoint::Equal(const TgfPoint& p, const TgfPoint& q) {
    if (p.L != q.L) return false;
    return std::memcmp(p.c, q.c, sizeof(uint16_t) * size_t(p.L)) == 0;
}

void TgfPoint::SetSmall(TgfPoint& r, uint32_t c) {
    Clear(r);
    r.L = 1;
    r.c[0] = uint16_t(c & 32767);
}

void TgfPoint::Add(TgfPoint& r, const TgfPoint& p, const TgfPoint& q) {
    const bool sameLength = p.L == q.L;
    const TgfPoint& longer = p.L >= q.L ? p : q;
    const TgfPoint& shorter = p.L >= q.L ? q : p;
    // Coefficients above shorter.L come straight from longer. With unequal lengths the top
    // coefficient is therefore nonzero, so only equal lengths can cancel, and normalise runs only
    // then.
    const int n = longer.L;
    // r may be p or q: read each slot before it is written.
    for (int i = 0; i < n; ++i) r.c[i] = uint16_t(longer.c[i] ^ (i < shorter.L ? shorter.c[i] : 0));
    for (int i = n; i < r.L; ++i) r.c[i] = 0;
    r.L = n;
    if (sameLength) normalise(r);
}

void TgfPoint::Multiply(TgfPoint& r, const TgfPoint& p, const TgfPoint& q) {
    if (p.L == 0 || q.L == 0) {
        Clear(r);
        return;
    }
    const Tables& t = tables();
    uint32_t lq[kSlots];
    for (int j = 0; j < q.L; ++j) lq[j] = t.log[q.c[j]];
    // The product is built in its own buffer so r may be p or q. For reduced inputs the highest
    // index is 16 + 16 = 32, which fits in the 36 slots.
    uint16_t out[kSlots] = {};
    for (int i = 0; i < p.L; ++i) {
        if (p.c[i] == 0) continue;
        const uint32_t lp = t.log[p.c[i]];
        uint16_t* o = out + i;
        for (int j = 0; j < q.L; ++j) {
            if (lq[j] == kZeroLog) continue;
            uint32_t s = lp + lq[j];
            if (s >= kZeroLog) s -= kZeroLog;
            o[j] ^= t.exp[s];
        }
    }
    // The top coefficient is the product of two nonzero leading coefficients, so n is exact before
    // reduction.
    const int n = p.L + q.L - 1;
    std::memcpy(r.c, out, sizeof out);
    r.L = n;
    Reduce(r);
}

void TgfPoint::Square(TgfPoint& r, const TgfPoint& p) {
    if (p.L == 0) {
        Clear(r);
        return;
    }
    const Tables& t = tables();
    uint16_t out[kSlots] = {};
    for (int i = 0; i < p.L; ++i) {
        if (p.c[i] == 0) continue;
        // In characteristic 2, squaring only sets c_i^2 at x^(2i). Since 2·log is at most 65532,
        // one subtraction of 32767 is enough.
        uint32_t s = 2 * uint32_t(t.log[p.c[i]]);
        if (s >= kZeroLog) s -= kZeroLog;
        out[2 * i] = t.exp[s];
    }
    std::memcpy(r.c, out, sizeof out);
    r.L = 2 * p.L - 1;
    Reduce(r);
}

void TgfPoint::Reduce(TgfPoint& r) {
    // Folding runs from the top down, so a term moved to i − 14 that is still 17 or more gets
    // folded again later. For example, x^33 goes to x^16 and x^19, and x^19 then goes to x^2 and
    // x^5.
    for (int i = r.L - 1; i >= kDegree; --i) {
        const uint16_t v = r.c[i];
        r.c[i - 17] ^= v;
        r.c[i - 14] ^= v;
        r.c[i] = 0;
    }
    if (r.L > kDegree) {
        r.L = kDegree;
        normalise(r);
    }
}

// Every nonzero coefficient is divided by the subfield element c, which must be nonzero.
void TgfPoint::SmallDiv(TgfPoint& r, uint32_t c) {
    const Tables& t = tables();
    c &= 32767;
    for (int i = 0; i < r.L; ++i)
        if (r.c[i] != 0) r.c[i] = uint16_t(gfDiv(t, r.c[i], c));
}

bool TgfPoint::Invert(TgfPoint& r, const TgfPoint& p) {
    TgfPoint f = p;
    normalise(f);
    if (f.L == 0 || f.L > kDegree + 1) return false;
    const Tables& t = tables();
    TgfPoint u, g, w;
    SetSmall(u, 1);
    // g starts as the modulus x^17 + x^3 + 1 (18 coefficients), with u = 1 and w = 0, so f = u·p
    // and g = w·p hold from the start.
    g.L = kDegree + 1;
    g.c[0] = 1;
    g.c[3] = 1;
    g.c[kDegree] = 1;
    // u*p = f and w*p = g (mod P) throughout; the polynomial the last step
    // changed is the one that can have become a constant.
    TgfPoint* changed = &f;
    // Each pass removes the leading term of the longer of f and g by adding alpha·x^j times the
    // shorter. When the lengths are equal, f is the one reduced. The guard caps the loop at 144
    // passes.
    for (int guard = 0; guard < 4 * kSlots; ++guard) {
        if (changed->L == 0) return false;  // p shared a factor with P: cannot happen for p != 0
        if (changed->L == 1) {
            // Once a polynomial is the constant k, its multiplier divided by k is p^-1. Reduce is
            // needed because the multiplier can grow past degree 16.
            TgfPoint res = changed == &f ? u : w;
            SmallDiv(res, changed->c[0]);
            Reduce(res);
            r = res;
            return true;
        }
        const bool fIsA = f.L >= g.L;
        TgfPoint& A = fIsA ? f : g;
        TgfPoint& B = fIsA ? g : f;
        TgfPoint& U = fIsA ? u : w;
        const TgfPoint& W = fIsA ? w : u;
        const int j = A.L - B.L;
        const uint32_t alpha = gfDiv(t, A.c[A.L - 1], B.c[B.L - 1]);
        addScaledShifted(t, A, B, alpha, j);
        if (W.L + j > kSlots) return false;
        addScaledShifted(t, U, W, alpha, j);
        changed = &A;
    }
    return false;
}

void TgfPoint::SquareRoot(TgfPoint& r, uint32_t c) {
    TgfPoint t;
    SetSmall(t, c);
    normalise(t);
    // Squaring 255 times is the identity in GF(2^255), so 254 squarings give c^(2^254), the square
    // root.
    for (int i = 0; i < 254; ++i) Square(t, t);
    r = t;
}

int TgfPoint::Trace(const TgfPoint& p) { return p.L == 0 ? 0 : (p.c[0] & 1); }

bool TgfPoint::QuadSolve(TgfPoint& r, const TgfPoint& p) {
    if (Trace(p) == 1) return false;
    TgfPoint t = p;
    // After the loop t = p + p^4 + p^16 + … + p^(4^127). For this odd degree that t satisfies t^2
    // + t = p whenever the checked trace is 0.
    for (int i = 0; i < 127; ++i) {
        Square(t, t);
        Square(t, t);
        Add(t, t, p);
    }
    r = t;
    return true;
}

int TgfPoint::YBit(const TgfPoint& p) { return p.L == 0 ? 0 : (p.c[0] & 1); }

// Adds 1: zero becomes the constant 1, and the constant 1 becomes zero, which normalise then
// trims.
void TgfPoint::FlipLowBit(TgfPoint& r) {
    if (r.L == 0) {
        r.L = 1;
        r.c[0] = 1;
        return;
    }
    r.c[0] ^= 1;
    if (r.L == 1) normalise(r);
}

void TgfPoint::Pack(const TgfPoint& p, TvlPoint& v) {
    // From the top coefficient down: v := v * 2^15 + c_i.
    TvlPoint::Clear(v);
    // Example: c = {5, 1} gives v = 1·2^15 + 5 = 32773. A zero coefficient still shifts, so every
    // position is kept.
    for (int i = p.L - 1; i >= 0; --i) {
        TvlPoint::ShiftLeft(v, 15);
        if (p.c[i] == 0) continue;
        // ShiftLeft leaves zero unchanged at L = 0, so the first nonzero coefficient must open the
        // first digit itself.
        if (v.L == 0) v.L = 1;
        v.d[0] |= p.c[i];
    }
}

bool TgfPoint::Unpack(TgfPoint& r, const TvlPoint& v) {
    TgfPoint out;
    TvlPoint rest = v;
    while (rest.L > 0 && rest.d[rest.L - 1] == 0) --rest.L;
    // Peels off 15 bits per coefficient from the low end, so 32773 gives c[0] = 5 and c[1] = 1. An
    // 18th group fails, leaving r unchanged.
    while (rest.L > 0) {
        if (out.L == kDegree) return false;
        out.c[out.L++] = uint16_t(rest.d[0] & 32767);
        TvlPoint::ShiftRight(rest, 15);
    }
    normalise(out);
    r = out;
    return true;
}

void TgfPoint::SetBaseCoordinate(TgfPoint& r, bool IsX) {
    Clear(r);
    // Copies all 17 stored coefficients; normalise then trims any zero top ones.
    std::memcpy(r.c, IsX ? kBaseX : kBaseY, sizeof kBaseX);
    r.L = kDegree;
    normalise(r);
}
