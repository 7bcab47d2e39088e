/*
 * Appends the binary object stream to a caller-owned QByteArray, choosing each value's tag and
 * encoding. Every multi-byte number goes out little-endian through WriteLittleEndian and then
 * WriteRaw. Counts, short strings and names are range-checked, and a length that does not fit its
 * field raises the write error. Text takes whichever tag ChooseTextEncoding picks. Identifiers
 * that spell a keyword are written as that keyword's own tag and nothing else.
 */
#include "streaming/ValueWriter.h"

#include "streaming/Extended.h"
#include "streaming/StreamErrors.h"
#include "streaming/TextRule.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Compares byte by byte and folds only ASCII 'A'..'Z' to lowercase, since adding 32 turns 'N' into
// 'n'. All other bytes, UTF-8 sequences included, must match exactly, so "NIL" and "nIl" both
// equal "nil".
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Switching on the length first means most identifiers reach no comparison at all. "Null" (4) is
// tried against true and then null; "Foo" (3) fails nil and falls through to vaIdent.
TValueType IdentKeywordTag(std::string_view ident) {
  switch (ident.size()) {
    case 3:
      if (EqualsIgnoringAsciiCase(ident, "nil")) return vaNil;
      break;
    case 4:
      if (EqualsIgnoringAsciiCase(ident, "true")) return vaTrue;
      if (EqualsIgnoringAsciiCase(ident, "null")) return vaNull;
      break;
    case 5:
      if (EqualsIgnoringAsciiCase(ident, "false")) return vaFalse;
      break;
    default: break;
  }
  return vaIdent;
}

// Writes exactly the four bytes that ReadSignature expects to find at the start.
void TValueWriter::WriteSignature() { WriteRaw(kObjectStreamSignature, 4); }

// Emits the low `bytes` bytes, least significant first: value 0x0102 with bytes 2 gives 02 01. The
// buffer holds eight bytes, so bytes must stay within 0..8.
void TValueWriter::WriteLittleEndian(uint64_t value, int bytes) {
  char buffer[8] = {};
  for (int i = 0; i < bytes; ++i) buffer[i] = static_cast<char>(value >> (8 * i));
  WriteRaw(buffer, static_cast<size_t>(bytes));
}

// Grows the buffer and copies: QByteArray::append of a pointer and length goes through
// its general insert path, which showed in every stream written.
void TValueWriter::WriteRaw(const void* data, size_t size) {
  // An empty write returns before the resize, so a size of 0 never reaches memcpy, whatever the
  // pointer.
  if (size == 0) return;
  // Grows by size first and then copies into the new tail, which starts at the old size.
  const qsizetype at = FOut.size();
  FOut.resize(at + static_cast<qsizetype>(size));
  std::memcpy(FOut.data() + at, data, size);
}

void TValueWriter::WriteCount(size_t count) {
  // Counts are stored as signed 32-bit values, so anything above 2147483647 raises the write error
  // rather than wrapping to a negative count.
  if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max())) ThrowWriteError();
  WriteInt32Raw(static_cast<int32_t>(count));
}

void TValueWriter::WriteObjectHeader(uint8_t flags, int32_t childPos, std::string_view className,
                                     std::string_view objectName) {
  // Both name lengths are checked before the prefix byte, so a refused header appends nothing.
  if (className.size() > static_cast<size_t>(kMaxClassNameBytes)) ThrowWriteError();
  if (objectName.size() > static_cast<size_t>(kMaxShortStringBytes)) ThrowWriteError();
  // Unknown flag bits are dropped. If none remain, neither a prefix byte nor a child position is
  // written, even when childPos is nonzero.
  flags &= kKnownObjectFlags;
  if (flags != 0) {
    WriteByte(static_cast<uint8_t>(kPrefixMarker | flags));
    // The child position goes out as a tagged integer, so it takes WriteInteger's smallest form.
    if (flags & ofChildPos) WriteInteger(childPos);
  }
  WriteShortString(className);
  WriteShortString(objectName);
}

void TValueWriter::WriteShortString(std::string_view utf8) {
  if (utf8.size() > static_cast<size_t>(kMaxShortStringBytes)) ThrowWriteError();
  // One length byte, then the raw bytes with no terminator; the 255 limit above is what keeps the
  // size within that byte.
  WriteByte(static_cast<uint8_t>(utf8.size()));
  WriteRaw(utf8.data(), utf8.size());
}

// Picks the narrowest signed width that holds the value. 100 becomes vaInt8 plus one byte, 200
// needs vaInt16 plus two, 40000 needs vaInt32, and 3000000000 takes vaInt64 with eight bytes.
void TValueWriter::WriteInteger(int64_t value) {
  if (value >= -128 && value <= 127) {
    WriteByte(vaInt8);
    // Casting through int8_t keeps negatives right: -1 becomes the single byte 0xFF.
    WriteByte(static_cast<uint8_t>(static_cast<int8_t>(value)));
  } else if (value >= -32768 && value <= 32767) {
    WriteByte(vaInt16);
    WriteInt16Raw(static_cast<int16_t>(value));
  } else if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
    WriteByte(vaInt32);
    WriteInt32Raw(static_cast<int32_t>(value));
  } else {
    WriteByte(vaInt64);
    WriteInt64Raw(value);
  }
}

void TValueWriter::WriteExtended(double value) {
  // The finiteness check runs before the tag, so a refused value appends nothing; the payload is
  // DoubleToExtended's bytes.
  if (!std::isfinite(value)) ThrowWriteError();
  const TExtendedBytes bytes = DoubleToExtended(value);
  WriteByte(vaExtended);
  WriteRaw(bytes.data(), bytes.size());
}

void TValueWriter::WriteExtendedExact(long double value) {
  if (!std::isfinite(value)) ThrowWriteError();
  const TExtendedBytes bytes = LongDoubleToExtended(value);
  WriteByte(vaExtended);
  WriteRaw(bytes.data(), bytes.size());
}

// Writes the double's bit pattern unchanged, reinterpreted as int64 so that WriteInt64Raw lays it
// out little-endian.
void TValueWriter::WriteDouble(double value) {
  if (!std::isfinite(value)) ThrowWriteError();
  WriteByte(vaDouble);
  WriteInt64Raw(std::bit_cast<int64_t>(value));
}

void TValueWriter::WriteSingle(float value) {
  if (!std::isfinite(value)) ThrowWriteError();
  WriteByte(vaSingle);
  WriteInt32Raw(std::bit_cast<int32_t>(value));
}

void TValueWriter::WriteCurrency(int64_t scaled) {
  // No range check: any int64 is accepted as a scaled amount.
  WriteByte(vaCurrency);
  WriteInt64Raw(scaled);
}

void TValueWriter::WriteDate(double days) {
  // Same eight-byte layout as WriteDouble, under the vaDate tag.
  if (!std::isfinite(days)) ThrowWriteError();
  WriteByte(vaDate);
  WriteInt64Raw(std::bit_cast<int64_t>(days));
}

void TValueWriter::WriteText(const QString& text) { WriteText(ToView(text)); }

void TValueWriter::WriteText(std::u16string_view units) {
  // Utf8Length from the chosen encoding is the length written for the vaString, vaLString and
  // vaUTF8String forms.
  const TTextEncodingChoice choice = ChooseTextEncoding(units);
  switch (choice.Tag) {
    case vaString:
      WriteByte(vaString);
      WriteByte(static_cast<uint8_t>(choice.Utf8Length));
      // Each UTF-16 unit is written as its low byte, one byte per unit.
      for (char16_t c : units) WriteByte(static_cast<uint8_t>(c));
      return;
    case vaLString:
      WriteByte(vaLString);
      WriteCount(choice.Utf8Length);
      for (char16_t c : units) WriteByte(static_cast<uint8_t>(c));
      return;
    case vaUTF8String:
      WriteByte(vaUTF8String);
      WriteCount(choice.Utf8Length);
      AppendUtf8(FOut, units);
      return;
    default:
      // Any other choice is UTF-16: the count is in code units, not bytes, and each unit takes two
      // little-endian bytes.
      WriteByte(vaWString);
      WriteCount(units.size());
      for (char16_t c : units) WriteInt16Raw(static_cast<int16_t>(c));
      return;
  }
}

void TValueWriter::WriteAsciiText(std::string_view ascii) {
  if (ascii.empty()) {  // the text rule gives the empty text the wide form
    WriteByte(vaWString);
    WriteInt32Raw(0);
  } else if (ascii.size() <= 255) {
    WriteByte(vaString);
    WriteByte(static_cast<uint8_t>(ascii.size()));
    WriteRaw(ascii.data(), ascii.size());
  } else {
    WriteByte(vaLString);
    WriteCount(ascii.size());
    WriteRaw(ascii.data(), ascii.size());
  }
}

void TValueWriter::WriteIdent(std::string_view utf8) {
  const TValueType keyword = IdentKeywordTag(utf8);
  // A keyword spelling is written as the bare tag with no name, so "TRUE" becomes vaTrue alone.
  if (keyword != vaIdent) {
    WriteByte(keyword);
    return;
  }
  if (utf8.size() > static_cast<size_t>(kMaxShortStringBytes)) ThrowWriteError();
  WriteByte(vaIdent);
  WriteShortString(utf8);
}

void TValueWriter::WriteBinary(const char* data, size_t size) {
  // The payload is the count followed by the raw bytes, with no further framing.
  WriteByte(vaBinary);
  WriteCount(size);
  WriteRaw(data, size);
}

void TValueWriter::WriteSetElement(std::string_view utf8) {
  if (utf8.empty()) ThrowWriteError();  // an empty name would end the set
  WriteShortString(utf8);
}
