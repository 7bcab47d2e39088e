#pragma once
// Locale-independent float texts of the text form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// vaExtended / vaDouble: 16 significant digits shown with exactly 18 decimals ("0.500000000000000000").
// Magnitudes with more than 16 integer digits, and tiny values whose significant digits would
// fall beyond the 18th decimal, use exponent notation ("1.234567890123457E+20").
// The digits are those of the exact value: an extended that a double cannot hold is shown as
// itself, and a value that came from a double gives the same text either way.
void AppendFixedFloat(std::string& out, double value);
void AppendFixedFloat(std::string& out, long double value);
// The text's number as the nearest long double (where that lies exactly halfway between two
// doubles and the text does not, the neighbour on the text's side: a double read from it is
// then the double nearest the text); nullopt when it is not a finite decimal number. The
// largest extended, shown with 16 digits, is a little beyond it and reads as the largest.
std::optional<long double> ParseExtendedText(std::string_view number);
// vaSingle / vaDate: the shortest decimal that reads back to the same value.
void AppendShortestFloat(std::string& out, double value);
void AppendShortestFloat(std::string& out, float value);
// vaCurrency: the scaled integer as a decimal with up to four fraction digits ("12.5").
void AppendCurrency(std::string& out, int64_t scaled);
