/*
 * Implements unsigned integers of up to 19 sixteen-bit digits, each held in a uint32_t so that
 * sums and digit products fit without overflow. Operations that would exceed the capacity or go
 * negative throw EECMathError. Remainder and MulMod are built from shifts, comparisons and
 * subtraction, and they supply the reductions modulo the base-point order that SetPrimeOrder
 * loads. Destructors and Random wipe their digits with explicit_bzero.
 */
#include "crypto/ECCrypt_integer.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string.h>

namespace {
void normalise(TvlPoint& a) {
    while (a.L > 0 && a.d[a.L - 1] == 0) --a.L;
}

// n, from the most significant 16-bit digit down.
const uint32_t kOrder[16] = {0x0001, 0x026D, 0xD850, 0x81B8, 0x2314, 0x691C, 0xED9B, 0xBEC3,
                             0x0547, 0x840E, 0x4BF7, 0x2D8B, 0x5E0D, 0x2584, 0x42BB, 0xCD31};
}  // namespace

TvlPoint::~TvlPoint() { explicit_bzero(d, sizeof d); }

void TvlPoint::Clear(TvlPoint& a) {
    a.L = 0;
    std::memset(a.d, 0, sizeof a.d);
}

void TvlPoint::SetShort(TvlPoint& a, uint32_t s) {
    Clear(a);
    a.L = 1;
    a.d[0] = s & 0xFFFF;
}

uint32_t TvlPoint::Digit(const TvlPoint& a, int i) {
    // Index 0 returns the length; indices past L read as 0.
    if (i == 0) return uint32_t(a.L);
    if (i < 1 || i > a.L) return 0;
    return a.d[i - 1];
}

bool TvlPoint::Equal(const TvlPoint& a, const TvlPoint& b) {
    if (a.L != b.L) return false;
    for (int i = 0; i < a.L; ++i)
        if (a.d[i] != b.d[i]) return false;
    return true;
}

bool TvlPoint::Greater(const TvlPoint& a, const TvlPoint& b) {
    // Lengths are compared first, so both values must have no zero top digit.
    if (a.L != b.L) return a.L > b.L;
    for (int i = a.L - 1; i >= 0; --i)
        if (a.d[i] != b.d[i]) return a.d[i] > b.d[i];
    return false;
}

void TvlPoint::Add(TvlPoint& a, const TvlPoint& b) {
    for (int i = a.L; i < b.L; ++i) a.d[i] = 0;
    if (b.L > a.L) a.L = b.L;
    uint32_t carry = 0;
    int i = 0;
    for (; i < a.L; ++i) {
        const uint32_t s = a.d[i] + (i < b.L ? b.d[i] : 0) + carry;
        a.d[i] = s & 0xFFFF;
        carry = s >> 16;
        // Once the loop is past b with no carry, the higher digits of a no longer change, so it
        // stops early.
        if (carry == 0 && i >= b.L) break;
    }
    if (carry) {
        // A final carry opens one more digit; at 19 digits there is no room, so it throws.
        if (a.L == kCapacity) throw EECMathError("integer overflow");
        a.d[a.L++] = carry;
    }
}

void TvlPoint::Subtract(TvlPoint& a, const TvlPoint& b) {
    if (Greater(b, a)) throw EECMathError("negative difference");
    uint32_t borrow = 0;
    for (int i = 0; i < a.L; ++i) {
        const uint32_t sub = (i < b.L ? b.d[i] : 0) + borrow;
        if (sub == 0 && i >= b.L) break;
        if (a.d[i] >= sub) {
            a.d[i] -= sub;
            borrow = 0;
        } else {
            // This borrows from the next digit. Example: {0, 1} − 1 makes digit 0 equal 0xFFFF
            // with a borrow and digit 1 equal 0, and normalise leaves 0xFFFF.
            a.d[i] = a.d[i] + 0x10000 - sub;
            borrow = 1;
        }
    }
    normalise(a);
}

void TvlPoint::ShortMultiply(TvlPoint& a, const TvlPoint& b, uint32_t s) {
    if (s > 0xFFFF) throw EECMathError("multiplier too large");
    if (s == 0) {
        Clear(a);
        return;
    }
    if (s == 1) {
        a = b;
        return;
    }
    uint32_t carry = 0;
    const int n = b.L;
    for (int i = 0; i < n; ++i) {
        // The value is at most 0xFFFF·0xFFFF + 0xFFFE, which is below 2^32. a may be b, because
        // each digit is read before its slot is written.
        const uint32_t p = b.d[i] * s + carry;
        a.d[i] = p & 0xFFFF;
        carry = p >> 16;
    }
    for (int i = n; i < kCapacity; ++i) a.d[i] = 0;
    a.L = n;
    if (carry) {
        if (a.L == kCapacity) throw EECMathError("integer overflow");
        a.d[a.L++] = carry;
    }
}

void TvlPoint::ShiftLeft(TvlPoint& a, int k) {
    if (k < 1 || k > 16) throw EECMathError("bad shift");
    if (a.L == 0) return;
    // These are the bits that leave the top digit; if there are any, a new top digit is opened to
    // hold them.
    const uint32_t top = a.d[a.L - 1] >> (16 - k);
    if (top != 0 && a.L < kCapacity) a.d[a.L++] = 0;
    // Runs from the top down so each lower digit is read before it is shifted.
    for (int i = a.L - 1; i >= 0; --i) {
        const uint32_t lower = i > 0 ? a.d[i - 1] : 0;
        a.d[i] = ((a.d[i] << k) | (lower >> (16 - k))) & 0xFFFF;
    }
    normalise(a);
}

void TvlPoint::ShiftRight(TvlPoint& a, int k) {
    if (k < 1 || k > 15) throw EECMathError("bad shift");
    for (int i = 0; i < a.L; ++i) {
        // Runs upward so each higher digit is read before it changes.
        const uint32_t higher = i + 1 < a.L ? a.d[i + 1] : 0;
        a.d[i] = ((a.d[i] >> k) | (higher << (16 - k))) & 0xFFFF;
    }
    normalise(a);
}

int TvlPoint::TakeBit(const TvlPoint& a, int i) {
    if (i < 0 || i >= 16 * a.L) return 0;
    return int((a.d[i / 16] >> (i % 16)) & 1);
}

int TvlPoint::NumBits(const TvlPoint& a) {
    int n = a.L;
    while (n > 0 && a.d[n - 1] == 0) --n;
    if (n == 0) return 0;
    // Leading zero digits are skipped. Example: {0, 5} gives 16 + 3 = 19 bits.
    int bits = 16 * (n - 1);
    for (uint32_t top = a.d[n - 1]; top; top >>= 1) ++bits;
    return bits;
}

void TvlPoint::Remainder(TvlPoint& a, const TvlPoint& m) {
    if (NumBits(m) == 0) throw EECMathError("division by zero");
    TvlPoint t = m;
    int j = 0;
    // t stops doubling at the top of the capacity: a is then below 2t, so
    // one subtraction brings it below t.
    while (Greater(a, t) && NumBits(t) < 16 * kCapacity) {
        ShiftLeft(t, 1);
        ++j;
    }
    // Long division by shifting and subtracting. With a = 10 and m = 3, t doubles to 12 (j = 2),
    // halves to 6 and is subtracted (a = 4), halves to 3 and is subtracted (a = 1), then the loop
    // stops at j = 0 with t > a.
    for (;;) {
        if (Greater(t, a)) {
            if (j == 0) break;
            ShiftRight(t, 1);
            --j;
        } else {
            Subtract(a, t);
        }
    }
}

void TvlPoint::MulMod(TvlPoint& r, const TvlPoint& a, const TvlPoint& b, const TvlPoint& m) {
    TvlPoint acc, t = b;
    const int bits = 16 * a.L;
    // Works from a's low bit upward: t holds b·2^i mod m and is added into acc when bit i is set.
    // Both are reduced after each change.
    for (int i = 0; i < bits; ++i) {
        if (TakeBit(a, i)) {
            Add(acc, t);
            Remainder(acc, m);
        }
        if (NumBits(t) >= 16 * kCapacity) throw EECMathError("integer overflow");
        ShiftLeft(t, 1);
        Remainder(t, m);
    }
    r = acc;
}

void TvlPoint::SetPrimeOrder(TvlPoint& a, bool Set) {
    Clear(a);
    if (!Set) return;
    a.L = 16;
    // kOrder lists the most significant digit first, so it is read backwards into d.
    for (int i = 0; i < 16; ++i) a.d[i] = kOrder[15 - i];
}

void TvlPoint::Random(TvlPoint& a) {
    uint16_t digits[17];
    size_t got = 0;
    // getrandom can return fewer bytes than asked for; the loop requests the rest, retries on
    // EINTR and throws on any other error.
    while (got < sizeof digits) {
        const ssize_t n = getrandom(reinterpret_cast<char*>(digits) + got, sizeof digits - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EECMathError("no random source");
        }
        got += size_t(n);
    }
    Clear(a);
    for (int i = 0; i < 17; ++i) a.d[i] = digits[i];
    // Seventeen digits give 272 bits, and no modulus is applied here.
    a.L = 17;
    normalise(a);
    explicit_bzero(digits, sizeof digits);
}
