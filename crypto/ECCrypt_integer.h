#pragma once
// Unsigned multi-precision integers for scalars and for numbers modulo the
// prime order of the base point: up to 19 digits of 16 bits.
#include <cstdint>
#include <stdexcept>

// Raised inside the arithmetic when a value would leave its capacity or a
// precondition fails; the signature component turns it into Valid = False.
class EECMathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TvlPoint {
public:
    static constexpr int kCapacity = 19;

    // Digits 1..L live in d[0..L-1], least significant first.
    int L = 0;
    uint32_t d[kCapacity] = {};

    TvlPoint() = default;
    TvlPoint(const TvlPoint&) = default;
    TvlPoint& operator=(const TvlPoint&) = default;
    // Scalars may be secret: never leave them behind in freed memory.
    ~TvlPoint();

    static void Clear(TvlPoint& a);
    static void Copy(TvlPoint& a, const TvlPoint& b) { a = b; }
    // a := s as one digit (L = 1, also for s = 0).
    static void SetShort(TvlPoint& a, uint32_t s);
    // Digit i (1-based); i = 0 gives L.
    static uint32_t Digit(const TvlPoint& a, int i);
    static constexpr int Capacity() { return kCapacity; }
    static bool Equal(const TvlPoint& a, const TvlPoint& b);
    static bool Greater(const TvlPoint& a, const TvlPoint& b);
    static void Add(TvlPoint& a, const TvlPoint& b);
    // Throws EECMathError when a < b.
    static void Subtract(TvlPoint& a, const TvlPoint& b);
    // s below 2^16.
    static void ShortMultiply(TvlPoint& a, const TvlPoint& b, uint32_t s);
    static void ShiftLeft(TvlPoint& a, int k);   // 1 <= k <= 16
    static void ShiftRight(TvlPoint& a, int k);  // 1 <= k <= 15
    static int TakeBit(const TvlPoint& a, int i);
    static int NumBits(const TvlPoint& a);
    static void Remainder(TvlPoint& a, const TvlPoint& m);
    static void MulMod(TvlPoint& r, const TvlPoint& a, const TvlPoint& b, const TvlPoint& m);
    static void SetPrimeOrder(TvlPoint& a, bool Set);
    // 17 random digits from the operating system's random source.
    static void Random(TvlPoint& a);
};
