// The SVG paint device: drawings turned back into pictures by rsvg-convert look like the same
// drawings on an image; the document is well-formed, shares its definitions, escapes text and
// holds no empty groups; a diagram with gradients, hatches, a picture and markup characters
// in its text exports like its PNG.
#include "PictureChecks.h"

#include "document/DiagramGenerator.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "pages/ExportFiles.h"
#include "pages/SvgPaintDevice.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QWidget>
#include <QXmlStreamReader>

#include <functional>

namespace {

// One canvas size is shared by the image and SVG renderings, so the picture rendered back by
// rsvg-convert can be compared pixel for pixel.
constexpr int kWidth = 200;
constexpr int kHeight = 150;

using TScene = std::function<void(QPainter&)>;

// Reference rendering: the scene is drawn with antialiasing on a white RGB32 image the same size
// as the SVG page.
QImage PaintedImage(const TScene& scene) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  scene(painter);
  return image;
}

// Paints the scene on an SVG device at 96 dpi. The painter lives in its own scope so it ends
// before Bytes is read, because the document is empty until painting ends.
QByteArray PaintedSvg(const TScene& scene, const QString& title = QString()) {
  TSvgPaintDevice device(kWidth, kHeight, 96, title);
  {
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    scene(painter);
  }
  return device.Bytes();
}

// Well-formed XML; the count of each element name.
std::map<QString, int> ElementCounts(const QByteArray& svg) {
  std::map<QString, int> counts;
  QXmlStreamReader reader(svg);
  // Counts every start element. Because the check below fails the calling test on malformed XML, a
  // bare call also serves as a well-formedness check.
  while (!reader.atEnd())
    if (reader.readNext() == QXmlStreamReader::StartElement) ++counts[reader.name().toString()];
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  return counts;
}

QImage Checkerboard() {
  QImage image(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, ((x / 4 + y / 4) % 2) ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
  return image;
}

// An 8 x 8 hatch tile as the drawing engines make them: a diagonal line on a ground.
QImage HatchTile() {
  QImage tile(8, 8, QImage::Format_RGB32);
  tile.fill(qRgb(255, 255, 160));
  for (int i = 0; i < 8; ++i) tile.setPixel(i, i, qRgb(0, 0, 128));
  return tile;
}

// One painting scenario, paired with the SVG element name its document must contain for that
// feature.
struct TSceneCase {
  const char* Name;
  TScene Paint;
  const char* Needs;  // an element the document must hold
};

const std::vector<TSceneCase>& SceneCases() {
  // A function-local static, so the SVG path and the reference image path run the same lambdas.
  static const std::vector<TSceneCase> cases = {
      {"solid shapes and translucency",
       [](QPainter& p) {
         p.setPen(QPen(Qt::darkGreen, 3));
         // Half-transparent red, so the overlap with the ellipse exercises alpha blending.
         p.setBrush(QColor(255, 0, 0, 128));
         p.drawRect(QRectF(10, 10, 120, 80));
         p.setBrush(QColor(0, 0, 255));
         p.drawEllipse(QRectF(80, 50, 100, 80));
       },
       "ellipse"},
      {"linear and radial gradients",
       [](QPainter& p) {
         QLinearGradient linear(0, 0, 200, 0);
         linear.setColorAt(0, Qt::red);
         linear.setColorAt(1, Qt::blue);
         p.fillRect(QRectF(0, 0, 200, 75), linear);
         QRadialGradient radial(100, 110, 60);
         radial.setColorAt(0, Qt::yellow);
         radial.setColorAt(1, Qt::darkGreen);
         p.fillRect(QRectF(0, 75, 200, 75), radial);
       },
       "radialGradient"},
      {"hatch texture",
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(QBrush(HatchTile()));
         p.drawRect(QRectF(0, 0, 160, 120));
       },
       "pattern"},
      {"clip",
       [](QPainter& p) {
         QPainterPath clip;
         clip.addEllipse(QRectF(20, 10, 160, 130));
         p.setClipPath(clip);
         p.fillRect(QRectF(0, 0, 200, 150), Qt::darkBlue);
       },
       "clipPath"},
      {"image",
       [](QPainter& p) { p.drawImage(QRectF(20, 20, 160, 110), Checkerboard()); },
       "image"},
      {"translucent and 24-bit images",
       [](QPainter& p) {
         p.fillRect(QRectF(0, 0, 200, 150), QColor(40, 160, 40));
         QImage translucent(16, 16, QImage::Format_ARGB32_Premultiplied);
         for (int y = 0; y < 16; ++y)
           for (int x = 0; x < 16; ++x) translucent.setPixel(x, y, qPremultiply(qRgba(220, 30, 30, x * 16 + 15)));
         p.drawImage(QRectF(10, 10, 110, 80), translucent);
         p.drawImage(QRectF(100, 70, 90, 70), Checkerboard().convertToFormat(QImage::Format_RGB888));
       },
       "image"},
      {"transform, cosmetic pen and dashes",
       [](QPainter& p) {
         p.translate(100, 75);
         p.rotate(30);
         p.scale(2, 1.5);
         p.setBrush(QColor(0, 160, 0));
         // Width 0 is a cosmetic pen: it stays one pixel wide despite the 2 x 1.5 scale above.
         p.setPen(QPen(Qt::black, 0));
         p.drawRect(QRectF(-30, -25, 60, 50));
         p.setPen(QPen(Qt::red, 4, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin));
         p.drawLine(QPointF(-40, 0), QPointF(40, 0));
       },
       "rect"},
  };
  return cases;
}

TEST(SvgPaintDevice, RenderedBackLooksLikeTheSamePaintingOnAnImage) {
  QTemporaryDir dir;
  for (const TSceneCase& scene : SceneCases()) {
    SCOPED_TRACE(scene.Name);
    const QByteArray svg = PaintedSvg(scene.Paint);
    // If a scene lacks its required element, the first 2000 bytes of the document are printed to
    // help diagnose it.
    EXPECT_GT(ElementCounts(svg)[QString::fromLatin1(scene.Needs)], 0) << svg.left(2000).constData();
    const QImage back = SvgToImage(svg, dir);
    // SvgToImage gives a null image when rsvg-convert cannot be run. GTEST_SKIP then ends the
    // whole test, including any scenes not yet checked.
    if (back.isNull()) GTEST_SKIP() << "rsvg-convert is not installed";
    EXPECT_TRUE(LookAlike(PaintedImage(scene.Paint), back.convertToFormat(QImage::Format_RGB32), 6.0));
  }
}

TEST(SvgPaintDevice, HeaderCarriesSizeViewBoxTitleAndDescription) {
  // The title holds markup characters to test escaping in the header.
  const QByteArray svg = PaintedSvg([](QPainter& p) { p.drawLine(0, 0, 10, 10); }, QStringLiteral("Plan <A&B>"));
  EXPECT_TRUE(svg.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
  // At 96 dpi the width and height equal the 200 x 150 pixel grid of the viewBox.
  EXPECT_TRUE(svg.contains("width=\"200\" height=\"150\" viewBox=\"0 0 200 150\"")) << svg.constData();
  TSvgPaintDevice device(kWidth, kHeight, 120, QString());
  QPainter(&device).end();
  // At 120 dpi, 200 x 150 pixels are 1.667 x 1.25 inches, which are written as 160 x 120 at 96 per
  // inch. The viewBox keeps the pixel grid.
  EXPECT_TRUE(device.Bytes().contains("width=\"160\" height=\"120\" viewBox=\"0 0 200 150\"")) << "the same inches at 120 dpi";
  EXPECT_TRUE(svg.contains("<title>Plan &lt;A&amp;B&gt;</title>"));
  EXPECT_TRUE(svg.contains("<desc>Generated with Qt</desc>"));
  EXPECT_TRUE(svg.trimmed().endsWith("</svg>"));
  EXPECT_EQ(ElementCounts(svg)[QStringLiteral("svg")], 1);
}

TEST(SvgPaintDevice, NothingBeforeTheEndAndNoEmptyGroupsAfterStateChanges) {
  TSvgPaintDevice device(kWidth, kHeight, 96, QString());
  QPainter painter(&device);
  // Twenty save/set/restore rounds change the pen and clip without drawing anything. None of them
  // may leave an empty group in the output.
  for (int i = 0; i < 20; ++i) {
    painter.save();
    painter.setPen(QPen(QColor(i * 10, 0, 0), 1 + i % 3));
    painter.setClipRect(QRect(0, 0, 100, 100));
    painter.restore();
  }
  painter.setClipRect(QRect(0, 0, 100, 100));
  painter.drawRect(10, 10, 20, 20);
  painter.drawRect(40, 10, 20, 20);
  painter.setClipping(false);
  painter.drawRect(70, 10, 20, 20);
  // Bytes stays empty while the painter is still active; the document is only produced when
  // painting ends.
  EXPECT_TRUE(device.Bytes().isEmpty()) << "unfinished";
  painter.end();
  const QByteArray svg = device.Bytes();
  EXPECT_FALSE(QString::fromUtf8(svg).contains(QRegularExpression(QStringLiteral("<g[^>]*>\\s*</g>"))));
  const auto counts = ElementCounts(svg);
  EXPECT_EQ(counts.at(QStringLiteral("rect")), 3);
  // The two rectangles under the same clip share one group with one clipPath. The third, drawn
  // after clipping is switched off, lies outside that group.
  EXPECT_EQ(counts.at(QStringLiteral("g")), 1) << "the two clipped rectangles share one group";
  EXPECT_EQ(counts.at(QStringLiteral("clipPath")), 1);
  EXPECT_FALSE(svg.contains("transform=")) << "identity transforms are left out";
}

TEST(SvgPaintDevice, DefinitionsAreWrittenOnceAndReused) {
  const QImage tile = HatchTile();
  const QByteArray svg = PaintedSvg([&](QPainter& p) {
    QLinearGradient gradient(0, 0, 100, 0);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    for (int i = 0; i < 3; ++i) {
      p.fillRect(QRectF(0, i * 10, 50, 10), gradient);
      p.fillRect(QRectF(50, i * 10, 50, 10), QBrush(tile));
      // Each round reuses the same gradient, the same tile as a brush, and the same tile as a
      // drawn image, so the definitions must not be duplicated.
      p.drawImage(QPointF(100, i * 10), tile);
    }
  });
  const auto counts = ElementCounts(svg);
  EXPECT_EQ(counts.at(QStringLiteral("linearGradient")), 1);
  EXPECT_EQ(counts.at(QStringLiteral("pattern")), 1);
  EXPECT_EQ(counts.at(QStringLiteral("image")), 4) << "one in the pattern, three drawn";
  // All three gradient fills refer to the single definition by the id g1: three fills, three
  // references.
  EXPECT_EQ(svg.count("url(#g1)"), 3);
}

TEST(SvgPaintDevice, TextIsEscapedTextWithItsFont) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(20);
  font.setBold(true);
  font.setItalic(true);
  font.setUnderline(true);
  // The markup characters must become entities and the control character must be dropped. The
  // double space survives because the text carries xml:space="preserve".
  const QString text = QStringLiteral("a<b & \"c\" > d  \x01");
  const QByteArray svg = PaintedSvg([&](QPainter& p) {
    p.setFont(font);
    // Qt's darkRed is written as the fill colour #800000.
    p.setPen(Qt::darkRed);
    p.drawText(QPointF(10, 40), text);
  });
  ElementCounts(svg);  // well-formed
  EXPECT_TRUE(svg.contains(">a&lt;b &amp; &quot;c&quot; &gt; d  </text>")) << svg.constData();
  for (const char* attribute : {"font-family=\"DejaVu Sans\"", "font-size=\"20\"", "font-weight=\"700\"",
                                "font-style=\"italic\"", "text-decoration=\"underline\"", "fill=\"#800000\"",
                                "xml:space=\"preserve\"", "x=\"10\" y=\"40\""})
    EXPECT_TRUE(svg.contains(attribute)) << attribute;
}

TEST(SvgPaintDevice, NumbersHaveAtMostThreeDecimals) {
  const QByteArray svg = PaintedSvg([](QPainter& p) { p.drawLine(QPointF(1.0 / 3, -0.0001), QPointF(2.5, 1e-7)); });
  // 1/3 is written as 0.333, and -0.0001 and 1e-7 both round to 0, with no minus sign or exponent.
  EXPECT_TRUE(svg.contains("M0.333 0L2.5 0")) << svg.constData();
}

// Fixture: blocks are created as children of a plain form widget and attached to a 500 x 400
// diagram. InitializeDiagramLibrary runs before anything is created.
struct SvgExport : ::testing::Test {
  QWidget form;
  TvxDiagram* diagram = nullptr;
  QTemporaryDir dir;

  void SetUp() override {
    InitializeDiagramLibrary();
    diagram = Create<TvxDiagram>(&form);
    diagram->resize(500, 400);
  }
  TDiagramBlock* AddBlock(const TSquare& bounds, const QString& text) {
    auto* block = Create<TDiagramBlock>(&form);
    block->SetBoundsRect(bounds);
    block->Strings()->SetText(text);
    block->SetDiagram(diagram);
    return block;
  }
};

TEST_F(SvgExport, GradientsHatchesPicturesAndMarkupLookLikeThePng) {
  // This block shows its gradient; the others cover a hatch, a loaded picture and escaped text.
  AddBlock({20, 20, 220, 120}, QStringLiteral("Gradient"))->Gradient()->SetVisible(true);
  TDiagramBlock* hatched = AddBlock({260, 20, 460, 120}, QStringLiteral("Hatch"));
  hatched->Brush()->SetStyle(bsDiagCross);
  hatched->Brush()->SetColor(clNavy);
  TDiagramBlock* pictured = AddBlock({20, 160, 220, 260}, QString());
  const QString picture = dir.filePath(QStringLiteral("picture.png"));
  ASSERT_TRUE(Checkerboard().save(picture));
  pictured->Picture()->LoadFromFile(picture);
  AddBlock({260, 160, 460, 260}, QStringLiteral("a<b & \"c\""));
  TExportOptions options;
  // The same options are passed to the SVG and PNG exports, so the two pictures have the same
  // extent and can be compared.
  options.Size = esNetto;
  const QByteArray svg = ExportPictureBytes(*diagram, TPictureFormat::Svg, options);
  ElementCounts(svg);  // well-formed
  EXPECT_TRUE(svg.contains("a&lt;b &amp; &quot;c&quot;")) << "markup characters in text are escaped";
  EXPECT_TRUE(svg.contains("<image")) << "the picture is embedded";
  const QImage back = SvgToImage(svg, dir);
  if (back.isNull()) GTEST_SKIP() << "rsvg-convert is not installed";
  const QImage png = QImage::fromData(ExportPictureBytes(*diagram, TPictureFormat::Png, options));
  EXPECT_TRUE(LookAlike(png.convertToFormat(QImage::Format_RGB32), back.convertToFormat(QImage::Format_RGB32), 6.0));
}

}  // namespace
