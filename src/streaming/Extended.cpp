/*
 * Converts between double and the stream's 10-byte extended float by integer bit manipulation:
 * bytes 0 to 7 hold the 64-bit mantissa with an explicit leading bit, little-endian, and bytes 8
 * to 9 hold the sign and a 15-bit exponent biased by 16383. Encoding a double is exact. Decoding
 * normalises the mantissa, then rounds to nearest-even through ShiftRightRounded, giving an
 * infinity on overflow and a subnormal or zero below the normal range. The long double conversions
 * depend on the static_assert that long double has a 64-bit mantissa and a 15-bit exponent.
 */
#include "streaming/Extended.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kDoubleBias = 1023;
constexpr int kExtendedBias = 16383;
constexpr uint64_t kDoubleFractionMask = (uint64_t{1} << 52) - 1;

uint64_t DoubleBits(double value) { return std::bit_cast<uint64_t>(value); }
double BitsToDouble(uint64_t bits) { return std::bit_cast<double>(bits); }

TExtendedBytes Pack(uint64_t mantissa, uint16_t signAndExponent) {
  TExtendedBytes out{};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(mantissa >> (8 * i));
  out[8] = static_cast<uint8_t>(signAndExponent);
  out[9] = static_cast<uint8_t>(signAndExponent >> 8);
  return out;
}

// Shifts right by `shift` bits rounding to nearest, ties to even. shift may exceed 63.
uint64_t ShiftRightRounded(uint64_t value, int shift) {
  if (shift <= 0) return value;
  if (shift > 64) return 0;
  const uint64_t kept = shift == 64 ? 0 : value >> shift;
  const uint64_t half = uint64_t{1} << (shift - 1);
  const uint64_t rest = shift == 64 ? value : value & ((uint64_t{1} << shift) - 1);
  // Example: 0b1011 shifted by 2 keeps 2, and the rest 3 exceeds the half (2), so the result is 3.
  // 0b1010 keeps 2 with the rest equal to the half, and 2 is even, so the result stays 2.
  if (rest > half || (rest == half && (kept & 1))) return kept + 1;
  return kept;
}

}  // namespace

TExtendedBytes DoubleToExtended(double value) {
  const uint64_t bits = DoubleBits(value);
  const uint16_t sign = (bits >> 63) ? 0x8000 : 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & kDoubleFractionMask;

  if (exponent == 0x7FF) {  // infinity or NaN: keep the payload's top bits
    return Pack((uint64_t{1} << 63) | (fraction << 11), static_cast<uint16_t>(sign | 0x7FFF));
  }
  if (exponent == 0) {
    if (fraction == 0) return Pack(0, sign);
    // Subnormal double: normalise so the explicit leading bit is set.
    const int leading = std::countl_zero(fraction);  // >= 12
    const uint64_t mantissa = fraction << leading;
    // Example: fraction 1, the smallest subnormal 2^-1074, has 63 leading zeros, so the mantissa
    // is 2^63 and unbiased is -1022 - 52 = -1074.
    const int unbiased = -kDoubleBias + 1 - (leading - 11);
    return Pack(mantissa, static_cast<uint16_t>(sign | (unbiased + kExtendedBias)));
  }
  // The double's hidden leading 1 becomes explicit at bit 63, with its 52 fraction bits at bits 62
  // to 11. Example: 1.0 gives mantissa 2^63 and exponent 16383.
  const uint64_t mantissa = (uint64_t{1} << 63) | (fraction << 11);
  const int unbiased = exponent - kDoubleBias;
  return Pack(mantissa, static_cast<uint16_t>(sign | (unbiased + kExtendedBias)));
}

double ExtendedToDouble(const TExtendedBytes& bytes) {
  uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | bytes[i];
  const uint16_t top = static_cast<uint16_t>(bytes[8] | (bytes[9] << 8));
  const bool negative = (top & 0x8000) != 0;
  const int exponent = top & 0x7FFF;
  const uint64_t signBit = negative ? uint64_t{1} << 63 : 0;

  if (exponent == 0x7FFF) {
    // Only bit 63 set means infinity; any other set bit gives a quiet NaN that keeps the sign but
    // not the payload.
    const bool isInfinity = (mantissa << 1) == 0;
    if (isInfinity) return BitsToDouble(signBit | (uint64_t{0x7FF} << 52));
    return BitsToDouble(signBit | (uint64_t{0x7FF} << 52) | (uint64_t{1} << 51));
  }
  if (mantissa == 0) return BitsToDouble(signBit);

  // value = mantissa * 2^(unbiased - 63); normalise unnormals and denormals first.
  int unbiased = (exponent == 0 ? 1 : exponent) - kExtendedBias;
  // Moving the top set bit to bit 63, and lowering the exponent to match, makes unnormal and
  // denormal encodings read as the value they denote.
  const int leading = std::countl_zero(mantissa);
  mantissa <<= leading;
  unbiased -= leading;

  if (unbiased > kDoubleBias) return BitsToDouble(signBit | (uint64_t{0x7FF} << 52));
  if (unbiased >= 1 - kDoubleBias) {
    // Example: mantissa 2^64-1 rounds to 2^53, which carries out of 53 bits, so it is halved and
    // the exponent rises by one.
    uint64_t significand = ShiftRightRounded(mantissa, 11);  // 53 bits, may carry to 2^53
    if (significand >> 53) {
      significand >>= 1;
      ++unbiased;
      if (unbiased > kDoubleBias) return BitsToDouble(signBit | (uint64_t{0x7FF} << 52));
    }
    const uint64_t biased = static_cast<uint64_t>(unbiased + kDoubleBias);
    return BitsToDouble(signBit | (biased << 52) | (significand & kDoubleFractionMask));
  }
  // Subnormal result: the fraction's unit is 2^-1074; a carry into bit 52 makes it the
  // smallest normal number, which the bit layout already expresses.
  const int shift = 11 + (1 - kDoubleBias - unbiased);
  const uint64_t fraction = ShiftRightRounded(mantissa, shift);
  return BitsToDouble(signBit | fraction);
}

static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "the stream's extended floats are converted through an 80-bit long double");

// The 64-bit mantissa is converted to long double exactly, then ldexp scales it; exponent 0 counts
// as 1, as in ExtendedToDouble.
long double ExtendedToLongDouble(const TExtendedBytes& bytes) {
  uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | bytes[i];
  const uint16_t top = static_cast<uint16_t>(bytes[8] | (bytes[9] << 8));
  const bool negative = (top & 0x8000) != 0;
  const int exponent = top & 0x7FFF;
  long double magnitude = 0;
  if (exponent == 0x7FFF)
    magnitude = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity() : std::numeric_limits<long double>::quiet_NaN();
  else if (mantissa != 0)  // mantissa * 2^(exponent - bias - 63), exact
    magnitude = std::ldexp(static_cast<long double>(mantissa), (exponent == 0 ? 1 : exponent) - kExtendedBias - 63);
  return negative ? -magnitude : magnitude;
}

TExtendedBytes LongDoubleToExtended(long double value) {
  // Copies the first 10 bytes of the long double's storage, which match the stream layout only
  // where long double is the 80-bit format in little-endian order.
  TExtendedBytes out{};
  std::memcpy(out.data(), &value, out.size());
  return out;
}
