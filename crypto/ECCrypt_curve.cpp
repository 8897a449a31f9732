/*
 * Arithmetic on points of the binary-field curve y² + xy = x³ + b, whose coordinates are TgfPoint
 * field elements and whose scalars are TvlPoint numbers. Add, Double and Subtract use the chord
 * and tangent formulas, with both coordinates cleared as the sum P + (−P). Multiply builds k·P
 * from signed digits. Pack, Unpack and CalcY turn a point into x plus one bit and back, solving a
 * quadratic for y.
 */
#include "crypto/ECCrypt_curve.h"

#include <string.h>

namespace {
constexpr uint32_t kB = 161;

void invertOrThrow(TgfPoint& r, const TgfPoint& p) {
    // A failed field inversion becomes EECMathError, so callers need not test for it.
    if (!TgfPoint::Invert(r, p)) throw EECMathError("division by zero in the field");
}
}  // namespace

TecPoint::~TecPoint() {
    // explicit_bzero is not dropped by the optimizer, so both coordinates are wiped.
    explicit_bzero(x.c, sizeof x.c);
    explicit_bzero(y.c, sizeof y.c);
}

void TecPoint::SetBase(TecPoint& P, bool Set) {
    if (Set) {
        TgfPoint::SetBaseCoordinate(P.x, true);
        TgfPoint::SetBaseCoordinate(P.y, false);
    } else {
        TgfPoint::Clear(P.x);
        TgfPoint::Clear(P.y);
    }
}

void TecPoint::Add(TecPoint& P, const TecPoint& Q) {
    if (IsInfinity(Q)) return;
    if (IsInfinity(P)) {
        P = Q;
        return;
    }
    // Equal x with different y means Q = −P, because the negation is (x, x + y); the sum is the
    // cleared pair.
    if (TgfPoint::Equal(P.x, Q.x)) {
        if (TgfPoint::Equal(P.y, Q.y))
            Double(P);
        else
            SetBase(P, false);
        return;
    }
    // λ = (yP + yQ)/(xP + xQ), x3 = λ² + λ + xP + xQ, y3 = λ(xP + x3) + x3 + yP.
    TgfPoint num, den, inv, lambda, t, x3, y3;
    TgfPoint::Add(num, P.y, Q.y);
    TgfPoint::Add(den, P.x, Q.x);
    invertOrThrow(inv, den);
    TgfPoint::Multiply(lambda, num, inv);
    TgfPoint::Square(x3, lambda);
    TgfPoint::Add(x3, x3, lambda);
    TgfPoint::Add(x3, x3, den);  // x_P + x_Q
    TgfPoint::Add(t, P.x, x3);
    TgfPoint::Multiply(y3, lambda, t);
    TgfPoint::Add(y3, y3, x3);
    TgfPoint::Add(y3, y3, P.y);
    P.x = x3;
    P.y = y3;
}

void TecPoint::Double(TecPoint& P) {
    // At x = 0 the tangent is vertical, so 2P is the cleared pair.
    if (P.x.L == 0) {
        SetBase(P, false);
        return;
    }
    // λ = x + y/x, x3 = λ² + λ, y3 = x² + λ·x3 + x3.
    TgfPoint inv, lambda, x3, y3, t;
    invertOrThrow(inv, P.x);
    TgfPoint::Multiply(lambda, P.y, inv);
    TgfPoint::Add(lambda, lambda, P.x);
    TgfPoint::Square(x3, lambda);
    TgfPoint::Add(x3, x3, lambda);
    TgfPoint::Square(y3, P.x);
    TgfPoint::Multiply(t, lambda, x3);
    TgfPoint::Add(y3, y3, t);
    TgfPoint::Add(y3, y3, x3);
    P.x = x3;
    P.y = y3;
}

void TecPoint::Subtract(TecPoint& P, const TecPoint& Q) {
    TecPoint neg;
    neg.x = Q.x;
    TgfPoint::Add(neg.y, Q.x, Q.y);
    Add(P, neg);
}

void TecPoint::Multiply(TecPoint& P, const TvlPoint& k) {
    TvlPoint h;
    // Bits where h = 3k and k differ give +Q or −Q. With k = 3 and h = 9: i=1 subtracts Q, i=3
    // adds 4Q, giving 3Q.
    TvlPoint::ShortMultiply(h, k, 3);
    TecPoint Q = P;
    SetBase(P, false);
    const int bits = TvlPoint::NumBits(h);
    for (int i = 1; i < bits; ++i) {
        const int hb = TvlPoint::TakeBit(h, i), kb = TvlPoint::TakeBit(k, i);
        if (hb && !kb) Add(P, Q);
        if (!hb && kb) Subtract(P, Q);
        if (i != bits - 1) Double(Q);
    }
}

int TecPoint::YBit(const TecPoint& P) {
    if (P.x.L == 0) return 0;
    TgfPoint inv, t;
    invertOrThrow(inv, P.x);
    TgfPoint::Multiply(t, P.y, inv);
    return TgfPoint::YBit(t);
}

bool TecPoint::CalcY(TecPoint& P, int bit) {
    if (P.x.L == 0) {
        // At x = 0 the equation gives y² = b.
        TgfPoint::SquareRoot(P.y, kB);
        return true;
    }
    TgfPoint alpha, b, x2;
    TgfPoint::Square(x2, P.x);
    TgfPoint::Multiply(alpha, x2, P.x);
    TgfPoint::SetSmall(b, kB);
    TgfPoint::Add(alpha, alpha, b);
    // x³ + b = 0 gives y² + xy = 0, and the root y = 0 is taken.
    if (alpha.L == 0) {
        TgfPoint::Clear(P.y);
        return true;
    }
    // t^2 + t = x + b/x^2 for y = x*t; b/x^2 as 1/(x^2/b).
    TgfPoint beta;
    TgfPoint::SmallDiv(x2, kB);
    invertOrThrow(beta, x2);
    TgfPoint::Add(beta, P.x, beta);
    // t² + t = β has no solution when the trace of β is 1.
    if (TgfPoint::Trace(beta) == 1) return false;
    TgfPoint t;
    TgfPoint::QuadSolve(t, beta);
    // The two roots t and t + 1 differ in the low bit; the one matching the requested bit is kept.
    if (TgfPoint::YBit(t) != bit) TgfPoint::FlipLowBit(t);
    TgfPoint::Multiply(P.y, P.x, t);
    return true;
}

void TecPoint::Pack(const TecPoint& P, TvlPoint& v) {
    // x is shifted left with the y bit below it; (0, √b) packs as 1 and the cleared pair as 0.
    if (P.x.L != 0) {
        TgfPoint::Pack(P.x, v);
        TvlPoint::ShiftLeft(v, 1);
        if (YBit(P)) {
            if (v.L == 0) v.L = 1;
            v.d[0] |= 1;
        }
    } else if (P.y.L != 0) {
        TvlPoint::SetShort(v, 1);
    } else {
        TvlPoint::Clear(v);
    }
}

void TecPoint::Unpack(TecPoint& P, const TvlPoint& v) {
    const int bit = TvlPoint::TakeBit(v, 0);
    TvlPoint half = v;
    if (TvlPoint::NumBits(half) > 0) TvlPoint::ShiftRight(half, 1);
    if (!TgfPoint::Unpack(P.x, half)) {
        SetBase(P, false);
        return;
    }
    // Value 0 decodes to the cleared pair and value 1 to (0, √b); an x with no y clears y.
    if (P.x.L == 0 && bit == 0) {
        TgfPoint::Clear(P.y);
        return;
    }
    if (!CalcY(P, bit)) TgfPoint::Clear(P.y);
}

void TecPoint::GetX(const TecPoint& P, TvlPoint& v) { TgfPoint::Pack(P.x, v); }

// Checks y² + xy = x³ + b; anything IsInfinity accepts also counts as on the curve.
bool TecPoint::OnCurve(const TecPoint& P) {
    if (IsInfinity(P)) return true;
    TgfPoint l, r, t, b;
    TgfPoint::Square(l, P.y);
    TgfPoint::Multiply(t, P.x, P.y);
    TgfPoint::Add(l, l, t);
    TgfPoint::Square(t, P.x);
    TgfPoint::Multiply(r, t, P.x);
    TgfPoint::SetSmall(b, kB);
    TgfPoint::Add(r, r, b);
    return TgfPoint::Equal(l, r);
}
