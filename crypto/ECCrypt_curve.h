#pragma once
// Points of the curve y^2 + xy = x^3 + b over GF(2^255), b = 161, with the
// fixed base point G of prime order n. The point at infinity is (0, 0).
#include "crypto/ECCrypt_field.h"
#include "crypto/ECCrypt_integer.h"

class TecPoint {
public:
    TgfPoint x, y;

    TecPoint() = default;
    TecPoint(const TecPoint&) = default;
    TecPoint& operator=(const TecPoint&) = default;
    ~TecPoint();

    static bool IsInfinity(const TecPoint& P) { return P.x.L == 0 && P.y.L == 0; }
    static void SetBase(TecPoint& P, bool Set);
    static void Add(TecPoint& P, const TecPoint& Q);
    static void Double(TecPoint& P);
    static void Subtract(TecPoint& P, const TecPoint& Q);
    static void Multiply(TecPoint& P, const TvlPoint& k);
    static int YBit(const TecPoint& P);
    // False (y unchanged) when no point has this x.
    static bool CalcY(TecPoint& P, int bit);
    static void Pack(const TecPoint& P, TvlPoint& v);
    // A value that names no point gives y = 0 (a point off the curve, with
    // which verification fails); a value too large for the field gives the
    // point at infinity.
    static void Unpack(TecPoint& P, const TvlPoint& v);
    static void GetX(const TecPoint& P, TvlPoint& v);
    // True when P satisfies the curve equation (the point at infinity too).
    static bool OnCurve(const TecPoint& P);
};
