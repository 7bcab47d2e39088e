// The PNG writer: its files decode with libpng (through Qt) to the pixels given, their zlib
// stream is one valid stream with the right checksum however many pieces and bands made it,
// and misuse and write failures are reported.
#include "pages/PngWriter.h"
#include "platform/Exceptions.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// A picture with something in every channel that changes along both axes.
QImage Pattern(int width, int height, bool alpha) {
  // Opaque pictures use RGB32 and get alpha 255 below.
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgba((x * 7 + y) & 255, (y * 13) & 255, (x ^ y) & 255, alpha ? (x * 5 + y * 3) & 255 : 255));
  return image;
}

// PNG stores chunk lengths and CRCs big-endian.
quint32 BigEndian(const QByteArray& bytes, qsizetype at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
  return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

struct TChunks {
  QByteArray Header;  // IHDR data
  QByteArray Stream;  // the IDAT data, joined
  QStringList Types;
  // Stays true only while every chunk read so far has a matching CRC.
  bool CrcsMatch = true;
};

// Starts past the 8-byte signature; each chunk takes 12 + length bytes (length, type, data, CRC),
// so a 13-byte IHDR puts the next chunk at 8 + 25 = 33.
TChunks ReadChunks(const QByteArray& png) {
  TChunks chunks;
  qsizetype at = 8;
  while (at + 12 <= png.size()) {
    const quint32 length = BigEndian(png, at);
    const QByteArray type = png.mid(at + 4, 4);
    const QByteArray data = png.mid(at + 8, length);
    // The CRC covers the type and the data, hence 4 + length bytes from the type onwards.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + at + 4), 4 + length);
    chunks.CrcsMatch = chunks.CrcsMatch && crc == BigEndian(png, at + 8 + length);
    chunks.Types << QString::fromLatin1(type);
    if (type == "IHDR") chunks.Header = data;
    // IDAT data are joined in file order, since the writer may split its single zlib stream over
    // several chunks.
    if (type == "IDAT") chunks.Stream += data;
    at += 12 + length;
  }
  return chunks;
}

// Inflates the joined zlib stream; zlib checks the Adler-32 at its end.
bool InflatesWithItsChecksum(const QByteArray& stream, qsizetype expectedSize) {
  // One byte more than expected: a short stream leaves size below expectedSize, a long one fails
  // inside uncompress.
  QByteArray raw(expectedSize + 1, 0);
  uLongf size = uLongf(raw.size());
  const int status = uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                                reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size()));
  return status == Z_OK && qsizetype(size) == expectedSize;
}

// Compares after converting both to ARGB32; in alpha pictures fully transparent pixels are matched
// on alpha only.
void ExpectSamePixels(const QImage& decoded, const QImage& original, bool alpha) {
  ASSERT_EQ(decoded.size(), original.size());
  const QImage a = decoded.convertToFormat(QImage::Format_ARGB32);
  const QImage b = original.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      ASSERT_EQ(qAlpha(p), qAlpha(q)) << x << "," << y;
      if (!alpha || qAlpha(q) > 0) {
        // The mask keeps the red, green and blue bytes and drops alpha.
        ASSERT_EQ(p & 0xFFFFFF, q & 0xFFFFFF) << x << "," << y;
      }
    }
}

struct TPngCase {
  const char* Name;
  int Width;
  int Height;
  bool Alpha;
  int Compression;
  int Threads;
  int BandRows;  // rows per AddRows call; 0: all at once
  // The test passes the inverse of this as options.Background.
  bool InCallingThread = false;
};

class PngWriterCases : public ::testing::TestWithParam<TPngCase> {};

TEST_P(PngWriterCases, DecodesToThePixelsGiven) {
  const TPngCase c = GetParam();
  const QImage image = Pattern(c.Width, c.Height, c.Alpha);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  TPngOptions options;
  options.Compression = c.Compression;
  options.Threads = c.Threads;
  options.Background = !c.InCallingThread;
  // 3780 dots per metre is about 96 dpi; it must come back in the pHYs chunk and as the decoded
  // image's dotsPerMeterX.
  TPngWriter writer(buffer, c.Width, c.Height, c.Alpha, options, 3780);
  // For example, 307 rows in bands of 100 are added as 100, 100, 100 and 7 rows.
  const int band = c.BandRows > 0 ? c.BandRows : c.Height;
  for (int top = 0; top < c.Height; top += band) writer.AddRows(image.copy(0, top, c.Width, std::min(band, c.Height - top)));
  writer.Finish();

  const TChunks chunks = ReadChunks(png);
  EXPECT_TRUE(chunks.CrcsMatch);
  EXPECT_EQ(chunks.Types.front(), QStringLiteral("IHDR"));
  EXPECT_EQ(chunks.Types.back(), QStringLiteral("IEND"));
  EXPECT_TRUE(chunks.Types.contains(QStringLiteral("pHYs")));
  ASSERT_EQ(chunks.Header.size(), 13);
  // Byte 9 of IHDR is the colour type: 6 for RGBA, 2 for RGB.
  EXPECT_EQ(int(chunks.Header[9]), c.Alpha ? 6 : 2) << "RGBA or RGB";
  // Each row is one filter byte plus 3 or 4 bytes per pixel; 333 x 77 RGB gives 77 x (1 + 999) =
  // 77000 bytes.
  const qsizetype rawSize = qsizetype(c.Height) * (1 + qsizetype(c.Width) * (c.Alpha ? 4 : 3));
  EXPECT_TRUE(InflatesWithItsChecksum(chunks.Stream, rawSize));

  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
  EXPECT_EQ(decoded.dotsPerMeterX(), 3780);
  ExpectSamePixels(decoded, image, c.Alpha);
}

// Compression 0 and 9 cover stored and smallest output; each case's Name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PngWriterCases,
    ::testing::Values(TPngCase{"OnePixel", 1, 1, false, TPngOptions::FastCompression, 0, 0},
                      TPngCase{"OneRow", 997, 1, false, TPngOptions::FastCompression, 4, 0},
                      TPngCase{"OneColumn", 1, 613, true, TPngOptions::FastCompression, 4, 0},
                      TPngCase{"OddSizes", 333, 77, false, 6, 0, 0},
                      TPngCase{"Alpha", 31, 17, true, TPngOptions::FastCompression, 0, 0},
                      TPngCase{"Stored", 45, 29, true, 0, 2, 0},
                      TPngCase{"Smallest", 129, 65, false, 9, 3, 0},
                      // Several pieces per band (each at least 256 KiB) and several bands.
                      TPngCase{"PiecesAndBands", 1201, 307, true, TPngOptions::FastCompression, 3, 100},
                      TPngCase{"PiecesOpaque", 1500, 400, false, 1, 4, 0},
                      TPngCase{"BandsOfOneRow", 63, 9, false, TPngOptions::FastCompression, 0, 1},
                      TPngCase{"InCallingThread", 1201, 307, true, TPngOptions::FastCompression, 3, 100, true},
                      TPngCase{"InCallingThreadZlib", 333, 77, false, 6, 1, 20, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Runs of one colour and of one change from the row above, as drawings have them, in bands
// that cut through shapes.
TEST(PngWriter, DrawingsWithLongRunsDecodeToThePixelsGiven) {
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha);
    QImage image(1500, 700, QImage::Format_ARGB32);
    // Transparent black behind the shapes with alpha, white without.
    image.fill(alpha ? qRgba(0, 0, 0, 0) : qRgb(255, 255, 255));
    for (int k = 0; k < 60; ++k) {
      // Alpha runs from 128 to 187, so every shape is translucent in the alpha pass.
      const QRgb colour = qRgba(40 * (k % 6), 255 - 30 * (k % 8), 17 * k & 255, alpha ? 128 + k : 255);
      const int left = (k * 97) % 1400, top = (k * 53) % 640;
      for (int y = top; y < top + 45; ++y)
        for (int x = left; x < left + 90 + k; ++x) image.setPixel(std::min(x, 1499), y, colour);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    TPngWriter writer(buffer, image.width(), image.height(), alpha);
    // Bands of 211 rows (211, 211, 211, 67) cut through the 45-row shapes.
    for (int top = 0; top < image.height(); top += 211) writer.AddRows(image.copy(0, top, image.width(), std::min(211, image.height() - top)));
    writer.Finish();
    // The file must stay under 1500 x 700 / 10 = 105000 bytes.
    EXPECT_LT(png.size(), image.width() * image.height() / 10) << "runs are matched";
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
    ExpectSamePixels(decoded, image, alpha);
  }
}

TEST(PngWriter, EncodePngChoosesRgbForOpaquePictures) {
  // Every alpha is 255 here, so RGB (type 2) is chosen although the format carries alpha.
  QImage opaque = Pattern(20, 10, false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(int(ReadChunks(EncodePng(opaque)).Header[9]), 2);
  QImage translucent = Pattern(20, 10, true);
  EXPECT_EQ(int(ReadChunks(EncodePng(translucent)).Header[9]), 6);
  // Premultiplied pixels are written with straight alpha.
  QImage premultiplied(2, 1, QImage::Format_ARGB32_Premultiplied);
  // The premultiplied pixel holds reduced colour values; the decoded straight colour must be back
  // within 1 of 200, 100, 50.
  premultiplied.setPixel(0, 0, qPremultiply(qRgba(200, 100, 50, 128)));
  premultiplied.setPixel(1, 0, qRgba(0, 0, 0, 0));
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(EncodePng(premultiplied), "PNG"));
  const QRgb p = decoded.convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
  EXPECT_EQ(qAlpha(p), 128);
  EXPECT_NEAR(qRed(p), 200, 1);
  EXPECT_NEAR(qGreen(p), 100, 1);
  EXPECT_NEAR(qBlue(p), 50, 1);
}

TEST(PngWriter, MisuseAndWriteFailuresAreReported) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  TPngWriter writer(buffer, 10, 4, false);
  // A band nine pixels wide does not fit the ten-pixel width.
  EXPECT_THROW(writer.AddRows(Pattern(9, 2, false)), EInvalidOperation) << "another width";
  writer.AddRows(Pattern(10, 3, false));
  // After three of four rows, two more would pass the height.
  EXPECT_THROW(writer.AddRows(Pattern(10, 2, false)), EInvalidOperation) << "beyond the height";
  EXPECT_THROW(writer.Finish(), EInvalidOperation) << "a row is missing";
  // The writer stays usable after the rejected calls: the missing row completes a decodable file.
  writer.AddRows(Pattern(10, 1, false));
  writer.Finish();
  EXPECT_FALSE(QImage::fromData(png, "PNG").isNull());

  // A zero width is rejected at construction.
  EXPECT_THROW(TPngWriter(buffer, 0, 5, false), EInvalidOperation);
  QBuffer readOnly;
  readOnly.open(QIODevice::ReadOnly);
  // A device opened read-only makes construction itself fail with EWriteError.
  EXPECT_THROW(TPngWriter(readOnly, 5, 5, false), EWriteError);
}

}  // namespace
