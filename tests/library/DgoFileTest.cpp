/*
 * Checks the reader and writer of single library item files. An item is written as a fixed
 * resource header, a little-endian 32-bit size and the item stream, and compared byte for byte
 * with a stored file. It is read back from that file and from a second header form. A bitmap glyph
 * must survive a write and a read, while empty values are left out. Damaged headers and sizes must
 * fail with EFilerError, and each corpus input must either read or fail with a stream or component
 * error.
 */
#include "LibraryTestUtil.h"
#include "library/DgoFile.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QImage>
#include <QtEndian>

namespace {

// The item's data text; ExpectGoldenItem checks it comes back unchanged.
const QString kData = QStringLiteral("object TvxDiagram\r\nend\r\n");

// Fills the same fields as the stored test file, so written bytes can be compared with it.
void FillGoldenItem(TDgrLibraryItem* item) {
  item->SetItemName(QStringLiteral("MyBlock"));
  item->SetCategory(QStringLiteral("Shapes"));
  item->SetCaption(QStringLiteral("My Block"));
  item->SetData(kData);
}

void ExpectGoldenItem(const TDgrLibraryItem* item) {
  EXPECT_EQ(item->ItemName(), "MyBlock");
  EXPECT_EQ(item->Category(), "Shapes");
  EXPECT_EQ(item->Caption(), "My Block");
  EXPECT_EQ(item->Data(), kData);
  EXPECT_TRUE(item->Glyph()->Empty());
}

TEST(DgoFile, WritesTheResourceHeaderAndTheItemStreamByteForByte) {
  auto item = NewItem();
  FillGoldenItem(item.get());
  const QByteArray written = WriteDgoFile(item.get());
  EXPECT_EQ(written, FileBytes(TestData(QStringLiteral("MyBlock.dgo"))));
  // A 21-byte header, then at offset 21 a size counting every byte after offset 25, where the
  // stream begins; a 100-byte file would hold 75.
  EXPECT_TRUE(written.startsWith(QByteArray("\xFF\x0A\x00TDGRLIBRARYITEM\x00\x30\x10", 21)));
  EXPECT_EQ(written.mid(25, 4), "TPF0");
  EXPECT_EQ(qFromLittleEndian<quint32>(written.constData() + 21), static_cast<quint32>(written.size() - 25));
}

TEST(DgoFile, ReadsBothResourceHeaderForms) {
  for (const char* file : {"MyBlock.dgo", "MyBlock32.dgo"}) {
    SCOPED_TRACE(file);
    auto item = NewItem();
    ReadDgoFile(FileBytes(TestData(QString::fromLatin1(file))), item.get());
    ExpectGoldenItem(item.get());
  }
}

TEST(DgoFile, GlyphTravelsAndEmptyValuesAreLeftOut) {
  auto item = NewItem();
  item->SetItemName(QStringLiteral("Pic"));
  EXPECT_FALSE(WriteDgoFile(item.get()).contains("Caption")) << "empty strings are not written";
  EXPECT_FALSE(WriteDgoFile(item.get()).contains("Glyph")) << "nor is an empty glyph";

  // A 3 by 2 bitmap of one colour; the read checks its width and the pixel at (2, 1), its last
  // one.
  TBitmap bitmap(3, 2);
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(qRgb(10, 200, 30));
  bitmap.SetImage(image);
  TPicture glyph;
  glyph.SetGraphic(&bitmap);
  item->SetGlyph(&glyph);
  auto read = NewItem();
  ReadDgoFile(WriteDgoFile(item.get()), read.get());
  ASSERT_FALSE(read->Glyph()->Empty());
  EXPECT_EQ(read->Glyph()->Width(), 3);
  EXPECT_EQ(read->Glyph()->Bitmap()->Image().pixel(2, 1), qRgb(10, 200, 30));
}

// Damaged headers and lengths: each fails with a stream error and allocates nothing big.
TEST(DgoFile, UntrustedHeadersAndLengthsFailCleanly) {
  const QByteArray good = FileBytes(TestData(QStringLiteral("MyBlock.dgo")));
  const QByteArray good32 = FileBytes(TestData(QStringLiteral("MyBlock32.dgo")));
  // Both lambdas take the bytes by value and return a patched copy, so good and good32 stay
  // intact.
  auto withByte = [](QByteArray bytes, int at, char value) {
    bytes[at] = value;
    return bytes;
  };
  auto withDWord = [](QByteArray bytes, int at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
  };
  struct TCase {
    const char* What;
    QByteArray Bytes;
  };
  // The start of the header, then 80 name bytes with no terminator in the first 64.
  const QByteArray longName = QByteArray("\xFF\x0A\x00", 3) + QByteArray(80, 'N') + QByteArray(6, '\0');
  // Offset 21 is the size in the first form; 32, 36 and 42 are the data size, header size and type
  // in the 32-bit form. For the cut stream, dropping 5 bytes leaves size - 30 after offset 25,
  // which is exactly the size written. Only the item stream itself is short.
  const TCase cases[] = {
      {"empty file", QByteArray()},
      {"a text file", QByteArray("object Item\nend\n")},
      {"wrong resource type", withByte(good, 1, 11)},
      {"name without end within 64 bytes", longName},
      {"name running off the end", good.left(10)},
      {"header cut before the size", good.left(22)},
      {"size past the end", withDWord(good, 21, static_cast<quint32>(good.size()))},
      {"huge size", withDWord(good, 21, 0xFFFFFFFFu)},
      {"stream cut short", withDWord(good.left(good.size() - 5), 21, static_cast<quint32>(good.size() - 30))},
      {"not an item stream", withByte(good, 30, 'X')},
      {"32-bit: other type", withByte(good32, 42, 11)},
      {"32-bit: header size past the end", withDWord(good32, 36, 0x7FFFFFFFu)},
      {"32-bit: header size too small", withDWord(good32, 36, 4)},
      {"32-bit: data size past the end", withDWord(good32, 32, 0xFFFFFFF0u)},
      {"32-bit: empty entry only", good32.left(32)},
  };
  // A case passes only by throwing EFilerError. Reading without error or throwing another standard
  // exception is recorded, and the loop goes on.
  for (const TCase& c : cases) {
    auto item = NewItem();
    try {
      ReadDgoFile(c.Bytes, item.get());
      ADD_FAILURE() << c.What << ": was accepted";
    } catch (const EFilerError&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.What << ": " << e.what();
    }
  }
}

// The fuzzing corpus of the reader: every input reads or fails with a stream error.
TEST(DgoFile, FuzzCorpusReadsOrFailsCleanly) {
  // The corpus folder comes from the build through DIAGRAM_FUZZ_CORPUS; an empty listing fails
  // instead of passing with nothing read.
  const QDir dir(QStringLiteral(DIAGRAM_FUZZ_CORPUS "/dgo_reader"));
  const QStringList files = dir.entryList(QDir::Files, QDir::Name);
  ASSERT_FALSE(files.isEmpty());
  for (const QString& name : files) {
    auto item = NewItem();
    try {
      // Reading without error is fine here; only an exception other than these two is a failure.
      ReadDgoFile(FileBytes(dir.filePath(name)), item.get());
    } catch (const EFilerError&) {
    } catch (const EComponentError&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << name.toStdString() << ": " << e.what();
    }
  }
}

}  // namespace
