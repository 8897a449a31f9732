#pragma once
// Fast scalar multiplication for points on the curve: k·G and s·G + r·Q in
// projective coordinates (no field inversion per step), with windowed
// non-adjacent forms of the scalars, a table of odd multiples of G built
// once, and one shared doubling chain for both scalars.
//
// On the curve the group law makes every way of computing a multiple give
// the same point, so the results equal TecPoint::Multiply and TecPoint::Add
// exactly. Callers use these only for points on the curve; a point off it
// (a damaged public key) goes the step-by-step way, which decides the
// outcome for such points.
#include "crypto/ECCrypt_curve.h"

namespace ec_scalar {
// Both raise EECMathError where TecPoint::Multiply does (a scalar whose
// triple leaves the integers' capacity).
// P := k·G.
void MultiplyBase(TecPoint& P, const TvlPoint& k);
// P := s·G + r·Q; Q must lie on the curve (the point at infinity counts).
void MultiplyBaseAdd(TecPoint& P, const TvlPoint& s, const TvlPoint& r, const TecPoint& Q);
}  // namespace ec_scalar
