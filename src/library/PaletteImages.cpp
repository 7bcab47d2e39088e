/*
 * Builds the pictures that palettes show for registered element kinds. Named glyphs live in one
 * process-wide table, which is filled on first use with drawn pictures of the core kinds and the
 * palette buttons and extended through RegisterGlyphResource. Keys are stored in upper case, so
 * lookups ignore letter case. PaletteImage tries the tool bar's image list first, then the entry's
 * own glyph, then named glyphs by ID and by class name, and ends at the generic block glyph.
 */
#include "library/PaletteImages.h"

#include "document/ControlRegistry.h"
#include "platform/Canvas.h"
#include "platform/Pictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Opaque magenta ground laid under tool-bar images; the transparent parts of the source show it.
constexpr QRgb kMagenta = 0xFFFF00FF;

using TGlyphPainter = std::function<void(QPainter&)>;

// Each glyph starts as a transparent 24 x 24 image with a dark 1.5-pixel pen and a pale yellow
// fill preset; painters may change either.
QImage DrawGlyph(const TGlyphPainter& paint) {
  QImage image(kGlyphSize, kGlyphSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 40, 40), 1.5));
  painter.setBrush(QColor(255, 255, 210));
  paint(painter);
  return image;
}

// The glyphs of the core kinds and of the palette's own buttons, drawn once.
QHash<QString, QImage> BuiltInGlyphs() {
  // The keys are written in upper case because Glyphs is searched with upper-cased names.
  const QHash<QString, TGlyphPainter> painters{
      {QStringLiteral("BLK_TCUSTOMDIAGRAMBLOCK"), [](QPainter& p) { p.drawRoundedRect(QRectF(3, 5, 18, 14), 3, 3); }},
      {QStringLiteral("BLK_TDIAGRAMBLOCK"), [](QPainter& p) { p.drawRect(QRectF(3, 5, 18, 14)); }},
      {QStringLiteral("BLK_TTEXTBLOCK"),
       [](QPainter& p) {
         p.drawLine(QPointF(6, 5), QPointF(18, 5));
         p.drawLine(QPointF(12, 5), QPointF(12, 20));
       }},
      {QStringLiteral("BLK_TPOLYGONBLOCK"),
       [](QPainter& p) { p.drawPolygon(QPolygonF({{4, 19}, {8, 4}, {20, 8}, {18, 20}})); }},
      {QStringLiteral("BLK_TDIAGRAMLINEJOIN"), [](QPainter& p) { p.drawEllipse(QPointF(12, 12), 4, 4); }},
      {QStringLiteral("BLK_TDIAGRAMLINE"), [](QPainter& p) { p.drawLine(QPointF(3, 21), QPointF(21, 3)); }},
      {QStringLiteral("BLK_TDIAGRAMSIDELINE"),
       [](QPainter& p) { p.drawPolyline(QPolygonF({{3, 20}, {12, 20}, {12, 4}, {21, 4}})); }},
      {QStringLiteral("BLK_TDIAGRAMPOLYLINE"),
       [](QPainter& p) { p.drawPolyline(QPolygonF({{3, 20}, {9, 6}, {15, 18}, {21, 4}})); }},
      {QStringLiteral("BLK_TDIAGRAMARC"),
       [](QPainter& p) {
         p.setBrush(Qt::NoBrush);
         // The rectangle is 16 x 28, running from y 6 to y 34, past the 24-pixel edge; only the
         // upper half is drawn (0 to 180 degrees, given in sixteenths as 2880), which spans y 6 to
         // y 20.
         p.drawArc(QRectF(4, 6, 16, 28), 0, 180 * 16);
       }},
      {QStringLiteral("BLK_TDIAGRAMBEZIER"),
       [](QPainter& p) {
         QPainterPath path(QPointF(3, 20));
         // The control points at y -4 and y 28 lie outside the square and pull the curve into an
         // S.
         path.cubicTo(QPointF(8, -4), QPointF(16, 28), QPointF(21, 4));
         p.setBrush(Qt::NoBrush);
         p.drawPath(path);
       }},
      {QStringLiteral("BLK_CANCELINSERT"),
       [](QPainter& p) {
         p.setBrush(Qt::white);
         p.drawPolygon(QPolygonF({{7, 3}, {7, 20}, {11, 16}, {14, 22}, {16, 21}, {13, 15}, {18, 15}}));
       }},
      {QStringLiteral("BLK_DELETE"),
       [](QPainter& p) {
         p.setPen(QPen(QColor(200, 0, 0), 3));
         p.drawLine(QPointF(5, 5), QPointF(19, 19));
         p.drawLine(QPointF(19, 5), QPointF(5, 19));
       }},
  };
  QHash<QString, QImage> glyphs;
  for (auto it = painters.cbegin(); it != painters.cend(); ++it) glyphs.insert(it.key(), DrawGlyph(it.value()));
  return glyphs;
}

QHash<QString, QImage>& Glyphs() {
  // Built once, on the first call; RegisterGlyphResource adds to this same table.
  static QHash<QString, QImage> glyphs = BuiltInGlyphs();
  return glyphs;
}

QImage ToolBarImage(const TRegDControl& entry, const TToolBarImages& toolBar) {
  if (!toolBar.OnGetImageIndex) return {};
  const int index = toolBar.OnGetImageIndex(entry);
  // An out-of-range index counts as no image, so PaletteImage goes on to the glyph sources.
  if (index < 0 || index >= toolBar.ImageList.size()) return {};
  const QImage& source = toolBar.ImageList[index];
  // The copy is premultiplied ARGB; the source is drawn over a magenta fill.
  QImage image(source.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(kMagenta);
  QPainter painter(&image);
  painter.drawImage(0, 0, source);
  return image;
}

}  // namespace

QImage PictureImage(const TPicture& picture) {
  // An empty picture gives a null image, which callers test with isNull.
  if (picture.Empty()) return {};
  QImage image(picture.Width(), picture.Height(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  TCanvas canvas(&image);
  picture.Graphic()->Draw(canvas, TRect{0, 0, picture.Width(), picture.Height()});
  canvas.Unbind();
  return image;
}

// Letter case is ignored by upper-casing the name to match the upper-case keys.
QImage GlyphResource(const QString& name) { return Glyphs().value(name.toUpper()); }

void RegisterGlyphResource(const QString& name, const QImage& image) { Glyphs().insert(name.toUpper(), image); }

QImage PaletteImage(const TRegDControl& entry, const TToolBarImages* toolBar) {
  if (toolBar) {
    QImage image = ToolBarImage(entry, *toolBar);
    if (!image.isNull()) return image;
  }
  // The entry's own glyph is used only when it is flagged and not empty.
  if (entry.UseGlyph() && !entry.Glyph()->Empty()) return PictureImage(*entry.Glyph());
  QImage image = GlyphResource(QStringLiteral("BLK_") + entry.DControlID());
  // Example: an entry with ID X and no glyph of its own tries BLK_X, then BLK_ followed by its
  // class name (TDiagramBlock becomes BLK_TDIAGRAMBLOCK), and finally the generic glyph.
  if (image.isNull() && entry.DControlClass())
    image = GlyphResource(QStringLiteral("BLK_") + QString::fromLatin1(entry.DControlClass()->className()));
  return image.isNull() ? GlyphResource(QStringLiteral("BLK_TCUSTOMDIAGRAMBLOCK")) : image;
}
