/*
 * Writes one library item as a ".dgo" file and reads such files back. WriteDgoFile streams the
 * item and puts the 16-bit resource header in front of it. DgoStreamBytes picks the header format
 * from the first bytes and returns only the announced stream. Every read goes through TByteCursor,
 * which raises EReadError instead of reading past the end. ReadDgoFile checks that the stream's
 * root is a library item before ReadComponent fills the given item.
 */
#include "library/DgoFile.h"

#include "library/LibraryItems.h"
#include "platform/Exceptions.h"
#include "streaming/ComponentStream.h"

#include <QtEndian>
#include <array>

namespace {

constexpr quint16 kRawDataType = 10;
constexpr quint16 kMemoryFlags = 0x1030;
constexpr int kMaxResourceName = 64;
constexpr char kSignature[] = "TPF0";

[[noreturn]] void InvalidFormat() { throw EFilerError(QStringLiteral("Invalid stream format")); }
[[noreturn]] void Truncated() { throw EReadError(QStringLiteral("Stream read error")); }

// Unsigned little-endian reads that never pass the end of the data.
class TByteCursor {
public:
  explicit TByteCursor(const QByteArray& data) : FData(data) {}
  qsizetype Position() const { return FPosition; }
  qsizetype Left() const { return FData.size() - FPosition; }
  void Seek(qsizetype position) {
    if (position < 0 || position > FData.size()) Truncated();
    FPosition = position;
  }
  void Skip(qsizetype count) {
    if (count < 0 || count > Left()) Truncated();
    FPosition += count;
  }
  quint8 Byte() { return static_cast<quint8>(Take(1)[0]); }
  quint16 Word() { return qFromLittleEndian<quint16>(Take(2)); }
  quint32 DWord() { return qFromLittleEndian<quint32>(Take(4)); }
  QByteArray Bytes(quint32 count) {
    // The count is compared as a 64-bit value, so a large 32-bit count from the file cannot wrap
    // the comparison.
    if (count > static_cast<quint64>(Left())) Truncated();
    return QByteArray(Take(static_cast<qsizetype>(count)), static_cast<qsizetype>(count));
  }

private:
  const char* Take(qsizetype count) {
    if (count > Left()) Truncated();
    const char* at = FData.constData() + FPosition;
    FPosition += count;
    return at;
  }
  const QByteArray& FData;
  qsizetype FPosition = 0;
};

void AppendWord(QByteArray& out, quint16 value) {
  std::array<char, 2> bytes{};
  qToLittleEndian(value, bytes.data());
  out.append(bytes.data(), 2);
}

void AppendDWord(QByteArray& out, quint32 value) {
  std::array<char, 4> bytes{};
  qToLittleEndian(value, bytes.data());
  out.append(bytes.data(), 4);
}

QByteArray ResourceName() {
  return QByteArray(TDgrLibraryItem::staticMetaObject.className()).toUpper().left(kMaxResourceName);
}

// The 16-bit header: 0xFF, type, a zero-terminated name within 64 bytes, flags, size.
QByteArray Read16BitEntry(TByteCursor& cursor) {
  // Skips the 0xFF byte and the type word, which DgoStreamBytes has already matched.
  cursor.Skip(3);
  qsizetype nameLength = 0;
  // Counts the non-zero name bytes. The 64th one raises, so a name holds at most 63 characters
  // before its zero byte, and a name that runs to the end of the data raises EReadError through
  // Byte.
  while (cursor.Byte() != 0)
    if (++nameLength >= kMaxResourceName) InvalidFormat();
  cursor.Skip(2);  // memory flags
  return cursor.Bytes(cursor.DWord());
}

bool IsEmpty32BitEntry(const QByteArray& file) {
  static const std::array<quint8, 16> kStart{0, 0, 0, 0, 32, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
  // Files shorter than 32 bytes cannot hold the empty entry and fall through to InvalidFormat in
  // DgoStreamBytes.
  if (file.size() < 32) return false;
  for (size_t i = 0; i < kStart.size(); ++i)
    if (static_cast<quint8>(file[static_cast<qsizetype>(i)]) != kStart[i]) return false;
  for (qsizetype i = 16; i < 32; ++i)
    if (file[i] != 0) return false;
  return true;
}

// A 32-bit entry: data size, header size, type (ordinal 10 only), name, the rest of the
// header, then the data at the header's end.
QByteArray Read32BitEntry(TByteCursor& cursor) {
  // The real entry starts right after the 32-byte empty entry, so entryStart is always 32.
  cursor.Seek(32);
  const qsizetype entryStart = cursor.Position();
  const quint32 dataSize = cursor.DWord();
  const quint32 headerSize = cursor.DWord();
  if (cursor.Word() != 0xFFFF || cursor.Word() != kRawDataType) InvalidFormat();
  // After the 12 bytes just read, Left() + 12 is the number of bytes from entryStart to the end,
  // so the header must fit in the file. For a 100-byte file: position 44, Left() is 56, and the
  // limit is 68.
  if (headerSize < 16 || headerSize > static_cast<quint64>(cursor.Left() + 12)) Truncated();
  cursor.Seek(entryStart + static_cast<qsizetype>(headerSize));
  return cursor.Bytes(dataSize);
}

void CheckItemStream(const QByteArray& stream) {
  const QByteArray className = TDgrLibraryItem::staticMetaObject.className();
  // The size check keeps stream[4] and the compared name within the stream. For "TDgrLibraryItem",
  // byte 4 must be 15 and bytes 5 to 19 must spell the name in any letter case.
  if (!stream.startsWith(kSignature) || stream.size() < 5 + className.size()) InvalidFormat();
  const auto nameLength = static_cast<quint8>(stream[4]);
  if (nameLength != className.size() || stream.mid(5, nameLength).compare(className, Qt::CaseInsensitive) != 0)
    InvalidFormat();
}

}  // namespace

QByteArray WriteDgoFile(TDgrLibraryItem* item) {
  const QByteArray stream = WriteComponent(item);
  QByteArray out;
  // The 32 spare bytes cover the 25-byte header written for this class name.
  out.reserve(stream.size() + 32);
  out.append(static_cast<char>(0xFF));
  AppendWord(out, kRawDataType);
  out.append(ResourceName());
  out.append('\0');
  AppendWord(out, kMemoryFlags);
  AppendDWord(out, static_cast<quint32>(stream.size()));
  out.append(stream);
  return out;
}

QByteArray DgoStreamBytes(const QByteArray& file) {
  TByteCursor cursor(file);
  // This test comes first, so a file whose first three bytes match is always read as the 16-bit
  // format.
  if (file.size() >= 3 && static_cast<quint8>(file[0]) == 0xFF &&
      qFromLittleEndian<quint16>(file.constData() + 1) == kRawDataType)
    return Read16BitEntry(cursor);
  if (IsEmpty32BitEntry(file)) return Read32BitEntry(cursor);
  InvalidFormat();
}

void ReadDgoFile(const QByteArray& file, TDgrLibraryItem* item) {
  const QByteArray stream = DgoStreamBytes(file);
  CheckItemStream(stream);
  ReadComponent(stream, item);
}
