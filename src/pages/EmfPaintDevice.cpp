// The metafile paint engine. libEMF's header defines many short macros (near, far, ERROR,
// RGB, min, max, ...); it is included last and only here.
#include "pages/EmfPaintDevice.h"

#include "pages/PictureDeviceMetrics.h"
#include "platform/Exceptions.h"

#include <QBrush>
#include <QGradient>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QPixmap>
#include <QTextItem>
#include <QtEndian>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include <libEMF/emf.h>
#undef min
#undef max

namespace {

// Logical units per device pixel. Finer units would keep more of the geometry, but
// converters (emf2svg) then draw pen widths in the wrong units.
constexpr int kUnits = 1;
// libEMF's fixed reference device: 1024 x 768 pixels on 320 x 240 millimetres.
constexpr double kReferencePixelsPerMm = 1024.0 / 320.0;

// Metafile colours are opaque: a translucent colour (shadows) is taken as laid on the white
// of the export background.
COLORREF ColorRef(const QColor& color) {
  // Each channel is blended over white as value * alpha + 255 * (1 - alpha); red 200 at alpha 0.5
  // gives 100 + 127.5, which rounds to 228.
  const double alpha = color.alphaF();
  const auto channel = [alpha](int value) { return static_cast<int>(std::lround(value * alpha + 255 * (1 - alpha))); };
  // A COLORREF keeps red in the low byte, green in the next and blue in the third, so pure red is
  // 0x0000FF.
  return static_cast<COLORREF>(channel(color.red()) | (channel(color.green()) << 8) | (channel(color.blue()) << 16));
}

// With kUnits at 1, a pixel value is only rounded, half away from zero: 2.5 becomes 3.
LONG Units(double pixels) { return static_cast<LONG>(std::lround(pixels * kUnits)); }

POINT UnitPoint(const QPointF& p) { return POINT{Units(p.x()), Units(p.y())}; }

// Interpolated colour of a gradient's stops at t (0..1, padded outside).
QColor GradientColorAt(const QGradientStops& stops, double t) {
  // A gradient without stops draws black.
  if (stops.isEmpty()) return Qt::black;
  // At or before the first stop, the first colour pads; past the last stop the loop ends and the
  // last colour pads.
  if (t <= stops.first().first) return stops.first().second;
  for (qsizetype i = 1; i < stops.size(); ++i) {
    if (t > stops[i].first) continue;
    const auto& [t0, c0] = stops[i - 1];
    const auto& [t1, c1] = stops[i];
    // Two stops at the same position give f = 0, so the earlier colour is taken. With stops (0,
    // black) and (1, white), t = 0.5 gives f = 0.5 and each channel becomes 127.5, rounded to 128.
    const double f = t1 > t0 ? (t - t0) / (t1 - t0) : 0;
    const auto mix = [f](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
    return QColor(mix(c0.red(), c1.red()), mix(c0.green(), c1.green()), mix(c0.blue(), c1.blue()),
                  mix(c0.alpha(), c1.alpha()));
  }
  return stops.last().second;
}

// The hatch style an 8 x 8 two-colour texture draws (the drawing engine's hatch brushes), with
// its line and background colours.
struct THatch {
  // One of the HS_ hatch constants.
  int Style;
  QColor Fore;
  QColor Back;
};

// True where the hatch line crosses a cell of the 8 x 8 tile; HS_BDIAGONAL, for instance, marks
// (7,0), (6,1) and so on down to (0,7).
bool HatchBit(int style, int x, int y) {
  switch (style) {
    case HS_HORIZONTAL: return y == 0;
    case HS_VERTICAL: return x == 0;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 0 || y == 0;
    case HS_DIAGCROSS: return x == y || x + y == 7;
  }
  return false;
}

std::optional<THatch> HatchOfTexture(const QImage& texture) {
  if (texture.width() != 8 || texture.height() != 8) return std::nullopt;
  for (int style : {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS}) {
    // The line colour is taken from pixel (0,0).
    const QRgb fore = texture.pixel(0, 0);
    std::optional<QRgb> back;
    bool matches = true;
    for (int y = 0; y < 8 && matches; ++y)
      for (int x = 0; x < 8 && matches; ++x) {
        const QRgb p = texture.pixel(x, y);
        // Line pixels must all equal fore, and every other pixel must equal the first non-line
        // pixel met.
        if (HatchBit(style, x, y)) matches = p == fore;
        else if (!back) back = p;
        else matches = p == *back;
      }
    // Two different colours are required, so a one-colour tile is not taken as a hatch; the first
    // style in the list that fits wins.
    if (matches && back && *back != fore) return THatch{style, QColor::fromRgba(fore), QColor::fromRgba(*back)};
  }
  return std::nullopt;
}

// Qt's line patterns map straight to hatch styles; dense patterns get none and are filled as their
// solid colour by SelectBrush.
std::optional<int> HatchOfPattern(Qt::BrushStyle style) {
  switch (style) {
    case Qt::HorPattern: return HS_HORIZONTAL;
    case Qt::VerPattern: return HS_VERTICAL;
    case Qt::CrossPattern: return HS_CROSS;
    case Qt::BDiagPattern: return HS_BDIAGONAL;
    case Qt::FDiagPattern: return HS_FDIAGONAL;
    case Qt::DiagCrossPattern: return HS_DIAGCROSS;
    default: return std::nullopt;
  }
}

QColor AverageColor(const QImage& image) {
  if (image.isNull()) return Qt::black;
  // Smooth scaling down to 1 x 1 pixel averages every pixel into one colour.
  const QImage small = image.convertToFormat(QImage::Format_ARGB32).scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return QColor::fromRgba(small.pixel(0, 0));
}

// Custom dash patterns and any other style fall back to solid.
DWORD PenStyle(Qt::PenStyle style) {
  switch (style) {
    case Qt::DashLine: return PS_DASH;
    case Qt::DotLine: return PS_DOT;
    case Qt::DashDotLine: return PS_DASHDOT;
    case Qt::DashDotDotLine: return PS_DASHDOTDOT;
    default: return PS_SOLID;
  }
}

// FlatCap and any other cap become flat.
DWORD PenCap(Qt::PenCapStyle cap) {
  switch (cap) {
    case Qt::SquareCap: return PS_ENDCAP_SQUARE;
    case Qt::RoundCap: return PS_ENDCAP_ROUND;
    default: return PS_ENDCAP_FLAT;
  }
}

// MiterJoin and any other join become miter.
DWORD PenJoin(Qt::PenJoinStyle join) {
  switch (join) {
    case Qt::RoundJoin: return PS_JOIN_ROUND;
    case Qt::BevelJoin: return PS_JOIN_BEVEL;
    default: return PS_JOIN_MITER;
  }
}

}  // namespace

// Paint engine that records drawing into an enhanced metafile through libEMF. Between begin and
// end it writes to a temporary file; on closing, the bytes are read back into FBytes. Painter
// state is not tracked: each draw call reads pen, brush, transform and clip from the painter,
// turns the shape into device pixels and emits a path bracket, or an Ellipse record for simple
// ellipses. Bitmaps are queued in FImages and spliced into the finished bytes.
class TEmfPaintEngine : public QPaintEngine {
public:
  TEmfPaintEngine(int width, int height, int dpi)
      : QPaintEngine(QPaintEngine::AllFeatures), FWidth(width), FHeight(height), FDpi(dpi) {}
  // Closes an unfinished recording, so the temporary file is closed and the GDI objects freed even
  // when end() was never called.
  ~TEmfPaintEngine() override { Close(); }

  QByteArray Bytes() const {
    // A failure in begin, in closing or in splicing images is raised here instead of returning
    // partial bytes.
    if (FFailed) throw EWriteError(QStringLiteral("Stream write error"));
    return FBytes;
  }

  bool begin(QPaintDevice*) override {
    FBytes.clear();
    FFailed = false;
    // A file from tmpfile is removed by the C library once it is closed.
    FFile = std::tmpfile();
    if (!FFile) return Fail();
    // The frame follows the logical resolution, not a physical screen size.
    const RECT frame{0, 0, static_cast<LONG>(std::lround(FWidth * 2540.0 / FDpi)),
                     static_cast<LONG>(std::lround(FHeight * 2540.0 / FDpi))};
    // The frame is in hundredths of a millimetre: 800 pixels at 96 dpi give 800 * 2540 / 96 =
    // 21167. The description is two zero-terminated strings followed by the literal's own closing
    // zero.
    FDC = CreateEnhMetaFileWithFILEA(0, FFile, &frame, "Diagram\0Diagram\0");
    if (!FDC) return Fail();
    // Logical units (sixteenths of a pixel) onto the reference device's pixels of the frame.
    SetMapMode(FDC, MM_ANISOTROPIC);
    // The window extent is the size in pixels times kUnits.
    SetWindowExtEx(FDC, FWidth * kUnits, FHeight * kUnits, nullptr);
    // The frame in millimetres times 3.2 reference pixels per millimetre: 21167 / 100 = 211.67 mm
    // gives 677 pixels.
    SetViewportExtEx(FDC, static_cast<int>(std::lround(frame.right / 100.0 * kReferencePixelsPerMm)),
                     static_cast<int>(std::lround(frame.bottom / 100.0 * kReferencePixelsPerMm)), nullptr);
    // A transparent background keeps hatch gaps and text cells from covering what lies beneath.
    SetBkMode(FDC, TRANSPARENT);
    // Baseline alignment matches Qt's text-item position, which is the baseline origin.
    SetTextAlign(FDC, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    return true;
  }

  bool end() override {
    Close();
    // Also reports failures from steps before closing.
    return !FFailed;
  }

  // Painter state is read again on each draw call, so no change of state needs to be followed
  // here.
  void updateState(const QPaintEngineState&) override {}  // read from the painter when drawing
  Type type() const override { return QPaintEngine::User; }

  // Shapes are mapped to device pixels here, so DrawShape and everything after it work without a
  // transform in the metafile.
  void drawPath(const QPainterPath& path) override { DrawShape(painter()->transform().map(path), true); }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
    // Polyline mode leaves the figure open and only strokes it; other modes close the figure and
    // fill it.
    if (mode != PolylineMode) path.closeSubpath();
    path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    DrawShape(painter()->transform().map(path), mode != PolylineMode);
  }

  void drawLines(const QLineF* lines, int count) override {
    QPainterPath path;
    // Each line is its own subpath, so the lines are stroked separately and never joined.
    for (int i = 0; i < count; ++i) {
      path.moveTo(lines[i].p1());
      path.lineTo(lines[i].p2());
    }
    DrawShape(painter()->transform().map(path), false);
  }

  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i) {
      // Each rectangle is drawn as its own filled path.
      QPainterPath path;
      path.addRect(rects[i]);
      DrawShape(painter()->transform().map(path), true);
    }
  }

  void drawEllipse(const QRectF& rect) override {
    const QTransform& t = painter()->transform();
    // A direct Ellipse record is written only when the transform at most scales and moves (so the
    // ellipse stays axis-aligned), the clip does not cut it, and the brush is none, solid or a
    // hatch; anything else is drawn as a path.
    if (t.type() <= QTransform::TxScale && !ClipApplies(t.mapRect(rect)) && IsPlainBrush()) {
      const QRectF r = t.mapRect(rect);
      SelectPen();
      SelectBrush(painter()->brush());
      Ellipse(FDC, Units(r.left()), Units(r.top()), Units(r.right()), Units(r.bottom()));
      return;
    }
    QPainterPath path;
    path.addEllipse(rect);
    DrawShape(t.map(path), true);
  }

  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QString text = item.text();
    if (text.isEmpty() || !FDC) return;
    const QTransform& t = painter()->transform();
    const QFont font = item.font();
    // Uses the pixel size when one is set, or else points converted at the device dpi: 12 pt at 96
    // dpi gives 16 pixels.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * FDpi / 72.0;
    // The square root of |determinant| is the mean scale: scaling both axes by 2 gives 4 and then
    // 2, so the font doubles.
    const double scale = std::sqrt(std::abs(t.determinant()));
    // Qt turns clockwise on the screen, the metafile's escapement counter-clockwise.
    const double degrees = std::atan2(t.m12(), t.m11()) * 180 / M_PI;
    LOGFONTW lf{};
    // A negative height asks for the character height rather than the cell height, and it is at
    // least 1 unit.
    lf.lfHeight = -std::max<LONG>(1, Units(pixels * scale));
    // Escapement is in tenths of a degree with the sign flipped: a Qt turn of 30 degrees gives
    // -300.
    lf.lfEscapement = lf.lfOrientation = static_cast<LONG>(std::lround(-degrees * 10));
    // Qt 6 font weights use the same 100 to 900 scale as LOGFONT.
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic();
    lf.lfUnderline = font.underline();
    lf.lfStrikeOut = font.strikeOut();
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    // Cut to LF_FACESIZE - 1 characters, so the zeroed LOGFONT keeps the face name's closing zero.
    const QString family = font.family().left(LF_FACESIZE - 1);
    for (qsizetype i = 0; i < family.size(); ++i) lf.lfFaceName[i] = family[i].unicode();
    // A new font is made on each call; ReplaceObject deletes the previous one.
    ReplaceObject(FFont, CreateFontIndirectW(&lf));
    SetTextColor(FDC, ColorRef(painter()->pen().color()));
    const POINT at = UnitPoint(t.map(p));
    std::vector<WCHAR> chars(static_cast<size_t>(text.size()));
    // UTF-16 code units are copied one to one, so surrogate pairs pass through as two units.
    for (qsizetype i = 0; i < text.size(); ++i) chars[static_cast<size_t>(i)] = text[i].unicode();
    ExtTextOutW(FDC, at.x, at.y, 0, nullptr, chars.data(), static_cast<UINT>(chars.size()), nullptr);
  }

  // libEMF records no bitmaps: a placeholder record (a miter limit, which nothing else
  // sets) marks the place, and the finished metafile gets the bitmap record there.
  void drawImage(const QRectF& target, const QImage& image, const QRectF& source, Qt::ImageConversionFlags) override {
    if (!FDC || image.isNull()) return;
    // The source rectangle is rounded outward and cut to the image; an empty result draws nothing.
    const QRect part = source.toAlignedRect() & image.rect();
    if (part.isEmpty()) return;
    // The record is built now, with the target already mapped through the current transform.
    FImages.push_back(StretchDIBitsRecord(painter()->transform().mapRect(target), image.copy(part)));
    // The placeholder's value is the image count so far (the third image writes 3); PlaceImages
    // matches placeholders by their order, not by this value.
    SetMiterLimit(FDC, static_cast<FLOAT>(FImages.size()), nullptr);
  }

  void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override {
    // Pixmaps take the same route as images.
    drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
  }

private:
  bool Fail() {
    // Returned from begin, so that QPainter::begin reports the failure.
    FFailed = true;
    return false;
  }

  void Close() {
    if (FDC) {
      // Stock objects are selected back and the created pen, brush and font are deleted before the
      // file is closed.
      ReplaceObject(FPen, 0);
      ReplaceObject(FBrush, 0);
      ReplaceObject(FFont, 0);
      const HENHMETAFILE metafile = CloseEnhMetaFileWithFILE(FDC);
      FDC = 0;
      // The handle is needed only to finish the file; the bytes are read back from the temporary
      // file below.
      if (metafile) DeleteEnhMetaFile(metafile);
      else FFailed = true;
    }
    if (FFile) {
      // Flushed and rewound, so the read starts at the first byte and sees everything written.
      std::fflush(FFile);
      std::rewind(FFile);
      char buffer[65536];
      size_t read = 0;
      while ((read = std::fread(buffer, 1, sizeof buffer, FFile)) > 0) FBytes.append(buffer, static_cast<qsizetype>(read));
      if (std::ferror(FFile)) FFailed = true;
      std::fclose(FFile);
      FFile = nullptr;
    }
    // Images are spliced in only when the file is complete; FImages is cleared either way, so the
    // next begin starts empty.
    if (!FFailed) PlaceImages();
    FImages.clear();
  }

  // An EMR_STRETCHDIBITS record drawing image (24 bits, laid on white: device-independent
  // bitmaps carry no transparency) into target (device pixels).
  QByteArray StretchDIBitsRecord(const QRectF& target, const QImage& image) const {
    // The image is drawn over a white RGB888 image, so transparent pixels end up white and
    // translucent ones blended with white.
    QImage rgb(image.size(), QImage::Format_RGB888);
    rgb.fill(Qt::white);
    {
      QPainter over(&rgb);
      over.drawImage(QPoint(0, 0), image);
    }
    // Device-independent bitmaps with a positive height store BGR pixels with the bottom row
    // first.
    rgb = rgb.rgbSwapped().mirrored(false, true);  // BGR rows, bottom-up
    // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, padded to 16.
    const int stride = (image.width() * 3 + 3) & ~3;
    QByteArray bits(static_cast<qsizetype>(stride) * image.height(), '\0');
    for (int y = 0; y < image.height(); ++y)
      std::copy_n(rgb.constScanLine(y), image.width() * 3, bits.data() + static_cast<qsizetype>(y) * stride);
    // 80 bytes hold the twenty 4-byte fields written before the bitmap info; 40 is
    // BITMAPINFOHEADER with its ten fields.
    constexpr quint32 headerSize = 80, infoSize = 40;
    QByteArray record;
    // Each value goes out as 32 little-endian bits; negative values keep their two's-complement
    // bits through the cast.
    const auto put = [&record](qint64 value) {
      const quint32 v = static_cast<quint32>(value);
      const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
      record.append(bytes, 4);
    };
    const QRect units(QPoint(Units(target.left()), Units(target.top())), QPoint(Units(target.right()), Units(target.bottom())));
    put(EMR_STRETCHDIBITS);
    put(headerSize + infoSize + bits.size());
    // Bounds in reference device pixels.
    const double toDevice = kReferencePixelsPerMm * 25.4 / FDpi / kUnits;
    put(std::lround(units.left() * toDevice));
    put(std::lround(units.top() * toDevice));
    put(std::lround(units.right() * toDevice));
    put(std::lround(units.bottom() * toDevice));
    put(units.left());  // destination
    put(units.top());
    // The whole image is copied: origin (0,0) and size width x height.
    put(0);  // source origin and size
    put(0);
    put(image.width());
    put(image.height());
    put(headerSize);  // bitmap info: offset and size
    put(infoSize);
    put(headerSize + infoSize);  // bits: offset and size
    put(bits.size());
    put(DIB_RGB_COLORS);
    put(SRCCOPY);
    put(units.width());  // destination size
    put(units.height());
    put(infoSize);  // BITMAPINFOHEADER
    put(image.width());
    put(image.height());
    // Planes 1 in the low 16 bits and 24 bits per pixel in the high 16 bits, the two 16-bit fields
    // of BITMAPINFOHEADER.
    put(1 | (24 << 16));  // planes, bits per pixel
    put(BI_RGB);
    put(bits.size());
    // Resolutions and colour counts are zero, so there is no colour table and the bits follow the
    // header at offset 120.
    put(0);
    put(0);
    put(0);
    put(0);
    record.append(bits);
    return record;
  }

  // Puts the bitmap records in place of their placeholders and corrects the header's size.
  void PlaceImages() {
    // With no images, the bytes stay exactly as libEMF wrote them.
    if (FImages.empty()) return;
    QByteArray result;
    size_t next = 0;
    qsizetype offset = 0;
    // Walks the records by their size fields; each record starts with a 4-byte type and a 4-byte
    // size.
    while (offset + 8 <= FBytes.size()) {
      const quint32 type = qFromLittleEndian<quint32>(FBytes.constData() + offset);
      const quint32 size = qFromLittleEndian<quint32>(FBytes.constData() + offset + 4);
      // A record that is too small or runs past the end stops the walk, and anything after it is
      // dropped.
      if (size < 8 || offset + size > FBytes.size()) break;
      // Placeholders are taken in order: the nth miter-limit record receives the nth image.
      if (type == EMR_SETMITERLIMIT && next < FImages.size()) result.append(FImages[next++]);
      else result.append(FBytes.constData() + offset, size);
      offset += size;
    }
    // Every image must have found a placeholder, and the result must reach past the header's size
    // field.
    if (next != FImages.size() || result.size() < 52) {
      FFailed = true;
      return;
    }
    // Offset 48 of the metafile header holds the file's total size in bytes, which grew with the
    // bitmaps.
    qToLittleEndian<quint32>(static_cast<quint32>(result.size()), result.data() + 48);
    FBytes = result;
  }

  // Selects a new object in place of the one held in slot (0: a stock object) and deletes
  // the old one.
  void ReplaceObject(HGDIOBJ& slot, HGDIOBJ object, int stock = NULL_PEN) {
    // With no device context, nothing is selected or deleted.
    if (!FDC) return;
    // The new object is selected before the old one is deleted, so a selected object is never
    // deleted.
    SelectObject(FDC, object ? object : GetStockObject(stock));
    if (slot) DeleteObject(slot);
    slot = object;
  }

  bool IsPlainBrush() const {
    const Qt::BrushStyle style = painter()->brush().style();
    // Plain brushes are the ones SelectBrush can turn directly into a metafile brush.
    return style == Qt::NoBrush || style == Qt::SolidPattern || HatchOfPattern(style).has_value();
  }

  void SelectPen() {
    const QPen pen = painter()->pen();
    if (pen.style() == Qt::NoPen) {
      ReplaceObject(FPen, 0, NULL_PEN);
      return;
    }
    // Cosmetic pens keep their width; others scale by the transform's mean scale, so 1.5 pixels at
    // scale 2 become 3.
    const double scale = pen.isCosmetic() ? 1.0 : std::sqrt(std::abs(painter()->transform().determinant()));
    // At least one pixel, so hairlines of width 0 still draw.
    const double width = std::max(1.0, pen.widthF() * scale);
    LOGBRUSH brush{BS_SOLID, ColorRef(PenColor(pen)), 0};
    // Caps and joins apply only to geometric pens, hence PS_GEOMETRIC.
    const DWORD style = PS_GEOMETRIC | PenStyle(pen.style()) | PenCap(pen.capStyle()) | PenJoin(pen.joinStyle());
    ReplaceObject(FPen, ExtCreatePen(style, static_cast<DWORD>(Units(width)), &brush, 0, nullptr), NULL_PEN);
  }

  static QColor PenColor(const QPen& pen) {
    const QBrush& brush = pen.brush();
    // A gradient pen takes its middle colour, and a texture pen its average colour.
    if (brush.gradient()) return GradientColorAt(brush.gradient()->stops(), 0.5);
    if (brush.style() == Qt::TexturePattern) return AverageColor(brush.textureImage());
    return pen.color();
  }

  // Selects a brush the metafile can hold for brush (solid or hatched); gradients and other
  // textures are filled separately.
  void SelectBrush(const QBrush& brush) {
    if (brush.style() == Qt::NoBrush) {
      ReplaceObject(FBrush, 0, NULL_BRUSH);
      return;
    }
    if (const auto hatch = HatchOfPattern(brush.style())) {
      LOGBRUSH lb{BS_HATCHED, ColorRef(brush.color()), static_cast<INT>(*hatch)};
      // A transparent background leaves the gaps between hatch lines unpainted.
      SetBkMode(FDC, TRANSPARENT);
      ReplaceObject(FBrush, CreateBrushIndirect(&lb), NULL_BRUSH);
      return;
    }
    LOGBRUSH lb{BS_SOLID, ColorRef(brush.color()), 0};
    ReplaceObject(FBrush, CreateBrushIndirect(&lb), NULL_BRUSH);
  }

  QPainterPath DeviceClip() const {
    // The clip is mapped into device pixels like the shapes; without clipping the result is an
    // empty path.
    return painter()->hasClipping() ? painter()->transform().map(painter()->clipPath()) : QPainterPath();
  }

  bool ClipApplies(const QRectF& bounds) const {
    if (!painter()->hasClipping()) return false;
    // Clipping counts only when the clip does not fully contain the bounds, so a shape wholly
    // inside is drawn uncut.
    return !DeviceClip().contains(bounds);
  }

  // Draws path (device pixels): its fill with the painter's brush, then its outline with the
  // painter's pen.
  void DrawShape(QPainterPath path, bool fill) {
    if (!FDC || path.isEmpty()) return;
    const QBrush brush = painter()->brush();
    const QPen pen = painter()->pen();
    // A fully transparent solid fill is skipped; ColorRef would otherwise turn it into white.
    if (brush.style() == Qt::SolidPattern && brush.color().alpha() == 0) fill = false;
    // The bounds are widened by the pen width so that an outline reaching past the shape still
    // counts for clipping.
    const bool clipped = ClipApplies(path.controlPointRect().adjusted(-pen.widthF(), -pen.widthF(), pen.widthF(), pen.widthF()));
    const QPainterPath clip = clipped ? DeviceClip() : QPainterPath();
    if (fill && brush.style() != Qt::NoBrush) {
      // The fill is cut to the clip as geometry, since the metafile gets no clip region.
      QPainterPath area = clipped ? path.intersected(clip) : path;
      if (!area.isEmpty()) FillArea(area, brush);
    }
    // No outline is drawn for NoPen or for a fully transparent solid pen.
    if (pen.style() == Qt::NoPen || (pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 0)) return;
    if (clipped) {
      // The outline as an area of its own, cut to the clip.
      QPainterPathStroker stroker(pen);
      // Cosmetic and zero-width pens stroke at 1 pixel; others are scaled to device size as in
      // SelectPen.
      if (pen.isCosmetic() || pen.widthF() == 0) stroker.setWidth(1);
      else stroker.setWidth(pen.widthF() * std::sqrt(std::abs(painter()->transform().determinant())));
      const QPainterPath outline = stroker.createStroke(path).intersected(clip);
      // The cut outline is filled as an area in the pen colour, keeping the stroker's dashes and
      // caps.
      if (!outline.isEmpty()) FillSolid(outline, PenColor(pen));
      return;
    }
    SelectPen();
    ReplaceObject(FBrush, 0, NULL_BRUSH);
    EmitPath(path);
    // StrokePath draws the bracket with the selected pen.
    StrokePath(FDC);
  }

  void FillArea(const QPainterPath& area, const QBrush& brush) {
    if (brush.gradient()) {
      FillGradient(area, brush);
      return;
    }
    if (brush.style() == Qt::TexturePattern) {
      if (const auto hatch = HatchOfTexture(brush.textureImage())) {
        // For a hatch tile, the background is filled solid first and the hatch lines are then
        // drawn over it in the line colour.
        FillSolid(area, hatch->Back);
        LOGBRUSH lb{BS_HATCHED, ColorRef(hatch->Fore), static_cast<INT>(hatch->Style)};
        ReplaceObject(FBrush, CreateBrushIndirect(&lb), NULL_BRUSH);
        FillEmitted(area);
      } else {
        // Other textures become their average colour.
        FillSolid(area, AverageColor(brush.textureImage()));
      }
      return;
    }
    SelectBrush(brush);
    FillEmitted(area);
  }

  void FillSolid(const QPainterPath& area, const QColor& color) {
    SelectBrush(QBrush(color));
    FillEmitted(area);
  }

  void FillEmitted(const QPainterPath& area) {
    // Qt's winding rule maps to WINDING and odd-even to ALTERNATE.
    SetPolyFillMode(FDC, area.fillRule() == Qt::WindingFill ? WINDING : ALTERNATE);
    EmitPath(area);
    // FillPath fills the bracket with the selected brush and draws no outline.
    FillPath(FDC);
  }

  // A linear gradient as bands of solid colour across its axis, each cut to the area; other
  // gradients take the colour of their middle.
  void FillGradient(const QPainterPath& area, const QBrush& brush) {
    const QGradient& gradient = *brush.gradient();
    if (gradient.type() != QGradient::LinearGradient) {
      FillSolid(area, GradientColorAt(gradient.stops(), 0.5));
      return;
    }
    const auto& linear = static_cast<const QLinearGradient&>(gradient);
    // Gradient coordinates go through the brush transform, then the painter transform, to reach
    // device pixels.
    const QTransform toDevice = brush.transform() * painter()->transform();
    const QPointF start = toDevice.map(linear.start());
    const QPointF axis = toDevice.map(linear.finalStop()) - start;
    const double length = std::hypot(axis.x(), axis.y());
    // An axis of zero length fills with the first stop's colour.
    if (length < 1e-9) {
      FillSolid(area, GradientColorAt(gradient.stops(), 0));
      return;
    }
    const QPointF along = axis / length;
    // Unit vector perpendicular to the axis.
    const QPointF across(-along.y(), along.x());
    const QRectF bounds = area.boundingRect();
    // reach exceeds the distance from start to any point of the area, so every strip covers the
    // whole area across the axis.
    const double reach = std::hypot(bounds.width(), bounds.height()) + length +
                         std::hypot(bounds.center().x() - start.x(), bounds.center().y() - start.y());
    // About one band per 2 pixels of axis, between 2 and 128: an axis of 100 pixels gives 50
    // bands, band i sampled at (i + 0.5) / 50.
    const int bands = std::clamp(static_cast<int>(length / 2), 2, 128);
    for (int i = 0; i < bands; ++i) {
      // The first band reaches far back (the gradient pads); every band reaches to the far
      // end and the next paints over it, so no seam between two bands lets the ground through.
      const double from = i == 0 ? -reach : length * i / bands;
      const double to = reach;
      QPolygonF strip;
      strip << start + along * from - across * reach << start + along * to - across * reach
            << start + along * to + across * reach << start + along * from + across * reach;
      QPainterPath band;
      band.addPolygon(strip);
      band.closeSubpath();
      const QPainterPath piece = area.intersected(band);
      if (!piece.isEmpty()) FillSolid(piece, GradientColorAt(gradient.stops(), (i + 0.5) / bands));
    }
  }

  // The path as a metafile path bracket: lines and cubic Beziers.
  void EmitPath(const QPainterPath& path) {
    BeginPath(FDC);
    QPointF figureStart;
    for (int i = 0; i < path.elementCount(); ++i) {
      const QPainterPath::Element& e = path.elementAt(i);
      switch (e.type) {
        case QPainterPath::MoveToElement: {
          // Closes the previous figure when its last point returned to its start and it had at
          // least one segment, so a rectangle from addRect gets a clean joined corner.
          if (i > 0 && QPointF(path.elementAt(i - 1)) == figureStart && i > 1) CloseFigure(FDC);
          figureStart = e;
          const POINT p = UnitPoint(e);
          MoveToEx(FDC, p.x, p.y, nullptr);
          break;
        }
        case QPainterPath::LineToElement: {
          const POINT p = UnitPoint(e);
          LineTo(FDC, p.x, p.y);
          break;
        }
        case QPainterPath::CurveToElement: {
          // A Qt cubic is one CurveTo element (first control point) followed by two CurveToData
          // elements (second control point and end); both are used here and skipped.
          const POINT points[3] = {UnitPoint(e), UnitPoint(path.elementAt(i + 1)), UnitPoint(path.elementAt(i + 2))};
          PolyBezierTo(FDC, points, 3);
          i += 2;
          break;
        }
        // Data elements are used up with their CurveTo element.
        case QPainterPath::CurveToDataElement: break;
      }
    }
    // Ends the bracket; FillPath or StrokePath then draws it.
    EndPath(FDC);
  }

  // Size in pixels and dpi, already clamped to at least 1 by the device.
  int FWidth;
  int FHeight;
  int FDpi;
  std::FILE* FFile = nullptr;
  HDC FDC = 0;
  // The created objects currently selected, or 0 while a stock object is selected; ReplaceObject
  // deletes them when they are replaced.
  HGDIOBJ FPen = 0;
  HGDIOBJ FBrush = 0;
  HGDIOBJ FFont = 0;
  // The finished metafile's bytes, filled in by Close.
  QByteArray FBytes;
  // Bitmap records in drawing order, one for each placeholder.
  std::vector<QByteArray> FImages;
  bool FFailed = false;
};

TEmfPaintDevice::TEmfPaintDevice(int width, int height, int dpi)
    : FWidth(std::max(1, width)), FHeight(std::max(1, height)), FDpi(std::max(1, dpi)),
      FEngine(std::make_unique<TEmfPaintEngine>(FWidth, FHeight, FDpi)) {}

TEmfPaintDevice::~TEmfPaintDevice() = default;

QPaintEngine* TEmfPaintDevice::paintEngine() const { return FEngine.get(); }

// Raises when the last recording failed.
QByteArray TEmfPaintDevice::Bytes() const { return FEngine->Bytes(); }

// Metrics come from the shared helper, so Qt lays out at the device's width, height and dpi.
int TEmfPaintDevice::metric(PaintDeviceMetric metric) const { return PictureDeviceMetric(metric, FWidth, FHeight, FDpi); }
