// The SVG paint engine. The painter's state is noted when it changes and written only with
// the element that draws; style attribute strings are kept until the pen, brush, opacity,
// composition or hints change again.
#include "pages/SvgPaintDevice.h"

#include "pages/PictureDeviceMetrics.h"
#include "pages/PngWriter.h"
#include <QBrush>
#include <QGradient>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QTextItem>
#include <QTransform>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Numbers with at most 3 decimals, trailing zeros dropped: "12", "0.5", "-3.125".
void AppendNumber(QByteArray& out, double value) {
  // Non-finite values become 0. The clamp keeps the fixed output short: even -1e12 gives
  // "-1000000000000.000", 18 characters, well inside the 48-byte buffer.
  if (!std::isfinite(value)) value = 0;
  value = std::clamp(value, -1e12, 1e12);
  char buffer[48];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr;
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  // Small negatives such as -0.0004 round to "-0.000", which trims to "-0"; it is written as plain
  // "0".
  if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
    out.append('0');
    return;
  }
  out.append(buffer, end - buffer);
}

// 24 bytes hold any long long, which needs at most 20 characters with its sign.
void AppendInt(QByteArray& out, long long value) {
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
}

// name="value" with a leading space.
void AppendAttribute(QByteArray& out, const char* name, double value) {
  out.append(' ').append(name).append("=\"");
  AppendNumber(out, value);
  out.append('"');
}

// The string is written as it is, unescaped, so callers pass only fixed keywords or already
// formatted values.
void AppendAttribute(QByteArray& out, const char* name, const char* value) {
  out.append(' ').append(name).append("=\"").append(value).append('"');
}

// Text for element content and attribute values: markup characters escaped, characters XML
// does not allow left out.
void AppendEscaped(QByteArray& out, const QString& text) {
  // Escaping works on UTF-8 bytes. The cast to unsigned char lets every byte of a multibyte
  // sequence (0x80 and above) through. Control bytes below 0x20 other than tab, LF and CR are
  // dropped. Apostrophes stay as they are, since every attribute here is double-quoted.
  const QByteArray utf8 = text.toUtf8();
  for (const char c : utf8) {
    switch (c) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '"': out.append("&quot;"); break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out.append(c);
    }
  }
}

void AppendColor(QByteArray& out, const QColor& color) {
  static constexpr char kHex[] = "0123456789abcdef";
  // rgb() drops alpha; callers write alpha separately as fill-, stroke- or stop-opacity.
  const QRgb rgb = color.rgb();
  // Each channel is split into its high and low nibble: red 200 is 0xc8, which gives "c8".
  const char text[7] = {'#', kHex[qRed(rgb) >> 4], kHex[qRed(rgb) & 15], kHex[qGreen(rgb) >> 4], kHex[qGreen(rgb) & 15],
                        kHex[qBlue(rgb) >> 4], kHex[qBlue(rgb) & 15]};
  out.append(text, 7);
}

// "matrix(a b c d e f)" or the shorter translate/scale form.
void AppendTransformValue(QByteArray& out, const QTransform& t) {
  // Callers never pass the identity, so only a pure translation takes the short form; everything
  // else, including scale, is written as a full matrix.
  if (t.type() == QTransform::TxTranslate) {
    out.append("translate(");
    AppendNumber(out, t.dx());
    out.append(' ');
    AppendNumber(out, t.dy());
  } else {
    out.append("matrix(");
    // SVG's matrix(a b c d e f) takes Qt's m11 m12 m21 m22 dx dy in that order, since both use the
    // same affine layout.
    for (const double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}) {
      AppendNumber(out, v);
      out.append(' ');
    }
    // Removes the space after the last number.
    out.chop(1);
  }
  out.append(')');
}

// Lines and cubic Beziers; a figure that ends where it started is closed with Z (a line
// back to the start becomes the Z itself), so outlines join there as Qt joins them.
void AppendPathData(QByteArray& out, const QPainterPath& path) {
  const int count = path.elementCount();
  int figureStart = 0;
  // A figure ends at the last element of the path or just before the next MoveTo.
  const auto endsFigure = [&](int i) { return i + 1 >= count || path.elementAt(i + 1).type == QPainterPath::MoveToElement; };
  // Needs at least two segments after the MoveTo. In "M a L b L a", i=2 and figureStart=0, so the
  // closing line becomes Z. In "M a L a" the line stays an L.
  const auto atFigureStart = [&](int i) { return i - figureStart > 1 && QPointF(path.elementAt(i)) == QPointF(path.elementAt(figureStart)); };
  const auto point = [&](const QPainterPath::Element& e) {
    AppendNumber(out, e.x);
    out.append(' ');
    AppendNumber(out, e.y);
  };
  for (int i = 0; i < count; ++i) {
    const QPainterPath::Element& e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        figureStart = i;
        out.append('M');
        point(e);
        break;
      case QPainterPath::LineToElement:
        if (endsFigure(i) && atFigureStart(i)) {
          out.append('Z');
          break;
        }
        out.append('L');
        point(e);
        break;
      case QPainterPath::CurveToElement:
        // A curve without its two data elements ends the output of the path there.
        if (i + 2 >= count) return;
        out.append('C');
        point(e);
        out.append(' ');
        point(path.elementAt(i + 1));
        out.append(' ');
        point(path.elementAt(i + 2));
        i += 2;
        // After i += 2, i is the curve's end point, so the same end-of-figure test applies to
        // curves.
        if (endsFigure(i) && atFigureStart(i)) out.append('Z');
        break;
      // Data elements are already written through i += 2 in the CurveTo case.
      case QPainterPath::CurveToDataElement: break;
    }
  }
}

// Pictures and gradient textures are embedded often: they go through the export's own PNG
// writer, which spends far less than a general one choosing filters and compressing, in the
// calling thread (a thread per small picture costs more than it saves). Opaque images
// (gradient textures mostly are) are written without an alpha channel.
QByteArray PngBase64(const QImage& image) {
  // A null image gives empty data.
  if (image.isNull()) return {};
  TPngOptions options;
  options.Threads = 1;
  options.Background = false;
  return EncodePng(image, options).toBase64();
}

// Any mode not listed here, including the default SourceOver, returns nullptr, and SyncCommon then
// writes no blend style.
const char* BlendMode(QPainter::CompositionMode mode) {
  switch (mode) {
    case QPainter::CompositionMode_Multiply: return "multiply";
    case QPainter::CompositionMode_Screen: return "screen";
    case QPainter::CompositionMode_Overlay: return "overlay";
    case QPainter::CompositionMode_Darken: return "darken";
    case QPainter::CompositionMode_Lighten: return "lighten";
    case QPainter::CompositionMode_ColorDodge: return "color-dodge";
    case QPainter::CompositionMode_ColorBurn: return "color-burn";
    case QPainter::CompositionMode_HardLight: return "hard-light";
    case QPainter::CompositionMode_SoftLight: return "soft-light";
    case QPainter::CompositionMode_Difference: return "difference";
    case QPainter::CompositionMode_Exclusion: return "exclusion";
    default: return nullptr;
  }
}

// PadSpread returns nullptr; pad is SVG's default spreadMethod, so leaving the attribute out
// matches.
const char* SpreadMethod(QGradient::Spread spread) {
  switch (spread) {
    case QGradient::ReflectSpread: return "reflect";
    case QGradient::RepeatSpread: return "repeat";
    default: return nullptr;
  }
}

// Only a fully transparent colour counts; any nonzero alpha is written with an opacity attribute.
bool Invisible(const QColor& color) { return color.alpha() == 0; }

// Small images (hatch tiles are made anew for every brush) are told apart by their pixels,
// larger ones by Qt's cache key.
QByteArray ContentKey(const QImage& image) {
  // Size and format lead the key, so equal bytes with different geometry give different keys.
  QByteArray key = QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height()) + ' ' +
                   QByteArray::number(static_cast<int>(image.format())) + ' ';
  // At the limit, a 64x64 ARGB32 image is exactly 16384 bytes and is keyed by its pixels. A 65x64
  // image (16640 bytes) is keyed by the cacheKey, after the 'k' marker. An 8x8 hatch tile is only
  // 256 bytes.
  if (image.sizeInBytes() > 16384) return key + 'k' + QByteArray::number(image.cacheKey());
  return key + QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

}  // namespace

// Turns QPainter calls into SVG text in FOut. updateState only marks parts of the style as dirty.
// Each draw call first runs Prepare, which rebuilds the dirty attribute strings, then writes one
// element followed by those cached strings.
class TSvgPaintEngine : public QPaintEngine {
public:
  // Claiming every feature keeps QPainter from emulating operations itself, so each drawing call
  // reaches this engine.
  TSvgPaintEngine(int width, int height, int dpi, QString title)
      : QPaintEngine(QPaintEngine::AllFeatures), FWidth(width), FHeight(height), FDpi(dpi), FTitle(std::move(title)) {}

  // Empty until end() has run, so a document still being drawn is never handed out.
  QByteArray Bytes() const { return FFinished ? FOut : QByteArray(); }

  // All caches are reset and every dirty flag set, so each document gets its own definitions and
  // numbering, and its first element writes the complete style.
  bool begin(QPaintDevice*) override {
    FOut.clear();
    FOut.reserve(1 << 16);
    FFinished = false;
    FDefinitions.clear();
    FImages.clear();
    FTiles.clear();
    FOpenClipId.clear();
    FStrokeDirty = FFillDirty = FCommonDirty = FTransformDirty = FClipDirty = true;
    WriteHeader();
    return true;
  }

  // An open clip group has to be closed before </svg>. Once FFinished is set, Prepare refuses
  // further drawing.
  bool end() override {
    CloseClipGroup();
    FOut.append("</svg>\n");
    FFinished = true;
    return true;
  }

  Type type() const override { return QPaintEngine::User; }

  // Only flags are set here; the attribute strings are rebuilt lazily in Prepare, so several state
  // changes between two draws cost one rebuild.
  void updateState(const QPaintEngineState& state) override {
    const DirtyFlags flags = state.state();
    if (flags & DirtyPen) FStrokeDirty = true;
    if (flags & (DirtyBrush | DirtyBrushOrigin)) FFillDirty = true;
    if (flags & (DirtyOpacity | DirtyCompositionMode | DirtyHints)) FCommonDirty = true;
    if (flags & DirtyTransform) {
      FTransformDirty = true;
      // A fill laid out in device space has the inverse of the old transform built into it
      // (BrushTransformValue), so it must be rebuilt when the transform changes.
      if (FFillFollowsTransform) FFillDirty = true;
    }
    if (flags & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled)) FClipDirty = true;
  }

  void drawPath(const QPainterPath& path) override {
    if (path.isEmpty() || !Prepare()) return;
    // SVG's transform attribute is affine only, so under a perspective transform the path is
    // mapped to device pixels and written without the attribute.
    if (FProjective) {
      WritePath(FTransform.map(path), true, false);
      return;
    }
    WritePath(path, true, true);
  }

  void drawRects(const QRectF* rects, int count) override {
    if (!Prepare()) return;
    for (int i = 0; i < count; ++i) {
      // normalized() turns negative sizes positive, since SVG does not allow them: (10,10,-4,-4)
      // becomes (6,6,4,4).
      const QRectF r = rects[i].normalized();
      if (FProjective) {
        QPainterPath path;
        path.addRect(r);
        WritePath(FTransform.map(path), true, false);
        continue;
      }
      FOut.append("<rect");
      AppendAttribute(FOut, "x", r.x());
      AppendAttribute(FOut, "y", r.y());
      AppendAttribute(FOut, "width", r.width());
      AppendAttribute(FOut, "height", r.height());
      // The fill rule does not matter for a rectangle.
      FinishShape(true, Qt::WindingFill, true);
    }
  }

  void drawEllipse(const QRectF& rect) override {
    if (!Prepare()) return;
    const QRectF r = rect.normalized();
    if (FProjective) {
      QPainterPath path;
      path.addEllipse(r);
      WritePath(FTransform.map(path), true, false);
      return;
    }
    FOut.append("<ellipse");
    AppendAttribute(FOut, "cx", r.center().x());
    AppendAttribute(FOut, "cy", r.center().y());
    // A rect of (0,0,20,10) gives cx 10, cy 5, rx 10, ry 5.
    AppendAttribute(FOut, "rx", r.width() / 2);
    AppendAttribute(FOut, "ry", r.height() / 2);
    FinishShape(true, Qt::WindingFill, true);
  }

  void drawLines(const QLineF* lines, int count) override {
    if (count <= 0 || !Prepare()) return;
    QPainterPath path;
    // A MoveTo for every line keeps the lines separate figures inside one unfilled path.
    for (int i = 0; i < count; ++i) {
      path.moveTo(lines[i].p1());
      path.lineTo(lines[i].p2());
    }
    WritePath(FProjective ? FTransform.map(path) : path, false, !FProjective);
  }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    if (count <= 0 || !Prepare()) return;
    // PolylineMode is the only unfilled mode; OddEvenMode selects the evenodd rule.
    const bool filled = mode != PolylineMode;
    if (FProjective) {
      QPainterPath path;
      path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
      // A filled polygon is implicitly closed, so the path is closed to match it.
      if (filled) path.closeSubpath();
      path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
      WritePath(FTransform.map(path), filled, false);
      return;
    }
    FOut.append(filled ? "<polygon points=\"" : "<polyline points=\"");
    for (int i = 0; i < count; ++i) {
      // The points list is "x,y" pairs separated by spaces.
      if (i > 0) FOut.append(' ');
      AppendNumber(FOut, points[i].x());
      FOut.append(',');
      AppendNumber(FOut, points[i].y());
    }
    FOut.append('"');
    FinishShape(filled, mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill, true);
  }

  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QString text = item.text();
    if (text.isEmpty() || !Prepare()) return;
    const QPen pen = painter()->pen();
    // Qt draws text with the pen, so the pen colour becomes the text fill and a missing or
    // invisible pen writes nothing.
    if (pen.style() == Qt::NoPen || Invisible(pen.color())) return;
    const QFont font = item.font();
    FOut.append("<text");
    AppendAttribute(FOut, "x", p.x());
    AppendAttribute(FOut, "y", p.y());
    // Text cannot be mapped like a path, so under perspective only the affine terms are kept and
    // the text is placed approximately.
    AppendTransformAttribute(FProjective ? AffinePart(FTransform) : FTransform);
    FOut.append(" font-family=\"");
    AppendEscaped(FOut, font.family());
    FOut.append('"');
    // A pixel size is used when set. Otherwise points are converted: 12 pt at 96 dpi is 12*96/72 =
    // 16.
    AppendAttribute(FOut, "font-size", font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * FDpi / 72.0);
    if (font.weight() != QFont::Normal) AppendAttribute(FOut, "font-weight", static_cast<double>(font.weight()));
    if (font.style() != QFont::StyleNormal) AppendAttribute(FOut, "font-style", font.style() == QFont::StyleItalic ? "italic" : "oblique");
    if (font.underline() || font.strikeOut() || font.overline()) {
      FOut.append(" text-decoration=\"");
      if (font.underline()) FOut.append("underline ");
      if (font.overline()) FOut.append("overline ");
      if (font.strikeOut()) FOut.append("line-through ");
      // Replaces the trailing space of the last keyword with the closing quote.
      FOut.back() = '"';
    }
    FOut.append(" fill=\"");
    AppendColor(FOut, pen.color());
    FOut.append('"');
    if (pen.color().alpha() < 255) AppendAttribute(FOut, "fill-opacity", pen.color().alphaF());
    // xml:space="preserve" keeps runs of spaces in the text from collapsing.
    FOut.append(FCommon).append(" xml:space=\"preserve\">");
    AppendEscaped(FOut, text);
    FOut.append("</text>\n");
  }

  void drawImage(const QRectF& target, const QImage& image, const QRectF& source, Qt::ImageConversionFlags) override {
    if (image.isNull() || !Prepare()) return;
    // The source is widened to whole pixels and cut to the image: (0.5,0.5,10,10) becomes
    // (0,0,11,11). A source wholly outside the image draws nothing.
    const QRect part = source.toAlignedRect() & image.rect();
    if (part.isEmpty()) return;
    const QByteArray& data = ImageData(image, part);
    FOut.append("<image");
    AppendAttribute(FOut, "x", target.x());
    AppendAttribute(FOut, "y", target.y());
    AppendAttribute(FOut, "width", target.width());
    AppendAttribute(FOut, "height", target.height());
    // "none" stretches the image to the target rectangle as Qt does, instead of keeping its aspect
    // ratio.
    AppendAttribute(FOut, "preserveAspectRatio", "none");
    AppendTransformAttribute(FProjective ? AffinePart(FTransform) : FTransform);
    // Without the smooth hint, readers are asked to scale by nearest neighbour.
    if (!painter()->testRenderHint(QPainter::SmoothPixmapTransform)) AppendAttribute(FOut, "image-rendering", "optimizeSpeed");
    FOut.append(FCommon).append(" xlink:href=\"data:image/png;base64,").append(data).append("\"/>\n");
  }

  void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override {
    // Pixmaps go through the same path as images, and so share its PNG cache.
    drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
  }

private:
  void WriteHeader() {
    FOut.append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<svg");
    // The size in CSS pixels (1/96 inch): at 96 dpi the view box maps 1:1 onto a reader's
    // pixels, so patterns and images are not resampled (millimetres never come out exact).
    FOut.append(" width=\"");
    // 1000 px at 300 dpi gives 320 CSS pixels; at 96 dpi it gives 1000.
    AppendNumber(FOut, FWidth * 96.0 / FDpi);
    FOut.append("\" height=\"");
    AppendNumber(FOut, FHeight * 96.0 / FDpi);
    FOut.append("\" viewBox=\"0 0 ");
    AppendInt(FOut, FWidth);
    FOut.append(' ');
    AppendInt(FOut, FHeight);
    FOut.append("\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\">\n");
    if (!FTitle.isEmpty()) {
      FOut.append("<title>");
      AppendEscaped(FOut, FTitle);
      FOut.append("</title>\n");
    }
    FOut.append("<desc>Generated with Qt</desc>\n");
  }

  // Drops the perspective terms m13, m23 and m33.
  static QTransform AffinePart(const QTransform& t) { return QTransform(t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()); }

  // Brings the written state up to the painter's before an element; false when nothing
  // can be drawn.
  bool Prepare() {
    // Without a painter or after end() nothing can be written.
    if (FFinished || !painter()) return false;
    if (FTransformDirty) {
      FTransform = painter()->transform();
      FProjective = FTransform.type() == QTransform::TxProject;
      // TxScale and every type above it (rotate, shear, project) change stroke widths; FinishShape
      // reads this for cosmetic pens.
      FScaling = FTransform.type() >= QTransform::TxScale;
      FTransformAttribute.clear();
      // Identity and perspective leave the cached attribute empty; perspective shapes are written
      // already mapped.
      if (!FTransform.isIdentity() && !FProjective) {
        FTransformAttribute.append(" transform=\"");
        AppendTransformValue(FTransformAttribute, FTransform);
        FTransformAttribute.append('"');
      }
      FTransformDirty = false;
    }
    // The transform is synced first because SyncFill reads FTransform when it lays out
    // device-space brushes.
    if (FClipDirty) SyncClip();
    if (FCommonDirty) SyncCommon();
    if (FStrokeDirty) SyncStroke();
    if (FFillDirty) SyncFill();
    return true;
  }

  void AppendTransformAttribute(const QTransform& t) {
    // The address comparison identifies the cached transform, whose string is already built; any
    // other transform, such as an AffinePart copy, is formatted anew.
    if (&t == &FTransform) {
      FOut.append(FTransformAttribute);
      return;
    }
    if (t.isIdentity()) return;
    FOut.append(" transform=\"");
    AppendTransformValue(FOut, t);
    FOut.append('"');
  }

  // The path as a <path> element; its coordinates are user space (the element carries the
  // painter's transform) when inUserSpace, device pixels otherwise.
  void WritePath(const QPainterPath& path, bool filled, bool inUserSpace) {
    FOut.append("<path d=\"");
    AppendPathData(FOut, path);
    FOut.append('"');
    FinishShape(filled, path.fillRule(), inUserSpace);
  }

  void FinishShape(bool filled, Qt::FillRule rule, bool inUserSpace) {
    // Mapped shapes are in device pixels and must not also carry the transform.
    if (inUserSpace) FOut.append(FTransformAttribute);
    if (!filled || FFill.isEmpty()) {
      // SVG fills with black by default, so "none" has to be written explicitly.
      FOut.append(" fill=\"none\"");
    } else {
      FOut.append(FFill);
      if (rule == Qt::OddEvenFill) FOut.append(" fill-rule=\"evenodd\"");
    }
    FOut.append(FStroke);
    // A cosmetic pen's width is in device pixels; only elements carrying a scaling transform need
    // the non-scaling effect.
    if (FCosmeticPen && inUserSpace && FScaling) FOut.append(" vector-effect=\"non-scaling-stroke\"");
    FOut.append(FCommon).append("/>\n");
  }

  void SyncCommon() {
    FCommon.clear();
    const double opacity = painter()->opacity();
    // Negative opacity is written as 0.
    if (opacity < 1) AppendAttribute(FCommon, "opacity", std::max(0.0, opacity));
    if (const char* blend = BlendMode(painter()->compositionMode())) FCommon.append(" style=\"mix-blend-mode:").append(blend).append('"');
    // Without antialiasing, readers are asked for crisp, unsmoothed edges.
    if (!painter()->testRenderHint(QPainter::Antialiasing)) FCommon.append(" shape-rendering=\"crispEdges\"");
    FCommonDirty = false;
  }

  void SyncStroke() {
    FStroke.clear();
    // The flag is cleared before the early returns, so an empty stroke also counts as synced.
    FStrokeDirty = false;
    const QPen pen = painter()->pen();
    // Read before the early returns, so FinishShape sees the current pen even when it draws
    // nothing.
    FCosmeticPen = pen.isCosmetic();
    if (pen.style() == Qt::NoPen || pen.brush().style() == Qt::NoBrush) return;
    if (pen.brush().style() == Qt::SolidPattern && Invisible(pen.color())) return;
    FStroke.append(" stroke=\"");
    AppendPaint(FStroke, pen.brush());
    FStroke.append('"');
    // Only solid pens carry their alpha here; gradient alpha lives in the stop colours.
    if (pen.brush().style() == Qt::SolidPattern && pen.color().alpha() < 255)
      AppendAttribute(FStroke, "stroke-opacity", pen.color().alphaF());
    // Width 0 is Qt's one-pixel cosmetic pen. Since 1 is SVG's default stroke-width, it is left
    // out.
    const double width = pen.widthF() > 0 ? pen.widthF() : 1.0;
    if (width != 1) AppendAttribute(FStroke, "stroke-width", width);
    switch (pen.capStyle()) {
      case Qt::SquareCap: AppendAttribute(FStroke, "stroke-linecap", "square"); break;
      case Qt::RoundCap: AppendAttribute(FStroke, "stroke-linecap", "round"); break;
      // FlatCap matches SVG's default butt cap.
      default: break;
    }
    switch (pen.joinStyle()) {
      case Qt::RoundJoin: AppendAttribute(FStroke, "stroke-linejoin", "round"); break;
      case Qt::BevelJoin: AppendAttribute(FStroke, "stroke-linejoin", "bevel"); break;
      default:
        // Qt's limit is written unless it equals SVG's default of 4, raised to at least 1 as SVG
        // requires.
        if (pen.miterLimit() != 4) AppendAttribute(FStroke, "stroke-miterlimit", std::max(1.0, pen.miterLimit()));
    }
    if (pen.style() != Qt::SolidLine) {
      const QList<qreal> dashes = pen.dashPattern();
      if (!dashes.isEmpty()) {
        // Qt dash lengths are in pen widths, with widths below 1 counting as 1: a {4,2} pattern at
        // width 3 gives "12 6".
        const double unit = std::max(1.0, pen.widthF());
        FStroke.append(" stroke-dasharray=\"");
        for (const qreal dash : dashes) {
          AppendNumber(FStroke, std::max(0.0, dash * unit));
          FStroke.append(' ');
        }
        // Replaces the trailing space with the closing quote.
        FStroke.back() = '"';
        if (pen.dashOffset() != 0) AppendAttribute(FStroke, "stroke-dashoffset", pen.dashOffset() * unit);
      }
    }
  }

  void SyncFill() {
    FFill.clear();
    FFillDirty = false;
    // Set again only if BrushTransformValue lays this brush out in device space.
    FFillFollowsTransform = false;
    const QBrush brush = painter()->brush();
    // An empty FFill makes FinishShape write fill="none".
    if (brush.style() == Qt::NoBrush || (brush.style() == Qt::SolidPattern && Invisible(brush.color()))) return;
    FFill.append(" fill=\"");
    AppendPaint(FFill, brush);
    FFill.append('"');
    if (brush.style() == Qt::SolidPattern && brush.color().alpha() < 255) AppendAttribute(FFill, "fill-opacity", brush.color().alphaF());
  }

  // A colour, or the reference to the definition of a gradient or pattern.
  void AppendPaint(QByteArray& out, const QBrush& brush) {
    const Qt::BrushStyle style = brush.style();
    if (style == Qt::SolidPattern) {
      AppendColor(out, brush.color());
      return;
    }
    QByteArray reference;
    if (const QGradient* gradient = brush.gradient()) reference = GradientDefinition(*gradient, brush);
    else reference = PatternDefinition(brush);
    // An empty reference (a conical gradient, or a texture with a null image) falls back to the
    // plain brush colour.
    if (reference.isEmpty()) AppendColor(out, brush.color());
    else out.append("url(#").append(reference).append(')');
  }

  // The brush's own transform with its origin, and for brushes laid out in device space the
  // way back from the element's user space.
  QByteArray BrushTransformValue(const QBrush& brush, bool inDeviceSpace) {
    // The brush transform is applied first, then the translation to the brush origin.
    QTransform t = brush.transform() * QTransform::fromTranslate(painter()->brushOrigin().x(), painter()->brushOrigin().y());
    if (inDeviceSpace) {
      // The element is drawn under FTransform; multiplying by its inverse cancels it, so the paint
      // stays fixed to device pixels.
      t = t * FTransform.inverted();
      FFillFollowsTransform = true;
    }
    QByteArray value;
    if (!t.isIdentity()) AppendTransformValue(value, t);
    return value;
  }

  QByteArray GradientDefinition(const QGradient& gradient, const QBrush& brush) {
    // Object modes use SVG's default objectBoundingBox units, so gradientUnits is written only for
    // the other modes.
    const bool boundingBox = gradient.coordinateMode() == QGradient::ObjectBoundingMode || gradient.coordinateMode() == QGradient::ObjectMode;
    const bool stretched = gradient.coordinateMode() == QGradient::StretchToDeviceMode;
    // Stretched gradients run from 0 to 1 across the device. On 800x600, a start of (0.5,0)
    // becomes x1 400, y1 0.
    const double sx = stretched ? FWidth : 1, sy = stretched ? FHeight : 1;
    QByteArray body;
    if (gradient.type() == QGradient::LinearGradient) {
      const auto& linear = static_cast<const QLinearGradient&>(gradient);
      body.append("linearGradient");
      AppendAttribute(body, "x1", linear.start().x() * sx);
      AppendAttribute(body, "y1", linear.start().y() * sy);
      AppendAttribute(body, "x2", linear.finalStop().x() * sx);
      AppendAttribute(body, "y2", linear.finalStop().y() * sy);
    } else if (gradient.type() == QGradient::RadialGradient) {
      const auto& radial = static_cast<const QRadialGradient&>(gradient);
      body.append("radialGradient");
      AppendAttribute(body, "cx", radial.center().x() * sx);
      AppendAttribute(body, "cy", radial.center().y() * sy);
      // The radius is scaled by the geometric mean of both axes: sqrt(800*600) ≈ 692.8.
      AppendAttribute(body, "r", radial.radius() * std::sqrt(sx * sy));
      AppendAttribute(body, "fx", radial.focalPoint().x() * sx);
      AppendAttribute(body, "fy", radial.focalPoint().y() * sy);
    } else {
      return {};  // conical gradients: the brush's colour
    }
    if (!boundingBox) AppendAttribute(body, "gradientUnits", "userSpaceOnUse");
    if (const char* spread = SpreadMethod(gradient.spread())) AppendAttribute(body, "spreadMethod", spread);
    // Only stretched gradients are tied to the device and need the inverse transform.
    const QByteArray transform = BrushTransformValue(brush, stretched);
    if (!transform.isEmpty()) AppendAttribute(body, "gradientTransform", transform.constData());
    body.append('>');
    for (const auto& [offset, color] : gradient.stops()) {
      body.append("<stop");
      // Offsets outside 0..1 are clamped into that range.
      AppendAttribute(body, "offset", std::clamp(offset, 0.0, 1.0));
      body.append(" stop-color=\"");
      AppendColor(body, color);
      body.append('"');
      if (color.alpha() < 255) AppendAttribute(body, "stop-opacity", color.alphaF());
      body.append("/>");
    }
    body.append("</").append(gradient.type() == QGradient::LinearGradient ? "linearGradient" : "radialGradient").append('>');
    return Define('g', body);
  }

  // Textures repeat their image; Qt's pattern styles (8 x 8 tiles, laid out in device space)
  // are drawn into a tile first.
  QByteArray PatternDefinition(const QBrush& brush) {
    const bool texture = brush.style() == Qt::TexturePattern;
    QImage tile;
    QByteArray tileKey;
    if (texture) {
      tile = brush.textureImage();
      tileKey = ContentKey(tile);
    } else {
      // Hatch styles are keyed by style number and ARGB colour, without drawing any image first.
      tileKey = "s" + QByteArray::number(static_cast<int>(brush.style())) + ' ' + QByteArray::number(brush.color().rgba());
    }
    // operator[] inserts an empty entry, and an empty Png means the tile has not been encoded yet.
    TTile& data = FTiles[tileKey];
    if (data.Png.isEmpty()) {
      if (!texture) {
        tile = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        QPainter tilePainter(&tile);
        // The tile is painted with a brush of the same style and colour, so it holds exactly one
        // repeat of Qt's hatch.
        tilePainter.fillRect(tile.rect(), QBrush(brush.color(), brush.style()));
      }
      // A null texture leaves the entry empty, so it is tried again on the next use.
      if (tile.isNull()) return {};
      data = {QByteArray::number(tile.width()), QByteArray::number(tile.height()), PngBase64(tile)};
    }
    QByteArray body("pattern patternUnits=\"userSpaceOnUse\"");
    body.append(" width=\"").append(data.Width).append("\" height=\"").append(data.Height).append('"');
    // Textures always follow user space; hatch patterns follow device space unless
    // NonCosmeticBrushPatterns is set.
    const bool deviceSpace = !texture && !painter()->testRenderHint(QPainter::NonCosmeticBrushPatterns);
    const QByteArray transform = BrushTransformValue(brush, deviceSpace);
    if (!transform.isEmpty()) AppendAttribute(body, "patternTransform", transform.constData());
    body.append("><image image-rendering=\"optimizeSpeed\" width=\"").append(data.Width).append("\" height=\"").append(data.Height);
    body.append("\" xlink:href=\"data:image/png;base64,").append(data.Png).append("\"/></pattern>");
    return Define('p', body);
  }

  // The id of the definition with this body ("tag attributes>content</tag>"), written
  // before the element that first uses it.
  QByteArray Define(char prefix, const QByteArray& body) {
    // Definitions are matched by their full text, so identical gradients, patterns or clips share
    // one id.
    auto it = FDefinitions.constFind(body);
    if (it != FDefinitions.constEnd()) return it.value();
    QByteArray id(1, prefix);
    // All kinds share one counter, so ids are unique across prefixes: a first clip is c1 and a
    // gradient after it g2.
    AppendInt(id, FDefinitions.size() + 1);
    FOut.append("<defs><");
    const qsizetype space = body.indexOf(' ');
    // The id goes after the element name, the text before the first space: "linearGradient x1=..."
    // becomes "<linearGradient id=\"g1\" x1=...".
    FOut.append(body.constData(), space).append(" id=\"").append(id).append('"').append(body.constData() + space);
    FOut.append("</defs>\n");
    FDefinitions.insert(body, id);
    return id;
  }

  // Elements under a clip are written inside a group that refers to the clip path (device
  // pixels); the group stays open while the clip stays the same.
  void SyncClip() {
    // The clip is mapped to device pixels, so the group needs no transform while the elements
    // inside keep their own.
    FClipDirty = false;
    QByteArray id;
    if (painter()->hasClipping()) {
      const QPainterPath clip = painter()->transform().map(painter()->clipPath());
      // The same clip as the open group leaves that group open.
      if (!FOpenClipId.isEmpty() && clip == FOpenClipPath) return;
      FOpenClipPath = clip;
      QByteArray body("clipPath><path d=\"");
      AppendPathData(body, clip);
      body.append('"');
      if (painter()->clipPath().fillRule() == Qt::OddEvenFill) body.append(" clip-rule=\"evenodd\"");
      body.append("/></clipPath>");
      // Offset 8 is the length of "clipPath", so the units go right after the element name, where
      // Define looks for the first space.
      body.insert(8, " clipPathUnits=\"userSpaceOnUse\"");
      id = Define('c', body);
    }
    // Without clipping the id is empty, which closes any open group; a matching id keeps the
    // group.
    if (id == FOpenClipId) return;
    CloseClipGroup();
    if (id.isEmpty()) return;
    FOut.append("<g clip-path=\"url(#").append(id).append(")\">\n");
    FOpenClipId = id;
  }

  void CloseClipGroup() {
    if (!FOpenClipId.isEmpty()) FOut.append("</g>\n");
    FOpenClipId.clear();
  }

  // The returned reference points into FImages and must be used before the hash changes, because
  // an insertion may rehash it.
  const QByteArray& ImageData(const QImage& image, const QRect& part) {
    const QByteArray key = ContentKey(image) + ' ' + QByteArray::number(part.x()) + ' ' +
                           QByteArray::number(part.y()) + ' ' + QByteArray::number(part.width()) + ' ' +
                           QByteArray::number(part.height());
    QByteArray& data = FImages[key];
    // Only a partial source is copied; a whole image is encoded as it is.
    if (data.isEmpty()) data = PngBase64(part == image.rect() ? image : image.copy(part));
    return data;
  }

  int FWidth;
  int FHeight;
  int FDpi;
  QString FTitle;
  QByteArray FOut;
  bool FFinished = false;

  QTransform FTransform;
  bool FProjective = false;
  bool FScaling = false;
  // The transform attribute ready to append, empty for the identity or for perspective.
  QByteArray FTransformAttribute;
  // Cached attribute strings, rebuilt by the Sync methods when their dirty flags are set.
  QByteArray FFill;
  QByteArray FStroke;
  QByteArray FCommon;
  // Recorded for FinishShape, which adds non-scaling-stroke under scaling transforms.
  bool FCosmeticPen = false;
  // Set when FFill depends on FTransform through a device-space brush.
  bool FFillFollowsTransform = false;
  bool FStrokeDirty = true;
  bool FFillDirty = true;
  bool FCommonDirty = true;
  bool FTransformDirty = true;
  bool FClipDirty = true;

  QHash<QByteArray, QByteArray> FDefinitions;  // body -> id
  QHash<QByteArray, QByteArray> FImages;       // image and part -> PNG in base64
  struct TTile {
    QByteArray Width;
    QByteArray Height;
    QByteArray Png;  // base64
  };
  QHash<QByteArray, TTile> FTiles;  // ContentKey of the tile
  // The device-space clip of the open group, compared so an unchanged clip keeps the group.
  QPainterPath FOpenClipPath;
  QByteArray FOpenClipId;  // the clip of the open group, empty when none is open
};

// Every size is at least 1, so the divisions by dpi in the header and the view box never see zero.
TSvgPaintDevice::TSvgPaintDevice(int width, int height, int dpi, const QString& title)
    : FWidth(std::max(1, width)), FHeight(std::max(1, height)), FDpi(std::max(1, dpi)),
      FEngine(std::make_unique<TSvgPaintEngine>(FWidth, FHeight, FDpi, title)) {}

TSvgPaintDevice::~TSvgPaintDevice() = default;

QPaintEngine* TSvgPaintDevice::paintEngine() const { return FEngine.get(); }

QByteArray TSvgPaintDevice::Bytes() const { return FEngine->Bytes(); }

// Metrics come from the clamped sizes, so QPainter sees the same size the header writes.
int TSvgPaintDevice::metric(PaintDeviceMetric metric) const { return PictureDeviceMetric(metric, FWidth, FHeight, FDpi); }
