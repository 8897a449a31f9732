#pragma once
// Binary-field arithmetic under the signature keys: the subfield GF(2^15)
// through logarithm tables, and GF(2^255) as polynomials of degree below 17
// over it, reduced by x^17 + x^3 + 1. The constants are fixed: every stored
// key and signature depends on them.
#include <cstdint>

class TvlPoint;

// Builds the antilogarithm and logarithm tables of GF(2^15) (x^15 + x + 1).
// The contents never change, so they are built once and shared read-only.
void GfInitTables();
uint32_t GfExp(uint32_t i);  // i in 0..32767
uint32_t GfLog(uint32_t v);  // v in 0..32767; GfLog(0) = 32767

// An element of GF(2^255): coefficients c[0..L-1] of x^0..x^(L-1), each a
// GF(2^15) element. Normalised: c[L-1] != 0, zero has L = 0.
class TgfPoint {
public:
    static constexpr int kSlots = 36;
    static constexpr int kDegree = 17;

    int L = 0;
    uint16_t c[kSlots] = {};

    static void Clear(TgfPoint& r);
    static void Copy(TgfPoint& r, const TgfPoint& p) { r = p; }
    static bool Equal(const TgfPoint& p, const TgfPoint& q);
    static void SetSmall(TgfPoint& r, uint32_t c);
    static void Add(TgfPoint& r, const TgfPoint& p, const TgfPoint& q);
    static void Multiply(TgfPoint& r, const TgfPoint& p, const TgfPoint& q);
    static void Square(TgfPoint& r, const TgfPoint& p);
    static void Reduce(TgfPoint& r);
    static void SmallDiv(TgfPoint& r, uint32_t c);
    // False (r unchanged) for p = 0.
    static bool Invert(TgfPoint& r, const TgfPoint& p);
    static void SquareRoot(TgfPoint& r, uint32_t c);
    static int Trace(const TgfPoint& p);
    // False (r unchanged) when t^2 + t = p has no solution.
    static bool QuadSolve(TgfPoint& r, const TgfPoint& p);
    static int YBit(const TgfPoint& p);
    static void FlipLowBit(TgfPoint& r);
    static void Pack(const TgfPoint& p, TvlPoint& v);
    // False when v needs more than 17 groups of 15 bits (no element of the
    // field packs to it); r is then unchanged.
    static bool Unpack(TgfPoint& r, const TvlPoint& v);
    static void SetBaseCoordinate(TgfPoint& r, bool IsX);
};
