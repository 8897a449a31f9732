// Field, integer and curve arithmetic under the signature keys: laws that
// must hold on random elements, and the fixed base point and its order.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "crypto/ECCrypt_curve.h"
#include "crypto/ECCrypt_field.h"
#include "crypto/ECCrypt_integer.h"
#include "crypto/ECCrypt_scalar.h"

namespace {
// One seeded generator is shared by every helper, so each run draws the same sequence; the values
// a test sees depend on how many draws came before it, and an extra draw anywhere shifts every
// later element and scalar.
std::mt19937& rng() {
    static std::mt19937 r(20261213);
    return r;
}

// Builds a nonzero field element of 1 to maxLen coefficients of 15 bits each; rng() % 17 gives
// 0..16, so the default yields L in 1..17, and redrawing the top coefficient until it is nonzero
// keeps L normalised, which Equal and the length checks rely on.
TgfPoint randomElement(int maxLen = 17) {
    TgfPoint p;
    p.L = 1 + int(rng()() % unsigned(maxLen));
    for (int i = 0; i < p.L; ++i) p.c[i] = uint16_t(rng()() & 32767);
    while (p.c[p.L - 1] == 0) p.c[p.L - 1] = uint16_t(rng()() & 32767);
    return p;
}

// Draws up to `digits` 16-bit digits and trims zero top digits, so L is the normalised length; an
// all-zero draw gives L = 0.
TvlPoint randomInteger(int digits) {
    TvlPoint v;
    for (int i = 0; i < digits; ++i) v.d[i] = rng()() & 0xFFFF;
    v.L = digits;
    while (v.L > 0 && v.d[v.L - 1] == 0) --v.L;
    return v;
}

TvlPoint order() {
    TvlPoint n;
    TvlPoint::SetPrimeOrder(n, true);
    return n;
}

TvlPoint small(uint32_t s) {
    TvlPoint v;
    TvlPoint::SetShort(v, s);
    return v;
}

TgfPoint one() {
    TgfPoint p;
    TgfPoint::SetSmall(p, 1);
    return p;
}

// Wraps the in-place Multiply and Add as value-returning calls, so the field laws below can be
// written as nested expressions.
TgfPoint mul(const TgfPoint& a, const TgfPoint& b) {
    TgfPoint r;
    TgfPoint::Multiply(r, a, b);
    return r;
}

TgfPoint add(const TgfPoint& a, const TgfPoint& b) {
    TgfPoint r;
    TgfPoint::Add(r, a, b);
    return r;
}

// Shift-and-add product in GF(2^15) mod x^15 + x + 1, without the tables.
uint32_t slowSubfieldProduct(uint32_t a, uint32_t b) {
    // Horner's rule over the bits of b from high to low: each step multiplies r by x (the shift),
    // reduces by x^15 + x + 1 once bit 15 appears, then adds a when the bit is set. Example a = 2
    // (x), b = 0x4000 (x^14): r becomes 2, is shifted 14 times to 0x8000, and the reduction gives
    // 3, i.e. x^15 = x + 1.
    uint32_t r = 0;
    for (int i = 14; i >= 0; --i) {
        r <<= 1;
        // A single xor is enough because r is below 0x8000 before the shift, so after it only bit
        // 15 can overflow.
        if (r & 0x8000) r ^= 0x8003;
        if ((b >> i) & 1) r ^= a;
    }
    return r;
}

TecPoint base() {
    TecPoint g;
    TecPoint::SetBase(g, true);
    return g;
}

// The step-by-step Multiply on G is the reference that the windowed ec_scalar routines in the last
// test are compared against.
TecPoint times(const TvlPoint& k) {
    TecPoint p = base();
    TecPoint::Multiply(p, k);
    return p;
}

// Points are compared on their x and y coordinates only.
bool samePoint(const TecPoint& p, const TecPoint& q) {
    return TgfPoint::Equal(p.x, q.x) && TgfPoint::Equal(p.y, q.y);
}

// 16 random digits reduced modulo n give a scalar in [0, n).
TvlPoint randomScalar() {
    TvlPoint k = randomInteger(16);
    TvlPoint::Remainder(k, order());
    return k;
}
}  // namespace

// GfInitTables must run before GfExp or GfLog is used. Exp(Log(v)) must give back v for every
// nonzero 15-bit value, GfLog(0) yields 32767, and both GfExp(0) and GfExp(32767) give 1, so
// exponents wrap at 32767.
TEST(GfSubfield, TablesAreInverseAndMatchTheSlowProduct) {
    GfInitTables();
    for (uint32_t v = 1; v < 32768; ++v) ASSERT_EQ(GfExp(GfLog(v)), v) << v;
    EXPECT_EQ(GfLog(0), 32767u);
    EXPECT_EQ(GfExp(32767), 1u);
    EXPECT_EQ(GfExp(0), 1u);
    for (int i = 0; i < 2000; ++i) {
        TgfPoint a, b;
        // SetSmall gives one-coefficient elements, so Multiply stays inside the subfield and its
        // table-driven product must match the shift-and-add one bit for bit; the range 1..32767
        // leaves out zero.
        TgfPoint::SetSmall(a, 1 + rng()() % 32767);
        TgfPoint::SetSmall(b, 1 + rng()() % 32767);
        ASSERT_EQ(mul(a, b).c[0], slowSubfieldProduct(a.c[0], b.c[0]));
    }
}

TEST(GfField, AddingAnElementToItselfGivesNormalisedZero) {
    const TgfPoint p = randomElement();
    // Addition xors coefficients, so p + p clears all of them, and the result must also come back
    // normalised to L = 0.
    const TgfPoint z = add(p, p);
    EXPECT_EQ(z.L, 0);
    TgfPoint q = p;
    q.c[0] ^= 5;
    const TgfPoint d = add(p, q);  // differs only in the lowest coefficient
    EXPECT_EQ(d.L, 1);
    EXPECT_EQ(d.c[0], 5);
}

TEST(GfField, ProductIsAssociativeCommutativeAndDistributive) {
    for (int i = 0; i < 200; ++i) {
        const TgfPoint a = randomElement(), b = randomElement(), c = randomElement();
        ASSERT_TRUE(TgfPoint::Equal(mul(mul(a, b), c), mul(a, mul(b, c))));
        ASSERT_TRUE(TgfPoint::Equal(mul(a, b), mul(b, a)));
        ASSERT_TRUE(TgfPoint::Equal(mul(a, add(b, c)), add(mul(a, b), mul(a, c))));
        TgfPoint sq;
        TgfPoint::Square(sq, a);
        ASSERT_TRUE(TgfPoint::Equal(sq, mul(a, a)));
        // A reduced product never exceeds 17 coefficients, the longest element randomElement
        // builds.
        ASSERT_LE(mul(a, b).L, 17);
    }
}

TEST(GfField, InverseTimesElementIsOne) {
    TgfPoint inv;
    ASSERT_TRUE(TgfPoint::Invert(inv, one()));
    EXPECT_TRUE(TgfPoint::Equal(inv, one()));
    for (int i = 0; i < 300; ++i) {
        // maxLen cycles through 1..17, so every element length is inverted; randomElement never
        // returns zero, so Invert must succeed.
        const TgfPoint p = randomElement(1 + i % 17);
        ASSERT_TRUE(TgfPoint::Invert(inv, p));
        ASSERT_TRUE(TgfPoint::Equal(mul(p, inv), one())) << i;
    }
}

TEST(GfField, InvertingZeroFailsAndLeavesTheResult) {
    const TgfPoint before = randomElement();
    TgfPoint r = before, zero;
    // A failed Invert must leave its output untouched, which is checked against the copy taken
    // before the call.
    EXPECT_FALSE(TgfPoint::Invert(r, zero));
    EXPECT_TRUE(TgfPoint::Equal(r, before));
}

TEST(GfField, SquareRootOfASubfieldConstantSquaresBack) {
    for (uint32_t c : {1u, 2u, 161u, 32767u, 12345u}) {
        TgfPoint r, sq, expect;
        TgfPoint::SquareRoot(r, c);
        TgfPoint::Square(sq, r);
        TgfPoint::SetSmall(expect, c);
        EXPECT_TRUE(TgfPoint::Equal(sq, expect)) << c;
    }
}

// t^2 + t = p has a root exactly when Trace(p) is 0. A refusal must leave t as it was. When it
// succeeds, t + 1 is the second root, since (t+1)^2 + (t+1) = t^2 + t.
TEST(GfField, QuadSolveSolvesExactlyTheTraceZeroElements) {
    int solved = 0, refused = 0;
    for (int i = 0; i < 60; ++i) {
        const TgfPoint p = randomElement();
        TgfPoint t = randomElement();
        const TgfPoint before = t;
        if (TgfPoint::Trace(p) == 1) {
            EXPECT_FALSE(TgfPoint::QuadSolve(t, p));
            EXPECT_TRUE(TgfPoint::Equal(t, before));
            ++refused;
            continue;
        }
        ASSERT_TRUE(TgfPoint::QuadSolve(t, p));
        TgfPoint sq;
        TgfPoint::Square(sq, t);
        EXPECT_TRUE(TgfPoint::Equal(add(sq, t), p));
        TgfPoint other = t;  // the other root is t + 1
        TgfPoint::FlipLowBit(other);
        TgfPoint::Square(sq, other);
        EXPECT_TRUE(TgfPoint::Equal(add(sq, other), p));
        ++solved;
    }
    // Requiring both counts above 10 out of 60 shows that both branches really ran; the fixed seed
    // makes the counts repeatable.
    EXPECT_GT(solved, 10);
    EXPECT_GT(refused, 10);
}

TEST(GfField, PackAndUnpackRoundTrip) {
    for (int i = 0; i < 100; ++i) {
        const TgfPoint p = randomElement();
        TvlPoint v;
        // 17 coefficients of 15 bits fill exactly 255 bits, the bound on a packed element.
        TgfPoint::Pack(p, v);
        EXPECT_LE(TvlPoint::NumBits(v), 255);
        TgfPoint q;
        ASSERT_TRUE(TgfPoint::Unpack(q, v));
        ASSERT_TRUE(TgfPoint::Equal(p, q));
    }
    // 19 digits with the top bit of digit 18 set give a 304-bit value (19 × 16), too wide for an
    // element, so Unpack must refuse it and leave r unchanged.
    TvlPoint tooBig = randomInteger(19);
    tooBig.d[18] |= 0x8000;
    TgfPoint r = one();
    EXPECT_FALSE(TgfPoint::Unpack(r, tooBig));
    EXPECT_TRUE(TgfPoint::Equal(r, one()));
}

TEST(VlInteger, SubtractBorrowsThroughZeroDigits) {
    // Digits {0, 0, 1} are 2^32. Subtracting 1 borrows through both zero digits, which become
    // 0xFFFF each, and the top digit vanishes, so L drops to 2. Subtracting the 241-bit order from
    // that 32-bit value would go negative, so it throws.
    TvlPoint a;  // 2^32
    a.L = 3;
    a.d[2] = 1;
    TvlPoint::Subtract(a, small(1));
    EXPECT_EQ(a.L, 2);
    EXPECT_EQ(a.d[0], 0xFFFFu);
    EXPECT_EQ(a.d[1], 0xFFFFu);
    EXPECT_THROW(TvlPoint::Subtract(a, order()), EECMathError);
}

TEST(VlInteger, RemainderOfSmallerValueAndOfTheModulus) {
    const TvlPoint n = order();
    // 15 digits are at most 240 bits, below the 241-bit n, so Remainder must leave the value as it
    // is. n mod n is empty, and a zero-length modulus throws.
    TvlPoint a = randomInteger(15);
    const TvlPoint before = a;
    TvlPoint::Remainder(a, n);
    EXPECT_TRUE(TvlPoint::Equal(a, before));
    TvlPoint m = n;
    TvlPoint::Remainder(m, n);
    EXPECT_EQ(m.L, 0);
    EXPECT_THROW(TvlPoint::Remainder(a, TvlPoint()), EECMathError);
}

TEST(VlInteger, RemainderIgnoresAddedMultiplesOfTheModulus) {
    const TvlPoint n = order();
    for (int i = 0; i < 100; ++i) {
        TvlPoint a = randomScalar(), q, big = a;
        // q = m·n with m in 1..65535; a + q is congruent to a, and a < n, so Remainder must return
        // exactly a.
        TvlPoint::ShortMultiply(q, n, 1 + rng()() % 0xFFFF);
        TvlPoint::Add(big, q);
        TvlPoint::Remainder(big, n);
        ASSERT_TRUE(TvlPoint::Equal(big, a));
    }
}

TEST(VlInteger, ShiftLeftAtCapacityLosesTheTopBits) {
    TvlPoint a;
    // 0x8001 in the top digit shifted left by one loses its high bit and keeps 0x0002, and L stays
    // 19; shifting zero leaves L = 0.
    a.L = 19;
    a.d[18] = 0x8001;
    TvlPoint::ShiftLeft(a, 1);
    EXPECT_EQ(a.L, 19);
    EXPECT_EQ(a.d[18], 0x0002u);
    TvlPoint z;
    TvlPoint::ShiftLeft(z, 16);
    EXPECT_EQ(z.L, 0);
}

TEST(VlInteger, MulModIsCommutativeAndDistributive) {
    const TvlPoint n = order();
    for (int i = 0; i < 30; ++i) {
        const TvlPoint a = randomScalar(), b = randomScalar(), c = randomScalar();
        TvlPoint ab, ba, bc = b, left, ac, right;
        TvlPoint::MulMod(ab, a, b, n);
        TvlPoint::MulMod(ba, b, a, n);
        ASSERT_TRUE(TvlPoint::Equal(ab, ba));
        TvlPoint::Add(bc, c);
        // b + c is not reduced before this call, so MulMod must accept a factor of n or above; the
        // right side is reduced explicitly before the comparison.
        TvlPoint::MulMod(left, a, bc, n);
        TvlPoint::MulMod(ac, a, c, n);
        right = ab;
        TvlPoint::Add(right, ac);
        TvlPoint::Remainder(right, n);
        ASSERT_TRUE(TvlPoint::Equal(left, right));
        TvlPoint a1;
        TvlPoint::MulMod(a1, a, small(1), n);
        ASSERT_TRUE(TvlPoint::Equal(a1, a));
    }
}

TEST(VlInteger, BitsAndDigits) {
    TvlPoint a;
    a.L = 2;
    a.d[0] = 0x0001;
    a.d[1] = 0x8000;
    // Digits {0x0001, 0x8000} are 0x80000001, whose highest set bit is bit 31, so NumBits is 32.
    // TakeBit gives 0 at or above that bit and for a negative index.
    EXPECT_EQ(TvlPoint::NumBits(a), 32);
    EXPECT_EQ(TvlPoint::TakeBit(a, 0), 1);
    EXPECT_EQ(TvlPoint::TakeBit(a, 31), 1);
    EXPECT_EQ(TvlPoint::TakeBit(a, 32), 0);
    EXPECT_EQ(TvlPoint::TakeBit(a, -1), 0);
    EXPECT_EQ(TvlPoint::Digit(a, 0), 2u);
    EXPECT_EQ(TvlPoint::Digit(a, 2), 0x8000u);
    EXPECT_EQ(TvlPoint::NumBits(order()), 241);
}

TEST(EcCurve, BasePointLiesOnTheCurveAndHasOrderN) {
    EXPECT_TRUE(TecPoint::OnCurve(base()));
    // n·G is infinity, and (n−1)·G is −G, which on this binary curve keeps x and replaces y by x +
    // y. The zero scalar also gives infinity.
    EXPECT_TRUE(TecPoint::IsInfinity(times(order())));
    TvlPoint nm1 = order();
    TvlPoint::Subtract(nm1, small(1));
    const TecPoint minusG = times(nm1);
    const TecPoint g = base();
    EXPECT_TRUE(TgfPoint::Equal(minusG.x, g.x));
    EXPECT_TRUE(TgfPoint::Equal(minusG.y, add(g.x, g.y)));
    EXPECT_TRUE(TecPoint::IsInfinity(times(TvlPoint())));
}

TEST(EcCurve, ScalarMultiplicationIsLinear) {
    for (int i = 0; i < 8; ++i) {
        const TvlPoint a = randomScalar(), b = randomScalar();
        // a + b is not reduced modulo n; because n·G is infinity, (a+b)·G must still equal a·G +
        // b·G.
        TvlPoint sum = a;
        TvlPoint::Add(sum, b);
        TecPoint left = times(sum), right = times(a);
        TecPoint::Add(right, times(b));
        ASSERT_TRUE(samePoint(left, right)) << i;
        ASSERT_TRUE(TecPoint::OnCurve(left));
        TecPoint twice = right, doubled = right;
        TecPoint::Add(twice, right);
        TecPoint::Double(doubled);
        ASSERT_TRUE(samePoint(twice, doubled));
        TecPoint diff = left;
        TecPoint::Subtract(diff, times(b));
        ASSERT_TRUE(samePoint(diff, times(a)));
    }
}

TEST(EcCurve, PackAndUnpackRoundTrip) {
    for (int i = 0; i < 8; ++i) {
        const TecPoint p = times(randomScalar());
        TvlPoint v;
        TecPoint::Pack(p, v);
        // A packed point is at most one bit wider than the 255-bit packed x; the test below builds
        // one by shifting a packed x left by one.
        EXPECT_LE(TvlPoint::NumBits(v), 256);
        TecPoint q;
        TecPoint::Unpack(q, v);
        ASSERT_TRUE(samePoint(p, q)) << i;
    }
    TvlPoint v;
    // Infinity packs to an empty integer, and unpacking that value must overwrite the base point
    // held in q with infinity.
    TecPoint::Pack(TecPoint(), v);
    EXPECT_EQ(v.L, 0);
    TecPoint q = base();
    TecPoint::Unpack(q, v);
    EXPECT_TRUE(TecPoint::IsInfinity(q));
}

TEST(EcCurve, AnXWithoutAPointUnpacksWithYZeroOffTheCurve) {
    int offCurve = 0;
    // Only some x values have a point on the curve. The loop stops at the first x without one,
    // which Unpack must return with y cleared and off the curve.
    for (int i = 0; i < 20 && offCurve == 0; ++i) {
        TvlPoint v;
        TgfPoint::Pack(randomElement(), v);
        TvlPoint::ShiftLeft(v, 1);
        TecPoint p;
        TecPoint::Unpack(p, v);
        if (!TecPoint::OnCurve(p)) {
            EXPECT_EQ(p.y.L, 0);
            ++offCurve;
        }
    }
    EXPECT_EQ(offCurve, 1);
}

// The projective, windowed multiplication against the step-by-step one, on
// edge scalars, on multiples of G and on points outside G's subgroup
// (random x with a point, and the point of order 2 with x = 0). Every
// scalar meets every point.
TEST(EcCurve, FastMultiplicationEqualsTheStepByStepOne) {
    // Besides 0 and small values, the list holds n, n−1, n+1, 2n, random values up to 18 digits
    // and a 17-digit all-ones value. Many of these are at or above n, so the fast paths must take
    // unreduced scalars and agree with the reference.
    std::vector<TvlPoint> scalars = {TvlPoint(), small(1), small(2), small(3), small(62), small(63), order()};
    TvlPoint nm1 = order(), np1 = order(), twoN = order();
    TvlPoint::Subtract(nm1, small(1));
    TvlPoint::Add(np1, small(1));
    TvlPoint::Add(twoN, order());
    for (const TvlPoint& k : {nm1, np1, twoN}) scalars.push_back(k);
    for (int digits : {1, 1, 4, 15, 15, 16, 17, 18}) scalars.push_back(randomInteger(digits));
    TvlPoint allOnes;
    for (int i = 0; i < 17; ++i) allOnes.d[i] = 0xFFFF;
    allOnes.L = 17;
    scalars.push_back(allOnes);

    // Points: G, −G, a random multiple of G, infinity, the point with x = 0, then random curve
    // points.
    std::vector<TecPoint> points = {base(), times(nm1), times(randomScalar()), TecPoint()};
    TecPoint orderTwo;
    ASSERT_TRUE(TecPoint::CalcY(orderTwo, 0));
    points.push_back(orderTwo);
    // Short x values give many zero coefficients.
    while (points.size() < 10) {
        TecPoint p;
        // The length alternates between 17 and 2 coefficients as the vector grows.
        p.x = randomElement(points.size() % 2 ? 17 : 2);
        // CalcY derives y from x and a bit that selects one of the two roots, and returns false
        // when x has no point, so the loop simply draws again.
        if (TecPoint::CalcY(p, int(rng()() & 1))) points.push_back(p);
    }
    for (const TecPoint& q : points) ASSERT_TRUE(TecPoint::OnCurve(q));

    for (size_t i = 0; i < scalars.size(); ++i) {
        TecPoint fast;
        ec_scalar::MultiplyBase(fast, scalars[i]);
        ASSERT_TRUE(samePoint(fast, times(scalars[i]))) << "k number " << i;

        for (size_t j = 0; j < points.size(); ++j) {
            // (i·7 + j) mod count pairs each r with a different s per point, so many (s, r, Q)
            // combinations are covered without a triple loop.
            const TvlPoint& s = scalars[(i * 7 + j) % scalars.size()];
            TecPoint expected = times(s), rq = points[j];
            TecPoint::Multiply(rq, scalars[i]);
            TecPoint::Add(expected, rq);
            ec_scalar::MultiplyBaseAdd(fast, s, scalars[i], points[j]);
            ASSERT_TRUE(samePoint(fast, expected)) << "scalar " << i << " point " << j;
        }
    }
    // s·G + r·Q that sums to the point at infinity: r = 1, Q = -(s·G).
    const TvlPoint s = randomScalar();
    TecPoint minus = times(s);
    // Replacing y by x + y negates the point, so minus = −(s·G) and s·G + 1·minus is infinity;
    // fast starts at G to show that the call overwrites it.
    TgfPoint::Add(minus.y, minus.x, minus.y);
    TecPoint fast = base();
    ec_scalar::MultiplyBaseAdd(fast, s, small(1), minus);
    EXPECT_TRUE(TecPoint::IsInfinity(fast));
}
