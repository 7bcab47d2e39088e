// The metafile paint device: what a QPainter draws comes out as vector records that another
// program draws back in the same places.
#include "PictureChecks.h"

#include "pages/EmfPaintDevice.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <set>

namespace {

// Side in pixels of the square device that Record draws on; DrawnBack scales the drawn-back
// picture to it as well, so a test can check a pixel at the same coordinates it gave to QPainter.
constexpr int kSize = 200;

// Record type numbers of the enhanced metafile format.
enum : quint32 {
  // Record type values, matched against the first 32-bit field of each record by RecordsOf and
  // used as keys into the map from EmfRecordCounts.
  EmrPolyBezierTo16 = 88, EmrPolyBezierTo = 5, EmrEllipse = 42, EmrExtTextOutW = 84, EmrExtCreateFontW = 82,
  EmrCreateBrush = 39, EmrExtCreatePen = 95, EmrStretchDIBits = 81, EmrFillPath = 62, EmrStrokePath = 64
};

// The painter lives in an inner scope, so it is destroyed and painting has ended before Bytes
// reads the metafile.
QByteArray Record(std::function<void(QPainter&)> draw) {
  TEmfPaintDevice device(kSize, kSize, 96);
  {
    QPainter painter(&device);
    draw(painter);
  }
  return device.Bytes();
}


// Each record of one type, as bytes.
std::vector<QByteArray> RecordsOf(const QByteArray& emf, quint32 type) {
  // Walks the records one after another. Each record starts with a little-endian 32-bit type and a
  // 32-bit size that covers the whole record, so adding the size moves the offset to the next
  // record's header.
  std::vector<QByteArray> found;
  qsizetype offset = 0;
  // Stops once fewer than 8 bytes remain, because a record header cannot fit in them.
  while (offset + 8 <= emf.size()) {
    const quint32 t = qFromLittleEndian<quint32>(emf.constData() + offset);
    const quint32 size = qFromLittleEndian<quint32>(emf.constData() + offset + 4);
    // A size below 8 ends the walk, since adding 0 would never move the offset and a smaller step
    // would land inside the header.
    if (size < 8) break;
    if (t == type) found.push_back(emf.mid(offset, size));
    offset += size;
  }
  return found;
}

// Reads the little-endian 32-bit value at a byte offset in one record; the caller keeps offset + 4
// within the record.
quint32 Field(const QByteArray& record, int offset) { return qFromLittleEndian<quint32>(record.constData() + offset); }

// The metafile drawn back through emf2svg and rsvg-convert, at the device's size.
QImage DrawnBack(const QByteArray& emf, const QTemporaryDir& dir) {
  const QImage image = SvgToImage(EmfToSvg(emf).toUtf8(), dir);
  // A null image comes back as it is, so the caller can skip. Otherwise it is stretched to kSize
  // by kSize and made RGB32, so pixelColor returns opaque colours.
  return image.isNull() ? image : image.scaled(kSize, kSize).convertToFormat(QImage::Format_RGB32);
}

// Compares red, green and blue only, not alpha. With the default tolerance of 40, (200, 0, 0) is
// near red (255, 0, 0), but (210, 0, 0) is not.
bool Near(QColor a, QColor b, int tolerance = 40) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(EmfPaintDevice, FrameComesFromTheLogicalResolution) {
  TEmfPaintDevice device(300, 150, 96);
  { QPainter painter(&device); }
  const QByteArray emf = device.Bytes();
  EmfRecordCounts(emf);
  // Worked numbers: 300 / 96 inches is 79.375 mm, or 7937.5 hundredths, which rounds to 7938; 150
  // pixels give 3968.75, which rounds to 3969.
  EXPECT_EQ(EmfFrame(emf), QSize(7938, 3969));  // 300 and 150 pixels at 96 dpi in 0.01 mm
  EXPECT_EQ(device.width(), 300);
  EXPECT_EQ(device.logicalDpiX(), 96);
}

TEST(EmfPaintDevice, ShapesPensAndBrushesBecomeRecords) {
  const QByteArray emf = Record([](QPainter& p) {
    p.setPen(QPen(Qt::blue, 4));
    p.setBrush(Qt::red);
    p.drawEllipse(QRectF(10, 10, 80, 40));
    QPainterPath curve;
    curve.moveTo(10, 150);
    curve.cubicTo(50, 100, 100, 200, 190, 150);
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.setBrush(QBrush(Qt::darkGreen, Qt::CrossPattern));
    p.drawRect(120, 10, 60, 60);
  });
  std::map<quint32, int> counts = EmfRecordCounts(emf);
  EXPECT_EQ(counts[EmrEllipse], 1);
  // Either the 16-bit or the 32-bit form of the record counts, but there must be exactly one.
  EXPECT_EQ(counts[EmrPolyBezierTo16] + counts[EmrPolyBezierTo], 1) << "the curve stays a Bezier";
  EXPECT_GE(counts[EmrStrokePath], 1);
  const std::vector<QByteArray> pens = RecordsOf(emf, EmrExtCreatePen);
  ASSERT_FALSE(pens.empty());
  // In this record, byte 32 comes after the 8-byte header, four fields of bitmap offsets and
  // sizes, and the pen style at 28.
  EXPECT_EQ(Field(pens.front(), 32), 4u) << "width in pixels";
  bool hatched = false;
  for (const QByteArray& brush : RecordsOf(emf, EmrCreateBrush))
    hatched = hatched || (Field(brush, 12) == 2 && Field(brush, 20) == 4);  // BS_HATCHED, HS_CROSS
  EXPECT_TRUE(hatched);
}

TEST(EmfPaintDevice, TranslucentColoursAreLaidOnWhiteAndInvisibleOnesLeftOut) {
  const QByteArray emf = Record([](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0, 128));
    p.drawRect(10, 10, 50, 50);
    p.setBrush(QColor(0, 0, 255, 0));
    p.drawRect(70, 10, 50, 50);
  });
  std::vector<quint32> colours;
  for (const QByteArray& brush : RecordsOf(emf, EmrCreateBrush)) colours.push_back(Field(brush, 16));
  // The colour is a COLORREF laid out as 0x00BBGGRR. With alpha 128 over white, red stays 255, and
  // green and blue become 255 × 127 / 255 = 127 = 0x7F, which gives 0x7F7FFF.
  EXPECT_EQ(colours, std::vector<quint32>{0x7F7FFF}) << "half red on white; the invisible fill makes no brush";
  // Only the half-red square is filled; the fully transparent square writes no fill at all.
  EXPECT_EQ(RecordsOf(emf, EmrFillPath).size(), 1u);
}

TEST(EmfPaintDevice, TextIsWrittenAsTextWithItsTurn) {
  const QByteArray emf = Record([](QPainter& p) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    p.setFont(font);
    p.drawText(20, 40, QStringLiteral("Straight"));
    p.translate(100, 100);
    p.rotate(-90);
    p.drawText(0, 0, QStringLiteral("Up"));
  });
  EXPECT_EQ(RecordsOf(emf, EmrExtTextOutW).size(), 2u);
  const std::vector<QByteArray> fonts = RecordsOf(emf, EmrExtCreateFontW);
  // Two font records are expected because the second text needs a different escapement.
  ASSERT_EQ(fonts.size(), 2u);
  // Height sits at byte 12 of the font record and escapement at byte 20, in tenths of a degree.
  EXPECT_EQ(static_cast<qint32>(Field(fonts[0], 12)), -20) << "character height in pixels";
  EXPECT_EQ(Field(fonts[0], 20), 0u);
  EXPECT_EQ(Field(fonts[1], 20), 900u) << "escapement: a quarter turn counter-clockwise";
  const QString svg = EmfToSvg(emf);
  EXPECT_TRUE(svg.contains(QStringLiteral("Straight")));
  EXPECT_TRUE(svg.contains(QStringLiteral("Up")));
}

TEST(EmfPaintDevice, TransformsClipsGradientsAndImagesDrawBackInPlace) {
  QImage picture(20, 20, QImage::Format_RGB32);
  picture.fill(Qt::magenta);
  const QByteArray emf = Record([&picture](QPainter& p) {
    p.fillRect(QRect(0, 0, kSize, kSize), Qt::white);
    p.setPen(Qt::NoPen);
    // Turned square about (50, 50).
    p.save();
    p.translate(50, 50);
    p.rotate(45);
    p.setBrush(Qt::blue);
    p.drawRect(-20, -20, 40, 40);
    p.restore();
    // Clipped to its left half.
    p.save();
    p.setClipRect(100, 0, 50, 100);
    p.setBrush(Qt::red);
    p.drawRect(100, 10, 100, 80);
    p.restore();
    // Gradient from black to white, left to right.
    QLinearGradient gradient(0, 0, 200, 0);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    p.setBrush(gradient);
    p.drawRect(0, 120, 200, 40);
    p.drawImage(QRect(10, 170, 20, 20), picture);
  });
  // The two squares and the background add only a few fills, so ten or more show that the gradient
  // was broken into solid bands.
  EXPECT_GE(RecordsOf(emf, EmrFillPath).size(), 10u) << "the gradient as bands";
  EXPECT_EQ(RecordsOf(emf, EmrStretchDIBits).size(), 1u);
  QTemporaryDir dir;
  const QImage back = DrawnBack(emf, dir);
  // The record checks above have already run even when the drawn-back picture cannot be made.
  if (back.isNull()) GTEST_SKIP() << "rsvg-convert is not installed";
  // Turned by 45° about (50, 50), the 40-pixel square has corners 20√2 ≈ 28.3 pixels from its
  // centre. Its top corner reaches y ≈ 21.7, so (50, 23) lies inside it, while the unturned
  // square's top edge would be at y = 30.
  EXPECT_TRUE(Near(back.pixelColor(50, 23), Qt::blue)) << "the turned square's corner reaches up";
  // (31, 31) lies inside the corner of the unturned square, but |31 − 50| + |31 − 50| = 38 is more
  // than 28.3, so the turned square misses it.
  EXPECT_TRUE(Near(back.pixelColor(31, 31), Qt::white)) << "the unturned square's corner is empty";
  // The clip covers x 100 to 150 and the rectangle covers x 100 to 200, so x = 125 is drawn and x
  // = 175 is not.
  EXPECT_TRUE(Near(back.pixelColor(125, 50), Qt::red));
  EXPECT_TRUE(Near(back.pixelColor(175, 50), Qt::white)) << "clipped away";
  // Across 0 to 200 the gradient's red should be about 13 at x = 10, 242 at x = 190 and 128 at x =
  // 100.
  EXPECT_LT(back.pixelColor(10, 140).red(), 40);
  EXPECT_GT(back.pixelColor(190, 140).red(), 215);
  EXPECT_NEAR(back.pixelColor(100, 140).red(), 128, 20);
  // The image fills 10 to 30 across and 170 to 190 down, so (20, 180) is its centre.
  EXPECT_TRUE(Near(back.pixelColor(20, 180), Qt::magenta)) << "the image";
}

}  // namespace
