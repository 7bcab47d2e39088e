#include "streaming/FloatText.h"

#include <locale.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

constexpr int kSignificantDigits = 16;
constexpr int kDecimals = 18;

void AppendExponentForm(std::string& out, bool negative, const char* digits, int exponent) {
  if (negative) out += '-';
  out += digits[0];
  out += '.';
  out.append(digits + 1, kSignificantDigits - 1);
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  char buffer[8];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::abs(exponent));
  out.append(buffer, result.ptr);
}

template <class T>
void AppendFixedFloatOf(std::string& out, T value) {
  char buffer[80];
  // d.ddddddddddddddde+XX: 16 significant digits, correctly rounded.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, kSignificantDigits - 1);
  const char* p = buffer;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[kSignificantDigits];
  digits[0] = *p++;
  if (*p == '.') ++p;
  std::memcpy(digits + 1, p, kSignificantDigits - 1);
  p += kSignificantDigits - 1;
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+'), result.ptr, exponent);

  bool isZero = true;
  for (char d : digits) isZero = isZero && d == '0';
  if (isZero) exponent = 0;

  // Digit k weighs 10^(exponent - k). Check what the fixed form can show.
  if (exponent + 1 > kSignificantDigits) {
    AppendExponentForm(out, negative, digits, exponent);
    return;
  }
  for (int k = 0; k < kSignificantDigits; ++k) {
    if (exponent - k < -kDecimals && digits[k] != '0') {
      AppendExponentForm(out, negative, digits, exponent);
      return;
    }
  }
  if (negative) out += '-';
  if (exponent < 0) {
    out += '0';
  } else {
    out.append(digits, static_cast<size_t>(exponent + 1));
  }
  out += '.';
  for (int position = -1; position >= -kDecimals; --position) {
    const int k = exponent - position;
    out += (k >= 0 && k < kSignificantDigits) ? digits[k] : '0';
  }
}

}  // namespace

void AppendFixedFloat(std::string& out, double value) { AppendFixedFloatOf(out, value); }
void AppendFixedFloat(std::string& out, long double value) { AppendFixedFloatOf(out, value); }

namespace {

// The decimal digits of a number text without leading zeros, and the power of ten of the
// first of them; nullopt for a text that is not a plain decimal number.
struct TDecimal {
  std::string Digits;
  long Exponent = 0;
};

std::optional<TDecimal> DecimalOf(std::string_view text) {
  TDecimal result;
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  long integerDigits = 0;
  bool dot = false;
  for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || (!dot && text[i] == '.')); ++i) {
    if (text[i] == '.') {
      dot = true;
      continue;
    }
    if (result.Digits.empty() && text[i] == '0') {
      if (dot) --integerDigits;
      continue;
    }
    result.Digits += text[i];
    if (!dot) ++integerDigits;
  }
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    const char* start = text.data() + i + 1 + (i + 1 < text.size() && text[i + 1] == '+');
    const auto r = std::from_chars(start, text.data() + text.size(), exponent);
    if (r.ec != std::errc()) return std::nullopt;
    i = text.size();
  }
  if (i != text.size()) return std::nullopt;
  while (!result.Digits.empty() && result.Digits.back() == '0') result.Digits.pop_back();
  result.Exponent = integerDigits - 1 + exponent;
  return result;
}

// Whether a number too large for an extended is one the text form gives for the largest
// extended (16 digits rounded up past it).
bool ShowsLargestExtended(std::string_view number) {
  static const std::optional<TDecimal> largest = [] {
    std::string text;
    AppendFixedFloat(text, std::numeric_limits<long double>::max());
    return DecimalOf(text);
  }();
  const std::optional<TDecimal> value = DecimalOf(number);
  if (!value || !largest || value->Digits.empty()) return false;
  if (value->Exponent != largest->Exponent) return value->Exponent < largest->Exponent;
  return value->Digits <= largest->Digits;
}

}  // namespace

namespace {

// strtold/strtod in the C locale: unlike from_chars they also give values in the subnormal
// range (with ERANGE), which the caller tells from underflow to zero and overflow.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return locale;
}

bool IsDecimalNumberText(std::string_view number) {
  if (number.empty() || number.front() == '+') return false;
  bool digit = false;
  for (char c : number) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') return false;
  }
  return digit;
}

template <class T>
std::optional<T> ParseInCLocale(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  T value;
  if constexpr (std::is_same_v<T, long double>) value = strtold_l(text.c_str(), &end, CLocale());
  else value = strtod_l(text.c_str(), &end, CLocale());
  if (end != text.c_str() + text.size()) return std::nullopt;
  if (errno == ERANGE && value == 0) return std::nullopt;  // below the smallest subnormal
  return value;
}

}  // namespace

std::optional<long double> ParseExtendedText(std::string_view number) {
  if (!IsDecimalNumberText(number)) return std::nullopt;
  const std::string text(number);
  std::optional<long double> value = ParseInCLocale<long double>(text);
  if (!value) return std::nullopt;
  if (!std::isfinite(*value)) {
    if (!std::isinf(*value) || !ShowsLargestExtended(number)) return std::nullopt;
    const long double largest = std::numeric_limits<long double>::max();
    return number.front() == '-' ? -largest : largest;
  }
  // The nearest extended may fall exactly halfway between two doubles where the text does
  // not; a double property would then read the other neighbour. One step towards the text
  // keeps the double nearest the text.
  const std::optional<double> nearestDouble = ParseInCLocale<double>(text);
  if (nearestDouble && std::isfinite(*nearestDouble) && static_cast<double>(*value) != *nearestDouble)
    *value = std::nextafter(*value, static_cast<long double>(*nearestDouble));
  return value;
}

void AppendShortestFloat(std::string& out, double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendShortestFloat(std::string& out, float value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendCurrency(std::string& out, int64_t scaled) {
  uint64_t magnitude = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  if (scaled < 0) out += '-';
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude / 10000);
  out.append(buffer, result.ptr);
  uint64_t fraction = magnitude % 10000;
  if (fraction == 0) return;
  char digits[4];
  for (int i = 3; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  int length = 4;
  while (digits[length - 1] == '0') --length;
  out += '.';
  out.append(digits, static_cast<size_t>(length));
}
