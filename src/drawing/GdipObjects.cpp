/*
 * Builds the Qt pens, brushes, paths and regions that drawing uses. The pen and the brush each
 * build their Qt object on first request and cache it until Changed drops it, so the next request
 * rebuilds it from current values. Gradient and texture brushes read the rectangle and rotation
 * stored by DoUpdateBrushPosition. The path keeps a QPainterPath and an open-figure flag, so
 * consecutive lines, Beziers and arcs join into one figure until a closed shape, CloseFigure or
 * StartFigure ends it. A region maps its path into device pixels through the canvas's
 * world-to-device transform.
 */
#include "drawing/GdipClasses.h"

#include "drawing/ImageDecoding.h"
#include "geometry/BlockShapes.h"

#include <QLinearGradient>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// Status of an operation refused for invalid arguments.
constexpr int InvalidParameter = 2;

}  // namespace

// ----------------------------------------------------------------------------------- TGdipPen

namespace {

// Dash and gap lengths are in units of the pen width, as QPen reads them. For example, dash-dot is
// a 3-wide dash, a 1 gap, a 1 dot and a 1 gap. Solid and any unlisted style give an empty list.
QList<qreal> DashPattern(TGdipDashStyle style) {
  switch (style) {
    case gdsDash: return {3, 1};
    case gdsDot: return {1, 1};
    case gdsDashDot: return {3, 1, 1, 1};
    case gdsDashDotDot: return {3, 1, 1, 1, 1, 1};
    default: return {};
  }
}

}  // namespace

const QPen& TGdipPen::GPPen() const {
  // The built pen stays cached in FGPPen until Changed resets it.
  if (FGPPen) return *FGPPen;
  QPen pen(DgrColorWithAlpha(Color(), PenAlpha()));
  const double width = Width();
  // A NaN, infinite, zero or negative width becomes 0, which QPen draws as a one-pixel cosmetic
  // line.
  pen.setWidthF(std::isfinite(width) && width > 0 ? width : 0);
  // Every pen gets flat caps and miter joins limited to 10. Only colour, alpha, width and dash
  // pattern vary between pens.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  pen.setMiterLimit(10);
  const QList<qreal> pattern = DashPattern(FDashStyle);
  // Only patterned styles call setDashPattern, which also switches the pen to a custom dash style.
  // Solid pens keep Qt's solid line.
  if (!pattern.isEmpty()) pen.setDashPattern(pattern);
  FGPPen = pen;
  return *FGPPen;
}

void TGdipPen::Changed() {
  // The cached pen is dropped before the base notification, so anything reacting to it rebuilds
  // the pen from the new values.
  FGPPen.reset();
  TDgrPen::Changed();
}

void TGdipPen::AssignPlatformStyle(TPenStyle style) {
  switch (style) {
    case psDash: SetDashStyle(gdsDash); break;
    case psDot: SetDashStyle(gdsDot); break;
    case psDashDot: SetDashStyle(gdsDashDot); break;
    case psDashDotDot: SetDashStyle(gdsDashDotDot); break;
    // A clear style sets transparency to 100 and leaves the current dash style unchanged.
    case psClear: SetTransparency(100); break;
    default: SetDashStyle(gdsSolid); break;
  }
}

void TGdipPen::Assign(const TPersistent* source) {
  TDgrPen::Assign(source);
  // The dash style is copied after the base fields, and only when the source is another TGdipPen.
  if (const auto* pen = qobject_cast<const TGdipPen*>(source)) SetDashStyle(pen->FDashStyle);
}

// --------------------------------------------------------------------------------- TGdipBrush

namespace {

// Decides whether pixel (x, y) of the 8×8 tile takes the foreground colour. For example, a
// backward diagonal sets (7,0), (6,1) through (0,7), where x + y == 7. Any unlisted style gives
// background only.
bool HatchBit(TGdipHatchStyle style, int x, int y) {
  switch (style) {
    case ghsHorizontal: return y == 0;
    case ghsVertical: return x == 0;
    case ghsForwardDiagonal: return x == y;
    case ghsBackwardDiagonal: return x + y == 7;
    case ghsCross: return x == 0 || y == 0;
    case ghsDiagonalCross: return x == y || x + y == 7;
  }
  return false;
}

QImage HatchImage(TGdipHatchStyle style, const QColor& fore, const QColor& back) {
  QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
  // The colours are premultiplied once, because the premultiplied format stores them that way.
  const QRgb foreRgb = qPremultiply(fore.rgba());
  const QRgb backRgb = qPremultiply(back.rgba());
  for (int y = 0; y < 8; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < 8; ++x) line[x] = HatchBit(style, x, y) ? foreRgb : backRgb;
  }
  return image;
}

// The gradient is defined between unit-square points, and the brush transform carries it into the
// world, so one pair of points serves any rectangle. PadSpread holds the end colours beyond both
// ends.
QBrush LinearBrush(QPointF from, QPointF to, const QGradientStops& stops, const QTransform& unitToWorld) {
  QLinearGradient gradient(from, to);
  gradient.setStops(stops);
  gradient.setSpread(QGradient::PadSpread);
  QBrush brush(gradient);
  brush.setTransform(unitToWorld);
  return brush;
}

TGPNativeBrush OneBrush(const QBrush& brush) {
  TGPNativeBrush result;
  result.Brush = brush;
  return result;
}

// Premultiplied a + (b - a) * t per channel.
QRgb Interpolate(QRgb a, QRgb b, double t) {
  // Each channel is rounded to the nearest integer. For example, red from 0 to 255 at t = 0.5
  // gives lround(127.5) = 128.
  const auto channel = [t](int from, int to) { return static_cast<int>(std::lround(from + (to - from) * t)); };
  return qRgba(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)),
               channel(qAlpha(a), qAlpha(b)));
}

}  // namespace

// A rectangular path gradient: the colour depends on max(|dx| / half width, |dy| / half
// height) from the centre, so its lines of equal colour are rectangles. QPainter has no
// such gradient; it is drawn as a texture of the unit square, one texel per world unit.
QBrush TGdipBrush::RectangularGradient(const QColor& center, const QColor& surround, const QRectF& rect,
                                       const QTransform& unitToWorld) const {
  // Texels per side are the extent rounded up, kept between 2 and 1024. For example, a 300.2-wide
  // rectangle gets 301 columns, and a 5000-high one gets 1024 rows.
  const auto texels = [](double extent) { return std::clamp(static_cast<int>(std::ceil(extent)), 2, 1024); };
  // One texture is cached per brush and rebuilt only when a colour or a texel count changes.
  TPathGradientTexture& cache = FPathGradientTexture;
  const int width = texels(rect.width()), height = texels(rect.height());
  const QRgb inner = qPremultiply(center.rgba()), outer = qPremultiply(surround.rgba());
  if (cache.Image.isNull() || cache.Center != inner || cache.Surround != outer || cache.Image.width() != width ||
      cache.Image.height() != height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A texel takes the colour of the larger of its column's and its row's distance, so the
    // colours are worked out once per column and once per row.
    std::vector<double> across(static_cast<size_t>(width));
    std::vector<QRgb> columnColour(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
      // This is the distance from the centre as a fraction of the half width, sampled at texel
      // centres. For width 4, x = 0 to 3 gives 0.75, 0.25, 0.25 and 0.75.
      across[static_cast<size_t>(x)] = std::abs(2 * (x + 0.5) / width - 1);
      columnColour[static_cast<size_t>(x)] = Interpolate(inner, outer, across[static_cast<size_t>(x)]);
    }
    for (int y = 0; y < height; ++y) {
      const double v = std::abs(2 * (y + 0.5) / height - 1);
      const QRgb rowColour = Interpolate(inner, outer, v);
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < width; ++x)
        line[x] = v >= across[static_cast<size_t>(x)] ? rowColour : columnColour[static_cast<size_t>(x)];
    }
    cache = TPathGradientTexture{inner, outer, image};
  }
  QBrush brush(cache.Image);
  // Scaling by 1/width and 1/height shrinks the whole texture into the unit square before
  // unitToWorld stretches it over the rectangle. The texture brush tiles, so it repeats only
  // outside the rectangle.
  brush.setTransform(QTransform::fromScale(1.0 / width, 1.0 / height) * unitToWorld);
  return brush;
}

// The gradient over the gradient rectangle: drawn in the unit square mapped onto the
// rectangle and turned by the rotation of the brush position.
TGPNativeBrush TGdipBrush::GradientBrush(const QColor& color1, const QColor& color2) const {
  const QRectF& rect = FGradientRect;
  const TDgrGradientMode mode = GradientMode();
  // An empty, negative or NaN-sized rectangle gives a plain brush of the first colour.
  if (!(rect.width() > 0 && rect.height() > 0)) return OneBrush(QBrush(color1));
  // Maps the unit square onto the rectangle, then applies the brush rotation. For example, rect
  // (10, 20, 100, 50) sends unit point (1, 1) to (110, 70) before rotation.
  const QTransform toWorld = QTransform(rect.width(), 0, 0, rect.height(), rect.x(), rect.y()) * FRotMatrix;
  const auto linear = [&](QPointF from, QPointF to, const QColor& start, const QColor& end) {
    return OneBrush(LinearBrush(from, to, {{0.0, start}, {1.0, end}}, toWorld));
  };
  const auto peaked = [&](QPointF from, QPointF to, const QColor& edges, const QColor& middle) {
    // Three stops put the edge colour at both ends and the middle colour halfway.
    return OneBrush(LinearBrush(from, to, {{0.0, edges}, {0.5, middle}, {1.0, edges}}, toWorld));
  };
  const QPointF topLeft(0, 0), topRight(1, 0), bottomLeft(0, 1), bottomRight(1, 1);
  switch (mode) {
    // Each linear mode picks an axis or a diagonal of the unit square. Reversed modes swap the
    // colours rather than the endpoints.
    case gmTopBottom: return linear(topLeft, bottomLeft, color1, color2);
    case gmBottomTop: return linear(topLeft, bottomLeft, color2, color1);
    case gmLeftRight: return linear(topLeft, topRight, color1, color2);
    case gmRightLeft: return linear(topLeft, topRight, color2, color1);
    case gmLeftTop: return linear(topLeft, bottomRight, color1, color2);
    case gmRightBottom: return linear(topLeft, bottomRight, color2, color1);
    case gmRightTop: return linear(topRight, bottomLeft, color1, color2);
    case gmLeftBottom: return linear(topRight, bottomLeft, color2, color1);
    case gmInOut: return OneBrush(RectangularGradient(color1, color2, rect, toWorld));
    case gmOutIn: return OneBrush(RectangularGradient(color2, color1, rect, toWorld));
    // Horz modes vary from top to bottom, and Vert modes from left to right. InOut modes put the
    // first colour in the middle, as gmInOut puts it at the centre.
    case gmHorzInOut: return peaked(topLeft, bottomLeft, color2, color1);
    case gmHorzOutIn: return peaked(topLeft, bottomLeft, color1, color2);
    case gmVertInOut: return peaked(topLeft, topRight, color2, color1);
    case gmVertOutIn: return peaked(topLeft, topRight, color1, color2);
  }
  // Reached only for a mode value outside the listed cases.
  return OneBrush(QBrush(color1));
}

TGPNativeBrush TGdipBrush::BuildBrush() const {
  const QColor fore = DgrColorWithAlpha(Color(), ForeAlpha());
  const QColor back = DgrColorWithAlpha(Color2(), BackAlpha());
  switch (BrushMode()) {
    // Clear mode gives a default-constructed native brush. A texture without an image and a solid
    // colour with zero alpha give the same.
    case bmClear: return {};
    case bmHatch: {
      TGPNativeBrush brush = OneBrush(QBrush(HatchImage(FHatchStyle, fore, back)));
      // Hatch brushes are the only brushes that set DeviceAligned, and they get no transform from
      // the brush position.
      brush.DeviceAligned = true;
      return brush;
    }
    case bmGradient: return GradientBrush(fore, back);
    case bmTexture: {
      const QImage& image = static_cast<const TGdipPicture*>(Texture())->GPImage();
      if (image.isNull()) return {};
      QBrush brush(image);
      // A texture is only moved to the rectangle's top-left and rotated, not scaled to the
      // rectangle, so its image keeps its own pixel size in world units.
      brush.setTransform(QTransform::fromTranslate(FGradientRect.x(), FGradientRect.y()) * FRotMatrix);
      return OneBrush(brush);
    }
    default: return fore.alpha() == 0 ? TGPNativeBrush{} : OneBrush(QBrush(fore));
  }
}

const TGPNativeBrush& TGdipBrush::GPBrush() const {
  // The brush is built on first request and kept until Changed resets FGPBrush.
  if (!FGPBrush) FGPBrush = BuildBrush();
  return *FGPBrush;
}

void TGdipBrush::Changed() {
  // The cache is dropped before notifying, as in the pen.
  FGPBrush.reset();
  TDgrBrush::Changed();
}

std::unique_ptr<TDgrPicture> TGdipBrush::CreateTexture() const { return std::make_unique<TGdipPicture>(); }

void TGdipBrush::DoUpdateBrushPosition(const TSquare& rect, double angle, const TDot& center) {
  // Stores the rectangle as left, top, width and height, which can be negative if Right or Bottom
  // is smaller. GradientBrush then falls back to a solid brush.
  FGradientRect = QRectF(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
  FRotMatrix.reset();
  // A zero or non-finite angle leaves the identity, so no rotation is applied.
  if (angle != 0 && std::isfinite(angle)) {
    QTransform rotation;
    rotation.rotate(angle);
    // Rotates by angle degrees about center. The point is moved to the origin, rotated, then moved
    // back, since QTransform products apply left to right.
    FRotMatrix = QTransform::fromTranslate(-center.X, -center.Y) * rotation *
                 QTransform::fromTranslate(center.X, center.Y);
  }
}

// Only hatch styles are mapped. Any other style leaves FHatchStyle as it was.
void TGdipBrush::AssignPlatformStyle(TBrushStyle style) {
  switch (style) {
    case bsHorizontal: FHatchStyle = ghsHorizontal; break;
    case bsVertical: FHatchStyle = ghsVertical; break;
    case bsFDiagonal: FHatchStyle = ghsForwardDiagonal; break;
    case bsBDiagonal: FHatchStyle = ghsBackwardDiagonal; break;
    case bsCross: FHatchStyle = ghsCross; break;
    case bsDiagCross: FHatchStyle = ghsDiagonalCross; break;
    default: break;
  }
}

void TGdipBrush::Assign(const TPersistent* source) {
  TDgrBrush::Assign(source);
  // The hatch style is copied only from another TGdipBrush, after the base fields.
  if (const auto* brush = qobject_cast<const TGdipBrush*>(source)) SetHatchStyle(brush->FHatchStyle);
}

// -------------------------------------------------------------------------- TGdipGraphicsPath

TGdipGraphicsPath::TGdipGraphicsPath() { FGPPath.setFillRule(Qt::OddEvenFill); }

// Joins the next segment to the open figure, drawing a line to its start only when the path is not
// already there. Otherwise a new subpath starts with moveTo. For example, AddLine (0,0)-(1,0) then
// AddLine (1,0)-(1,1) gives one figure with no extra segment.
void TGdipGraphicsPath::ContinueAt(double x, double y) {
  const QPointF point(x, y);
  if (FFigureOpen && !FGPPath.isEmpty()) {
    if (FGPPath.currentPosition() != point) FGPPath.lineTo(point);
    return;
  }
  FGPPath.moveTo(point);
  FFigureOpen = true;
}

int TGdipGraphicsPath::AddLine(double x1, double y1, double x2, double y2) {
  ContinueAt(x1, y1);
  FGPPath.lineTo(x2, y2);
  // A status of 0 means success here and in the other path methods.
  return 0;
}

int TGdipGraphicsPath::AddLines(const TDotArray& points) {
  // An empty list is refused with InvalidParameter and leaves the path unchanged. A single point
  // only moves to or joins at that point.
  if (points.empty()) return InvalidParameter;
  ContinueAt(points.front().X, points.front().Y);
  for (size_t i = 1; i < points.size(); ++i) FGPPath.lineTo(points[i].X, points[i].Y);
  return 0;
}

int TGdipGraphicsPath::AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                 double y4) {
  ContinueAt(x1, y1);
  FGPPath.cubicTo(x2, y2, x3, y3, x4, y4);
  return 0;
}

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// An arc from one axis of its ellipse to another (a round rectangle's corner, a whole
// ellipse) is a run of quarters, each the standard cubic Bezier QPainterPath::arcTo builds
// for it: no trigonometry needed. Quadrant q starts at q * 90 degrees.
struct TQuarterArcs {
  // The quadrant, 0 to 3, where the first quarter starts.
  int FirstQuadrant = 0;
  // The number of quarter arcs to draw. AddArc's clamp keeps it between 1 and 4.
  int Count = 0;
  // Set to +1 to step to higher quadrants for a positive sweep, or -1 to step backwards.
  int Direction = 1;
};

// Quarters are used only for a non-zero sweep where both angles are whole multiples of 90. A start
// beyond ±1e9 is refused before llround. For example, start -90 and sweep 180 give first = ((-1 %
// 4) + 4) % 4 = 3, Count 2, Direction 1.
std::optional<TQuarterArcs> QuarterArcs(double startAngle, double sweep) {
  if (sweep == 0 || std::abs(startAngle) > 1e9 || std::fmod(startAngle, 90.0) != 0 || std::fmod(sweep, 90.0) != 0)
    return std::nullopt;
  const int first = static_cast<int>((std::llround(startAngle / 90) % 4 + 4) % 4);
  return TQuarterArcs{first, static_cast<int>(std::abs(sweep) / 90), sweep > 0 ? 1 : -1};
}

// These are the cosine and sine of q × 90 degrees for quadrants 0 to 3.
constexpr double kQuadrantCos[4] = {1, 0, -1, 0};
constexpr double kQuadrantSin[4] = {0, 1, 0, -1};
// QPainterPath's distance of a quarter circle's control points from its ends, radius 1.
constexpr double kQuarterKappa = 0.5522847498;

}  // namespace

int TGdipGraphicsPath::AddArc(double x, double y, double width, double height, double startAngle,
                              double sweepAngle) {
  // A zero, negative or NaN size, or a non-finite angle, is refused with InvalidParameter.
  if (!(width > 0 && height > 0) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle)) return InvalidParameter;
  const double rx = width / 2, ry = height / 2;
  const double cx = x + rx, cy = y + ry;
  // Sweeps beyond a full turn are cut to one turn.
  const double sweep = std::clamp(sweepAngle, -360.0, 360.0);
  if (const std::optional<TQuarterArcs> quarters = QuarterArcs(startAngle, sweep)) {
    const auto onEllipse = [&](int q) { return QPointF(cx + rx * kQuadrantCos[q], cy + ry * kQuadrantSin[q]); };
    // The derivative by the angle in radians: a quarter's control points lie kappa times it
    // from its ends.
    const auto tangent = [&](int q) { return QPointF(-rx * kQuadrantSin[q], ry * kQuadrantCos[q]); };
    // A negative sweep runs the quarters backwards, so the control points lie on the other side of
    // each end.
    const double kappa = kQuarterKappa * quarters->Direction;
    int q = quarters->FirstQuadrant;
    const QPointF start = onEllipse(q);
    ContinueAt(start.x(), start.y());
    for (int i = 0; i < quarters->Count; ++i) {
      // The quadrant wraps around, so 3 + 1 gives 0 and 0 - 1 gives 3.
      const int next = (q + quarters->Direction + 4) % 4;
      // For a unit circle at the origin, quadrant 0 to 1 gives controls (1, 0.552) and (0.552, 1),
      // ending at (0, 1).
      FGPPath.cubicTo(onEllipse(q) + kappa * tangent(q), onEllipse(next) - kappa * tangent(next), onEllipse(next));
      q = next;
    }
    return 0;
  }
  const double start = EllipseParameter(startAngle, rx, ry);
  // A full turn takes start + sweep directly, keeping its 360-degree span. Other ends go through
  // EllipseParameter like the start.
  const double end = std::abs(sweep) == 360.0 ? start + sweep : EllipseParameter(startAngle + sweep, rx, ry);
  // Joins the open figure at the arc's first point, so the arcTo below continues from there.
  ContinueAt(cx + rx * std::cos(Radians(start)), cy + ry * std::sin(Radians(start)));
  // Qt counts angles counter-clockwise on screen.
  FGPPath.arcTo(QRectF(x, y, width, height), -start, -(end - start));
  return 0;
}

int TGdipGraphicsPath::AddEllipse(double x, double y, double width, double height) {
  FGPPath.addEllipse(QRectF(x, y, width, height));
  // A closed ellipse ends the open figure, so the next segment starts a new one. The same holds
  // for polygons and rectangles.
  FFigureOpen = false;
  return 0;
}

int TGdipGraphicsPath::AddPolygon(const TDotArray& points) {
  if (points.empty()) return InvalidParameter;
  QPolygonF polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const TDot& p : points) polygon << QPointF(p.X, p.Y);
  FGPPath.addPolygon(polygon);
  // addPolygon leaves the last edge open, so closeSubpath adds it.
  FGPPath.closeSubpath();
  FFigureOpen = false;
  return 0;
}

int TGdipGraphicsPath::AddRectangle(const TSquare& rect) {
  FGPPath.addRect(QRectF(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top));
  FFigureOpen = false;
  return 0;
}

int TGdipGraphicsPath::AddRoundRect(double x1, double y1, double x2, double y2, double x3, double y3) {
  // Negative and NaN corner sizes count as no corner ellipse too.
  if (!(x3 > 0 && y3 > 0)) {
    // Without a corner ellipse the corners are sharp.
    AddLines({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    return 0;
  }
  // Each corner arc joins the open figure through ContinueAt, which draws the straight edges
  // between corners. The last edge back to the first corner appears only after CloseFigure.
  for (const TCornerArc& arc : RoundRectCornerArcs(x1, y1, x2, y2, x3, y3))
    AddArc(arc.Box.Left, arc.Box.Top, arc.Box.Width(), arc.Box.Height(), arc.StartAngle, arc.SweepAngle);
  return 0;
}

// The argument is ignored. Only an open, non-empty figure is closed.
int TGdipGraphicsPath::CloseFigure(bool) {
  if (FFigureOpen && !FGPPath.isEmpty()) FGPPath.closeSubpath();
  FFigureOpen = false;
  return 0;
}

int TGdipGraphicsPath::StartFigure() {
  // The figure is ended without closing it, so the next segment starts with moveTo.
  FFigureOpen = false;
  return 0;
}

std::unique_ptr<TDgrRegion> TGdipGraphicsPath::CreateRegion() const { return std::make_unique<TGdipRegion>(FGPPath); }

int TGdipGraphicsPath::GetPointCount() const {
  // Counts QPainterPath elements, so a moveTo counts one and each cubic counts three.
  return FGPPath.isEmpty() ? 0 : static_cast<int>(FGPPath.elementCount());
}

// The test uses the path's current fill rule.
bool TGdipGraphicsPath::IsVisible(double x, double y) const { return FGPPath.contains(QPointF(x, y)); }

int TGdipGraphicsPath::Reset() {
  // A fresh path with the odd-even rule matches the constructor, so a reset drops a winding fill
  // mode.
  FGPPath = QPainterPath();
  FGPPath.setFillRule(Qt::OddEvenFill);
  FFigureOpen = false;
  return 0;
}

int TGdipGraphicsPath::SetFillMode(TFillMode fillMode) {
  FGPPath.setFillRule(fillMode == fmWinding ? Qt::WindingFill : Qt::OddEvenFill);
  return 0;
}

// Every point is mapped, and the open-figure flag is kept.
void TGdipGraphicsPath::Transform(const QTransform& transform) { FGPPath = transform.map(FGPPath); }

// -------------------------------------------------------------------------------- TGdipRegion

std::optional<QRegion> TGdipRegion::GetHRGN(const TDgrCanvas& canvas) const {
  // Only a TGPCanvas with graphics supplies the world-to-device transform. Any other canvas yields
  // no region.
  const auto* gpCanvas = qobject_cast<const TGPCanvas*>(&canvas);
  TGPGraphics* graphics = gpCanvas ? gpCanvas->GPGraphics() : nullptr;
  if (!graphics) return std::nullopt;
  const QPainterPath device = graphics->WorldToDevice().map(FGPRegion);
  const Qt::FillRule rule = device.fillRule();
  QRegion region;
  // Fill polygons are rounded to integer device points. Odd-even parts are XORed so overlaps
  // cancel, and winding parts are united.
  for (const QPolygonF& polygon : device.toFillPolygons()) {
    const QRegion part(polygon.toPolygon(), rule);
    region = rule == Qt::OddEvenFill ? region.xored(part) : region.united(part);
  }
  return region;
}

bool TGdipRegion::IsVisible(const TSquare& rect) const {
  // True when the path's filled area meets the rectangle.
  return FGPRegion.intersects(QRectF(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top));
}
