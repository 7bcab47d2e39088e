#include "streaming/Extended.h"
#include "streaming/FloatText.h"
#include "streaming/ObjectText.h"
#include "streaming/ValueWriter.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

TExtendedBytes Bytes(uint64_t mantissa, uint16_t signAndExponent) {
  TExtendedBytes b{};
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(mantissa >> (8 * i));
  b[8] = static_cast<uint8_t>(signAndExponent);
  b[9] = static_cast<uint8_t>(signAndExponent >> 8);
  return b;
}

struct TExtendedCase {
  double Value;
  uint64_t Mantissa;
  uint16_t SignAndExponent;
};

}  // namespace

TEST(Extended, EncodesDoublesBitForBit) {
  const TExtendedCase cases[] = {
      {1.0, 0x8000000000000000, 0x3FFF},
      {120.0, 0xF000000000000000, 0x4005},
      {0.5, 0x8000000000000000, 0x3FFE},
      {-2.0, 0x8000000000000000, 0xC000},
      {0.1, 0xCCCCCCCCCCCCD000, 0x3FFB},
      {0.0, 0, 0},
      {-0.0, 0, 0x8000},
      {std::numeric_limits<double>::denorm_min(), 0x8000000000000000, 0x3BCD},  // 2^-1074
      {std::numeric_limits<double>::max(), 0xFFFFFFFFFFFFF800, 0x43FE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DoubleToExtended(c.Value), Bytes(c.Mantissa, c.SignAndExponent)) << c.Value;
    EXPECT_EQ(std::bit_cast<uint64_t>(ExtendedToDouble(Bytes(c.Mantissa, c.SignAndExponent))),
              std::bit_cast<uint64_t>(c.Value))
        << c.Value;
  }
}

TEST(Extended, RoundTripsEveryKindOfDouble) {
  std::mt19937_64 random(12345);
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    if (i % 4 == 0) bits &= 0x800FFFFFFFFFFFFF;  // subnormals
    const double value = std::bit_cast<double>(bits);
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(std::bit_cast<uint64_t>(ExtendedToDouble(DoubleToExtended(value))), bits);
  }
}

TEST(Extended, RoundsTheLongMantissaToNearestEven) {
  struct TCase {
    uint64_t Mantissa;
    double Expected;
  };
  const TCase cases[] = {
      {0x8000000000000400, 1.0},                        // 1 + 2^-53: tie, stays even
      {0x8000000000000C00, 1.0 + std::ldexp(1.0, -51)},  // 1 + 3*2^-53: tie, rounds to even upwards
      {0x8000000000000401, 1.0 + std::ldexp(1.0, -52)},  // just above the tie
      {0x80000000000003FF, 1.0},                        // just below the tie
      {0xFFFFFFFFFFFFFFFF, 2.0},                        // carries into the exponent
  };
  for (const auto& c : cases) EXPECT_EQ(ExtendedToDouble(Bytes(c.Mantissa, 0x3FFF)), c.Expected) << std::hex << c.Mantissa;
}

TEST(Extended, OutOfRangeMagnitudesSaturateOrVanish) {
  EXPECT_EQ(ExtendedToDouble(Bytes(0x8000000000000000, 0x7FFE)), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ExtendedToDouble(Bytes(0x8000000000000000, 0xFFFE)), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(ExtendedToDouble(Bytes(0xFFFFFFFFFFFFFFFF, 0x43FE)), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ExtendedToDouble(Bytes(0x8000000000000000, 0x0001)), 0.0);
  EXPECT_EQ(ExtendedToDouble(Bytes(0x4000000000000000, 0x0000)), 0.0);  // extended denormal
  EXPECT_TRUE(std::isinf(ExtendedToDouble(Bytes(0x8000000000000000, 0x7FFF))));
  EXPECT_TRUE(std::isnan(ExtendedToDouble(Bytes(0xC000000000000000, 0x7FFF))));
  // Half the smallest subnormal is a tie and rounds to zero; a bit more rounds up to it.
  EXPECT_EQ(ExtendedToDouble(Bytes(0x8000000000000000, 0x3BCC)), 0.0);
  EXPECT_EQ(ExtendedToDouble(Bytes(0x8000000000000001, 0x3BCC)), std::numeric_limits<double>::denorm_min());
}

// On x86 the compiler's long double is the same 80-bit format: use it as an independent oracle.
TEST(Extended, AgreesWithTheHardwareConversion) {
  if constexpr (std::numeric_limits<long double>::digits != 64) {
    GTEST_SKIP() << "long double is not the 80-bit format here";
  } else {
    std::mt19937_64 random(777);
    for (int i = 0; i < 200000; ++i) {
      const uint64_t mantissa = random() | (uint64_t{1} << 63);
      // Exponents around the whole double range, including overflow and underflow.
      const uint16_t exponent = static_cast<uint16_t>(16383 - 1100 + random() % 2200);
      const uint16_t sign = (random() & 1) ? 0x8000 : 0;
      const TExtendedBytes bytes = Bytes(mantissa, static_cast<uint16_t>(sign | exponent));
      long double hardware = 0;
      std::memcpy(&hardware, bytes.data(), 10);
      const double expected = static_cast<double>(hardware);
      ASSERT_EQ(std::bit_cast<uint64_t>(ExtendedToDouble(bytes)), std::bit_cast<uint64_t>(expected))
          << std::hex << mantissa << " " << exponent;
    }
  }
}

// Extended values in the text form: 16 significant digits of the exact value, and texts read
// back to the nearest extended, without passing through a double.
struct TExtendedTextCase {
  uint64_t Mantissa;
  uint16_t SignAndExponent;
  const char* Text;
};

const TExtendedTextCase kExtendedTexts[] = {
    // Not a double (a double rounds it to 1E+16).
    {0x8E1BC9BF03FFFC00, 0x4034, "9999999999999999.000000000000000000"},
    {0x8E1BC9BF03FFFC00, 0xC034, "-9999999999999999.000000000000000000"},
    // The 17th digit decides: ties go to the even 16th digit, other values to the nearest.
    {0x8E1BC9BF03FFFE00, 0x4034, "1.000000000000000E+16"},  // 9999999999999999.5
    {0x8E1BC9BF03FFFA00, 0x4034, "9999999999999998.000000000000000000"},  // 9999999999999998.5
    {0x9E06521462CFD124, 0x3FFF, "1.234567890123457000"},  // just above ...4565; a double is below
    {0x9E06521462CFD0C7, 0x3FFF, "1.234567890123456000"},
    {0xFFFFFFFFFFFFFC66, 0x3FFE, "1.000000000000000000"},  // 0.99999999999999995
    // The ends of the exponent range, denormals and an unnormal encoding of 0.5.
    {0xFFFFFFFFFFFFFFFF, 0x7FFE, "1.189731495357232E+4932"},
    {0x8000000000000000, 0x0001, "3.362103143112094E-4932"},
    {0x0000000000000001, 0x0000, "3.645199531882475E-4951"},
    {0x4000000000000000, 0x3FFF, "0.500000000000000000"},
    {0x0000000000000000, 0x0000, "0.000000000000000000"},
};

QByteArray StreamWithExtended(const TExtendedBytes& bytes) {
  QByteArray out;
  TValueWriter w(out);
  w.WriteSignature();
  w.WriteObjectHeader(0, 0, "TThing", "");
  w.WriteShortString("P");
  w.WriteTag(vaExtended);
  for (uint8_t b : bytes) w.WriteByte(b);
  w.WriteEndOfList();
  w.WriteEndOfList();
  return out;
}

QByteArray TextWithValue(const char* value) {
  return QByteArray("object TThing\r\n  P = ") + value + "\r\nend\r\n";
}

TEST(ExtendedText, BinaryToTextShowsTheExactValue) {
  for (const auto& c : kExtendedTexts) {
    std::string text;
    AppendFixedFloat(text, ExtendedToLongDouble(Bytes(c.Mantissa, c.SignAndExponent)));
    EXPECT_EQ(text, c.Text) << std::hex << c.Mantissa << " " << c.SignAndExponent;
    EXPECT_EQ(ObjectBinaryToText(StreamWithExtended(Bytes(c.Mantissa, c.SignAndExponent))), TextWithValue(c.Text));
  }
}

TEST(ExtendedText, TextToBinaryParsesToTheNearestExtended) {
  const TExtendedTextCase cases[] = {
      {0x8E1BC9BF03FFFC00, 0x4034, "9999999999999999.000000000000000000"},
      {0x8E1BC9BF03FFFC00, 0xC034, "-9999999999999999.0"},
      {0xFFFFFFFFFFFFFC66, 0x3FFE, "0.99999999999999995"},
      {0xCCCCCCCCCCCCCCCD, 0x3FFB, "0.1"},
      {0xAF715175AD2E1E00, 0xC034, "-12345678901234567.5"},
      {0xFFFFFFFFFFFFD1A9, 0x7FFE, "1.189731495357231E+4932"},
      // The largest extended as the text form shows it (rounded up past it) reads as itself.
      {0xFFFFFFFFFFFFFFFF, 0x7FFE, "1.189731495357232E+4932"},
      {0xFFFFFFFFFFFFFFFF, 0xFFFE, "-1.189731495357232E+4932"},
      {0x0000000000000001, 0x0000, "3.645199531882475E-4951"},
      {0x0000000000000003, 0x0000, "1E-4950"},
      // The nearest extended lies halfway between two doubles: one step towards the text when
      // a double would otherwise read the neighbour on the other side.
      {0x83F05C6FC3B92401, 0x3FFF, "1.030772738049060000"},
      {0xA69AFB52FDE90400, 0x3FFC, "0.162700583401126600"},
  };
  for (const auto& c : cases) {
    const QByteArray binary = ObjectTextToBinary(TextWithValue(c.Text));
    EXPECT_EQ(binary, StreamWithExtended(Bytes(c.Mantissa, c.SignAndExponent))) << c.Text;
  }
  for (const char* tooLarge : {"1.189731495357233E+4932", "11.9E+4931", "1E+5000"})
    EXPECT_THROW(ObjectTextToBinary(TextWithValue(tooLarge)), Exception) << tooLarge;
}

TEST(ExtendedText, ValuesFromDoublesReadAndShowAsBefore) {
  std::mt19937_64 random(2026);
  for (int i = 0; i < 100000; ++i) {
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    std::string viaDouble, viaExtended;
    AppendFixedFloat(viaDouble, value);
    AppendFixedFloat(viaExtended, ExtendedToLongDouble(DoubleToExtended(value)));
    ASSERT_EQ(viaExtended, viaDouble) << value;
    // Reading the text to an extended and then to a double gives the double nearest the text,
    // as reading it straight to a double did.
    const auto parsed = ParseExtendedText(viaDouble);
    ASSERT_TRUE(parsed.has_value()) << viaDouble;
    double nearest = 0;
    std::from_chars(viaDouble.data(), viaDouble.data() + viaDouble.size(), nearest);
    ASSERT_EQ(std::bit_cast<uint64_t>(ExtendedToDouble(LongDoubleToExtended(*parsed))), std::bit_cast<uint64_t>(nearest))
        << viaDouble;
  }
}
