// Binary form -> text form.
#include "streaming/ObjectText.h"

#include "streaming/FloatText.h"
#include "streaming/StreamErrors.h"
#include "streaming/TextRule.h"
#include "streaming/ValueReader.h"

#include <QIODevice>
#include <algorithm>
#include <charconv>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// AppendText puts at most this many units of a text on one line; a longer text starts on its own
// line and goes on across lines joined with " +".
constexpr size_t kCharsPerTextLine = 64;
// Each line of a binary block holds this many bytes, so 64 hex digits; a block shorter than this
// stays on the property's own line.
constexpr size_t kBytesPerBinaryLine = 32;
// Joined puts these three bytes at the start of the whole text when any piece set FNeedsBom.
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// Letters, underscore and every byte at or above 0x80, so a UTF-8 name passes byte by byte; digits
// are accepted only after the first byte.
bool IsIdentStartByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Whether the text parser reads name back as one identifier: names in a binary stream are
// plain bytes, and a name the text form cannot express must not be written as if it could.
bool IsTextIdentifier(std::string_view name, bool allowDots) {
  // An empty name is never a valid identifier, and a name may not start with a digit or a dot.
  if (name.empty() || !IsIdentStartByte(name[0])) return false;
  for (size_t i = 1; i < name.size(); ++i) {
    const char c = name[i];
    if (IsIdentStartByte(c) || (c >= '0' && c <= '9')) continue;
    // A dot passes only when an identifier start follows it: "Font.Size" is accepted, while
    // "Font.", "Font..Size" and "Font.1" are not.
    if (allowDots && c == '.' && i + 1 < name.size() && IsIdentStartByte(name[i + 1])) continue;
    return false;
  }
  return true;
}

// Units 32 to 127, except the quote, go inside quoted runs; the quote, control units and every
// non-ASCII unit become #codes. A char at or above 0x80 fails the test whether char is signed or
// not.
template <class Unit>
bool IsPrintableUnit(Unit unit) {
  const auto c = static_cast<uint32_t>(unit);
  return c >= 32 && c != '\'' && c <= 127;
}

// Converts one stretch of a binary stream in a single pass, appending to FOut; ObjectBinaryToText
// uses one instance for the whole stream, or one for the head and one for each later piece.
class TBinaryToTextConverter {
public:
  // Room for twice the binary size is reserved up front, so most streams append without FOut
  // growing again.
  TBinaryToTextConverter(const char* data, size_t size) : FReader(data, size) { FOut.reserve(size * 2 + 64); }
  explicit TBinaryToTextConverter(const QByteArray& binary)
      : TBinaryToTextConverter(binary.constData(), static_cast<size_t>(binary.size())) {}

  // With stopAt left at 0, the head is the whole stream, root's end included.
  QByteArray Convert() {
    ConvertHead();
    return Joined({this});
  }

  // The signature and the root with its children up to stopAt, the offset where one of
  // them starts; the root's end is left to the pieces that follow.
  void ConvertHead(size_t stopAt = 0) {
    // Zero means no stop: every child of the root is converted.
    FStopAt = stopAt;
    FReader.ReadSignature();
    ConvertObject(0);
    // A stop offset that no child of the root started exactly at means the pieces would not join
    // into one text.
    if (FStopAt && !FStopped) ThrowInvalidFormat();
  }

  // Children of the root that fill the data; the last piece also holds the root's end.
  void ConvertChildren(bool last) {
    // A piece starts inside the root, so the root's nesting level is opened here, as ConvertObject
    // opens it for the head.
    TValueReader::TNestingGuard root(FReader);
    while (FReader.Remaining() > 0) {
      // Only the last piece looks for the root's end; in every other piece each remaining byte
      // must belong to a child of the root.
      if (last && FReader.EndOfList()) {
        FReader.ReadEndOfList();
        FOut += "end";
        NewLine();
        // Bytes after the root's end are not part of a valid stream.
        if (FReader.Remaining() > 0) ThrowInvalidFormat();
        return;
      }
      ConvertObject(1);
    }
    if (last) ThrowReadError();  // the root's end is missing
  }

  // The texts of the pieces in order, with the byte order mark when any of them needs it.
  static QByteArray Joined(const std::vector<const TBinaryToTextConverter*>& pieces) {
    // Starts at 3 so the reserve also covers a byte order mark.
    size_t size = 3;
    bool bom = false;
    for (const TBinaryToTextConverter* piece : pieces) {
      size += piece->FOut.size();
      // One non-ASCII name in any piece puts the mark at the start of the joined text.
      bom = bom || piece->FNeedsBom;
    }
    QByteArray result;
    result.reserve(static_cast<qsizetype>(size));
    if (bom) result.append(kUtf8Bom, 3);
    for (const TBinaryToTextConverter* piece : pieces) result.append(piece->FOut.data(), static_cast<qsizetype>(piece->FOut.size()));
    return result;
  }

private:
  // Two spaces for each level of nesting.
  void Indent(int level) { FOut.append(static_cast<size_t>(level) * 2, ' '); }
  // Lines end with CR LF.
  void NewLine() { FOut.append("\r\n", 2); }
  void AppendName(std::string_view name, bool allowDots = false) {
    // A name the text form cannot express stops the conversion, rather than writing text that
    // would read back differently.
    if (!IsTextIdentifier(name, allowDots)) ThrowInvalidFormat();
    // Once set, the flag stays set for the rest of this piece.
    if (!FNeedsBom && !IsAscii(name)) FNeedsBom = true;
    FOut.append(name);
  }
  void AppendInteger(int64_t value) {
    // 24 chars hold any int64 with its sign, so to_chars always has room here.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    FOut.append(buffer, result.ptr);
  }

  // Writes the header line, the property lines one level deeper, each child by recursion, then
  // "end" at this object's own level.
  void ConvertObject(int level) {
    TValueReader::TNestingGuard guard(FReader);
    const TObjectHeader header = FReader.ReadObjectHeader();
    // Kept for the error message ConvertPropertyLine builds when a value tag is unknown.
    FObjectName = header.ObjectName;
    Indent(level);
    // When both flags are set, "inherited" wins over "inline".
    if (header.Flags & ofInherited) FOut += "inherited ";
    else if (header.Flags & ofInline) FOut += "inline ";
    else FOut += "object ";
    // An unnamed object shows only its class, as "object TShape"; a named one shows "object Box1:
    // TShape".
    if (!header.ObjectName.empty()) {
      AppendName(header.ObjectName, false);
      FOut += ": ";
    }
    AppendName(header.ClassName);
    // The child position follows in brackets, as "object Box1: TShape [3]".
    if (header.Flags & ofChildPos) {
      FOut += " [";
      AppendInteger(header.ChildPos);
      FOut += ']';
    }
    NewLine();
    while (!FReader.EndOfList()) ConvertPropertyLine(level + 1);
    FReader.ReadEndOfList();
    while (!FReader.EndOfList()) {
      // Only the root's children are checked against the stop. Reaching or passing the stop offset
      // before the next child means the head's share is done, and the position must equal the
      // offset exactly.
      if (level == 0 && FStopAt && FReader.Position() >= FStopAt) {
        if (FReader.Position() != FStopAt) ThrowInvalidFormat();
        FStopped = true;
        // Returning here leaves the root's end-of-list and its "end" line to the last piece.
        return;
      }
      ConvertObject(level + 1);
    }
    FReader.ReadEndOfList();
    Indent(level);
    FOut += "end";
    NewLine();
  }

  void ConvertPropertyLine(int level) {
    // Kept, with the object name, for the error message below.
    FPropertyName = FReader.ReadShortString();
    Indent(level);
    // Property names may hold dots, as in "Font.Size".
    AppendName(FPropertyName, true);
    FOut += " = ";
    // An unknown value tag becomes a read error naming the object, the property and the tag.
    try {
      ConvertValue(level);
    } catch (const EInvalidValueTag& e) {
      throw EReadError(PropertyErrorMessage(QString::fromUtf8(FObjectName.data(), static_cast<qsizetype>(FObjectName.size())),
                                            QString::fromUtf8(FPropertyName.data(), static_cast<qsizetype>(FPropertyName.size())),
                                            QString::number(e.Tag())));
    }
    NewLine();
  }

  void ConvertValue(int level) {
    const TValueType tag = FReader.ReadTag();
    switch (tag) {
      case vaList: ConvertList(level); return;
      case vaInt8:
      case vaInt16:
      case vaInt32:
      // Every integer width prints as a plain decimal.
      case vaInt64: AppendInteger(FReader.ReadIntegerPayload(tag)); return;
      case vaExtended: AppendFixedFloat(FOut, FReader.ReadExtendedPayload()); return;
      case vaDouble: AppendFixedFloat(FOut, FReader.ReadFloatPayload(tag)); return;
      case vaSingle:
        // A suffix marks the type a float came from so reading back restores it: 's' single, 'c'
        // currency, 'd' date; extended and double carry none.
        AppendShortestFloat(FOut, static_cast<float>(FReader.ReadFloatPayload(tag)));
        FOut += 's';
        return;
      case vaCurrency:
        // The currency value is taken as its raw 64-bit integer and formatted by AppendCurrency.
        AppendCurrency(FOut, FReader.ReadInt64Raw());
        FOut += 'c';
        return;
      case vaDate:
        AppendShortestFloat(FOut, FReader.ReadFloatPayload(tag));
        FOut += 'd';
        return;
      case vaString: AppendText(FReader.ReadShortString(), level); return;
      // A long string is a count followed by that many bytes.
      case vaLString: AppendText(FReader.ReadBytes(FReader.ReadCount()), level); return;
      case vaUTF8String: ConvertUtf8Text(level); return;
      case vaWString: ConvertWideText(level); return;
      // Identifier values may hold dots, as references to components of another owner do.
      case vaIdent: AppendName(FReader.ReadShortString(), true); return;
      case vaFalse: FOut += "False"; return;
      case vaTrue: FOut += "True"; return;
      case vaNil: FOut += "nil"; return;
      case vaNull: FOut += "Null"; return;
      case vaBinary: ConvertBinary(FReader.ReadBinaryPayload(), level); return;
      // A set stays on the property's line, so it needs no level.
      case vaSet: ConvertSet(); return;
      case vaCollection: ConvertCollection(level); return;
    }
  }

  void ConvertList(int level) {
    TValueReader::TNestingGuard guard(FReader);
    FOut += '(';
    while (!FReader.EndOfList()) {
      // Each element goes on its own line one level deeper, and the closing parenthesis follows
      // the last element: "(", "  1", "  2)".
      NewLine();
      Indent(level + 1);
      ConvertValue(level + 1);
    }
    FReader.ReadEndOfList();
    FOut += ')';
  }

  void ConvertSet() {
    FOut += '[';
    bool first = true;
    for (;;) {
      // The set ends at an empty element name.
      const std::string_view element = FReader.ReadShortString();
      if (element.empty()) break;
      if (!first) FOut += ", ";
      AppendName(element);
      first = false;
    }
    FOut += ']';
  }

  void ConvertCollection(int level) {
    TValueReader::TNestingGuard guard(FReader);
    FOut += '<';
    while (!FReader.EndOfList()) {
      NewLine();
      Indent(level + 1);
      FOut += "item";
      // An optional order index prints as "item [2]".
      if (IsIntegerTag(FReader.PeekTag())) {
        FOut += " [";
        AppendInteger(FReader.ReadInteger());
        FOut += ']';
      }
      // Each item's properties must open with a list tag.
      if (FReader.ReadByte() != vaList) ThrowInvalidValue();
      NewLine();
      while (!FReader.EndOfList()) ConvertPropertyLine(level + 2);
      FReader.ReadEndOfList();
      Indent(level + 1);
      // No line break after "end": the next item starts with one, and the last item's "end" is
      // followed by the closing '>'.
      FOut += "end";
    }
    FReader.ReadEndOfList();
    FOut += '>';
  }

  void ConvertBinary(std::string_view bytes, int level) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    FOut += '{';
    // A block of 10 bytes prints inline as 20 hex digits; one of 40 bytes puts 32 bytes on one
    // indented line and 8 on the next.
    const bool ownLines = bytes.size() >= kBytesPerBinaryLine;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (ownLines && i % kBytesPerBinaryLine == 0) {
        NewLine();
        Indent(level + 1);
      }
      const auto b = static_cast<uint8_t>(bytes[i]);
      // High nibble first, then the low one.
      FOut += kHex[b >> 4];
      FOut += kHex[b & 15];
    }
    FOut += '}';
  }

  void ConvertUtf8Text(int level) {
    const std::string_view bytes = FReader.ReadBytes(FReader.ReadCount());
    // ASCII bytes are already their own text, so no decoding is needed.
    if (IsAscii(bytes)) {
      AppendText(bytes, level);
      return;
    }
    // Decoded the way the component reader decodes it, so both see the same text.
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    AppendText(ToView(text), level);
  }

  void ConvertWideText(int level) {
    const uint32_t count = FReader.ReadCount();
    // A wide string holds count units of two bytes each.
    const std::string_view raw = FReader.ReadBytes(uint64_t{count} * 2);
    // FWide is reused from one wide string to the next, so its buffer is not allocated again.
    FWide.resize(count);
    for (size_t i = 0; i < count; ++i)
      FWide[i] = static_cast<char16_t>(static_cast<uint8_t>(raw[2 * i]) | (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
    AppendText(std::u16string_view(FWide), level);
  }

  // Quoted runs and #codes, 64 characters of the text per line.
  template <class Unit>
  void AppendText(std::basic_string_view<Unit> text, int level) {
    // An empty text is written as two quotes.
    if (text.empty()) {
      FOut += "''";
      return;
    }
    // A text longer than one line's budget starts on a line of its own below the property name.
    const bool ownLines = text.size() > kCharsPerTextLine;
    if (ownLines) {
      NewLine();
      Indent(level + 1);
    }
    size_t i = 0;
    size_t lineChars = 0;
    while (i < text.size()) {
      // After 64 units on a line, the line closes with " +" and the text goes on below; 130
      // printable chars end up as lines of 64, 64 and 2.
      if (lineChars >= kCharsPerTextLine) {
        FOut += " +";
        NewLine();
        Indent(level + 1);
        lineChars = 0;
      }
      // A quoted run stops at the line's budget or at the first unit that is not printable.
      if (IsPrintableUnit(text[i])) {
        FOut += '\'';
        while (i < text.size() && lineChars < kCharsPerTextLine && IsPrintableUnit(text[i])) {
          FOut += static_cast<char>(text[i]);
          ++i;
          ++lineChars;
        }
        FOut += '\'';
      } else {
        FOut += '#';
        // The code is the unit's unsigned value, and it counts as one unit toward the line's
        // budget.
        AppendInteger(static_cast<int64_t>(static_cast<std::make_unsigned_t<Unit>>(text[i])));
        ++i;
        ++lineChars;
      }
    }
  }

  TValueReader FReader;
  std::string FOut;
  std::u16string FWide;
  // Names from the stream, kept only to build error messages.
  std::string_view FObjectName;
  std::string_view FPropertyName;
  // Set by AppendName when a name holds a non-ASCII byte; read by Joined.
  bool FNeedsBom = false;
  // Offset where the head stops, or 0 for no stop.
  size_t FStopAt = 0;
  // Set when the head met its stop offset; ConvertHead fails if it never did.
  bool FStopped = false;
};

// Below this size a stream converts faster than threads start.
constexpr qsizetype MinPieceBinaryBytes = 1 << 20;
// Caps the count of threads at 4: the head plus at most 3 pieces of children.
constexpr unsigned MaxBinaryPieces = 4;

// Offsets where the root's children start, near equal shares of the stream, found by
// skipping over values; empty for small streams or one core, or when the stream is not
// one object with children (the one-pass conversion then reports what is wrong).
std::vector<size_t> ChildPieceStarts(const QByteArray& binary) {
  // hardware_concurrency may report 0, which also keeps the conversion in one pass.
  const unsigned pieces = std::min(std::thread::hardware_concurrency(), MaxBinaryPieces);
  if (pieces < 2 || binary.size() < MinPieceBinaryBytes) return {};
  std::vector<size_t> starts;
  try {
    TValueReader reader(binary);
    reader.ReadSignature();
    reader.ReadObjectHeader();
    // A property is a name followed by one value; the list ends with an end-of-list marker.
    const auto skipProperties = [&reader] {
      while (!reader.EndOfList()) {
        reader.ReadShortString();
        reader.SkipValue();
      }
      reader.ReadEndOfList();
    };
    // Held in a std::function so the lambda can call itself for nested children.
    std::function<void()> skipObject = [&] {
      TValueReader::TNestingGuard guard(reader);
      reader.ReadObjectHeader();
      skipProperties();
      while (!reader.EndOfList()) skipObject();
      reader.ReadEndOfList();
    };
    // Past the root's properties, the reader stands at the root's first child.
    skipProperties();
    const auto size = static_cast<size_t>(binary.size());
    size_t next = 1;
    while (next < pieces && !reader.EndOfList()) {
      const size_t at = reader.Position();
      // A child starts a piece when it begins at or past the next share: for 8 MiB on 4 cores, the
      // first children at or past 2, 4 and 6 MiB.
      if (at >= size * next / pieces) {
        starts.push_back(at);
        ++next;
      }
      // Skips the whole child, nested children included, so the loop only ever stops at the start
      // of a root child.
      skipObject();
    }
  } catch (...) {
    return {};
  }
  return starts;
}

// The one-pass text, converted in pieces on several threads when the stream is large.
QByteArray ConvertBinaryInPieces(const QByteArray& binary, const std::vector<size_t>& starts) {
  // The head reads from the very start of the data but stops at the first piece's offset.
  TBinaryToTextConverter head(binary.constData(), static_cast<size_t>(binary.size()));
  std::vector<std::unique_ptr<TBinaryToTextConverter>> rest;
  std::vector<std::future<void>> done;
  bool failed = false;
  try {
    for (size_t i = 0; i < starts.size(); ++i) {
      // Each piece runs from its start to the next piece's start, or to the end of the data.
      const size_t end = i + 1 < starts.size() ? starts[i + 1] : static_cast<size_t>(binary.size());
      rest.push_back(std::make_unique<TBinaryToTextConverter>(binary.constData() + starts[i], end - starts[i]));
      // Each piece converts on its own thread; only the last one reads the root's end. The pieces
      // are held by unique_ptr, so the pointer each thread holds stays valid while rest grows.
      done.push_back(std::async(std::launch::async, [piece = rest.back().get(), last = i + 1 == starts.size()] {
        piece->ConvertChildren(last);
      }));
    }
    // The head converts on the calling thread while the pieces run.
    head.ConvertHead(starts.front());
  } catch (...) {
    failed = true;  // also when no thread was to be had
  }
  // Every piece is waited on, even after a failure, before rest and the data the threads read can
  // go.
  for (std::future<void>& piece : done) {
    try {
      piece.get();
    } catch (...) {
      failed = true;
    }
  }
  // An empty result sends the caller back to the one-pass conversion. Converted text is never
  // empty, as it always holds at least the root's header and "end".
  if (failed) return {};
  std::vector<const TBinaryToTextConverter*> pieces{&head};
  for (const auto& piece : rest) pieces.push_back(piece.get());
  return TBinaryToTextConverter::Joined(pieces);
}

QByteArray ReadWholeDevice(QIODevice& input) {
  QByteArray data = input.readAll();
  return data;
}

void WriteWholeDevice(QIODevice& output, const QByteArray& data) {
  // A write that takes fewer bytes than the whole text is an error.
  if (output.write(data) != data.size()) ThrowWriteError();
}

}  // namespace

bool IsBinaryObjectStream(const QByteArray& data) {
  // A binary stream is known by its leading 4-byte signature.
  return data.size() >= 4 && data.startsWith(QByteArray::fromRawData(kObjectStreamSignature, 4));
}

QByteArray ObjectBinaryToText(const QByteArray& binary) {
  if (const std::vector<size_t> starts = ChildPieceStarts(binary); !starts.empty()) {
    QByteArray text = ConvertBinaryInPieces(binary, starts);
    // An empty text means the pieces failed; the one-pass conversion then yields the text or
    // reports the fault.
    if (!text.isEmpty()) return text;
  }
  return TBinaryToTextConverter(binary).Convert();
}

void ObjectBinaryToText(QIODevice& input, QIODevice& output) {
  // The whole input is read before conversion starts, and nothing is written unless the conversion
  // succeeds.
  const QByteArray text = ObjectBinaryToText(ReadWholeDevice(input));
  WriteWholeDevice(output, text);
}
