// Pens, brushes, paths and regions of the Cairo engine.
#include "drawing/Direct2dClasses.h"
#include "drawing/ImageDecoding.h"

#include "geometry/BlockShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Status of an operation refused for invalid arguments.
constexpr int InvalidParameter = 2;

// Clamps the transparency percentage and turns it into a Cairo alpha, so 0 gives 1.0, 100 gives
// 0.0 and 25 gives 0.75.
double Opacity(int transparency) { return (100 - ClampTransparency(transparency)) / 100.0; }

// QTransform maps x' = m11·x + m21·y + dx and y' = m12·x + m22·y + dy, so m12 goes to Cairo's yx
// and m21 to its xy; any projective terms of the QTransform are dropped.
cairo_matrix_t ToCairo(const QTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
  return m;
}

// Device pixels per world unit under the context's transform (geometric mean of the axes).
double DeviceScale(cairo_t* context) {
  cairo_matrix_t m;
  cairo_get_matrix(context, &m);
  // The square root of the absolute determinant gives one figure for both axes. For example, a
  // scale of 2 on x and 8 on y gives 16 under the root, so 4; a rotation leaves the result
  // unchanged.
  return std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
}

}  // namespace

// ------------------------------------------------------------------------------------ TD2DPen

namespace {

// Dash patterns in pen widths: the renderer's dashes of 2 and gaps of 2 with square dash
// caps, drawn with flat ends (each dash half a width longer at both ends).
std::vector<double> DashPattern(TPenStyle style) {
  // Any style not listed, such as a solid pen, gets an empty pattern, which ApplyTo passes to
  // Cairo as "no dashing".
  switch (style) {
    case psDash: return {3, 1};
    case psDot: return {1, 1};
    case psDashDot: return {3, 1, 1, 1};
    case psDashDotDot: return {3, 1, 1, 1, 1, 1};
    default: return {};
  }
}

}  // namespace

// Sets the source colour, width, caps, joins and dashes on the context. It returns false when the
// stroke would show nothing, so the caller can skip stroking.
bool TD2DPen::ApplyTo(cairo_t* context) const {
  if (FPenStyle == psClear) return false;
  const QColor color = DgrColorWithAlpha(Color(), 255);
  const double opacity = Opacity(Transparency());
  if (color.alpha() == 0 || opacity <= 0) return false;
  cairo_set_source_rgba(context, color.redF(), color.greenF(), color.blueF(), opacity);
  const double scale = DeviceScale(context);
  // A degenerate or non-finite transform leaves no sensible device width to compare against, so
  // nothing is stroked.
  if (!(scale > 0) || !std::isfinite(scale)) return false;
  // A non-finite or non-positive width becomes 0, which the next step lifts to one device pixel.
  double width = std::isfinite(Width()) && Width() > 0 ? Width() : 0;
  // Thinner than a device pixel: one device pixel wide.
  if (width * scale < 1) width = 1 / scale;
  // For example, width 0.2 at a device scale of 2 gives 0.4 pixels, which is under 1, so the width
  // becomes 0.5 world units.
  cairo_set_line_width(context, width);
  cairo_set_line_cap(context, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(context, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(context, 10);
  std::vector<double> dashes = DashPattern(FPenStyle);
  // Scales the pattern from pen widths to world units. A psDash pen 2 wide gets dashes of 6 and
  // gaps of 2.
  for (double& dash : dashes) dash *= width;
  // An empty pattern gives a count of 0, which switches dashing off and clears any dashes a
  // previous pen left on the same context.
  cairo_set_dash(context, dashes.data(), static_cast<int>(dashes.size()), 0);
  return true;
}

void TD2DPen::Assign(const TPersistent* source) {
  TDgrPen::Assign(source);
  // The pen style is copied only when the source is also a TD2DPen; otherwise only the base
  // class's fields are taken.
  if (const auto* pen = qobject_cast<const TD2DPen*>(source)) SetPenStyle(pen->FPenStyle);
}

// ---------------------------------------------------------------------------------- TD2DBrush

namespace {

// Decides the 8×8 hatch cell pixel by pixel. For example, bsFDiagonal sets (0,0) through (7,7),
// and bsCross sets row 3 and column 4.
bool HatchPixel(TBrushStyle style, int column, int row) {
  switch (style) {
    case bsHorizontal: return row == 3;
    case bsVertical: return column == 4;
    case bsFDiagonal: return column == row;
    case bsBDiagonal: return column == 7 - row;
    case bsCross: return row == 3 || column == 4;
    case bsDiagCross: return column == row || column == 7 - row;
    default: return false;
  }
}

// The hatch on opaque white, with the opacity applied.
QImage HatchImage(TBrushStyle style, const QColor& color, double opacity) {
  // Qt's premultiplied ARGB32 has the same 32-bit native layout as CAIRO_FORMAT_ARGB32, so
  // ImagePattern can read these bits directly.
  QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
  // The opacity becomes an 8-bit alpha. For example, 0.75 gives lround(191.25) = 191.
  const int alpha = static_cast<int>(std::lround(opacity * 255));
  const QRgb fore = qPremultiply(qRgba(color.red(), color.green(), color.blue(), alpha));
  // The white background carries the same alpha, so the whole tile fades together rather than only
  // the hatch lines.
  const QRgb back = qPremultiply(qRgba(255, 255, 255, alpha));
  for (int row = 0; row < 8; ++row) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (int column = 0; column < 8; ++column) line[column] = HatchPixel(style, column, row) ? fore : back;
  }
  return image;
}

// A repeating pattern reading image (which must outlive the pattern) in world space.
cairo_pattern_t* ImagePattern(const QImage& image) {
  // Cairo wraps the image's bits without copying them. This is why the caller keeps the image in
  // FPatternImage for as long as the pattern exists.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(const_cast<uchar*>(image.constBits()), CAIRO_FORMAT_ARGB32, image.width(),
                                          image.height(), static_cast<int>(image.bytesPerLine()));
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  // The pattern holds its own reference to the surface, so this releases only the local reference.
  cairo_surface_destroy(surface);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  return pattern;
}

// The stop's alpha is the colour's own alpha multiplied by the brush opacity.
void AddStop(cairo_pattern_t* pattern, double offset, const QColor& color, double opacity) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, color.redF(), color.greenF(), color.blueF(),
                                    color.alphaF() * opacity);
}

}  // namespace

TD2DBrush::TD2DBrush() = default;

TD2DBrush::~TD2DBrush() { DropBrush(); }

// FD2DBrush, FBuilt and FPatternImage are caches changed from const methods. The pattern is
// destroyed before the image it reads is released, and FBuilt is cleared so the next D2DBrush call
// builds again.
void TD2DBrush::DropBrush() const {
  if (FD2DBrush) cairo_pattern_destroy(FD2DBrush);
  FD2DBrush = nullptr;
  FBuilt = false;
  FPatternImage = QImage();
}

// Pattern space is the unit gradient (linear: along its axis; radial: the unit circle at the
// origin) mapped onto world units; Cairo's pattern matrix maps the other way.
cairo_pattern_t* TD2DBrush::GradientBrush(double opacity) const {
  const TSquare& r = FGradientRect;
  const TDgrGradientMode mode = GradientMode();
  QColor first = DgrColorWithAlpha(Color(), 255);
  QColor second = DgrColorWithAlpha(Color2(), 255);
  // Offset 0 lies at the centre of a radial gradient. The out-in modes therefore swap the colours
  // so that Color2 sits at the centre and Color at the rim.
  if (mode == gmOutIn || mode == gmHorzOutIn || mode == gmVertOutIn) std::swap(first, second);
  const double w = r.Right - r.Left, h = r.Bottom - r.Top;
  // An empty, inverted or non-finite rectangle cannot carry a gradient, so the first colour is
  // used as a solid fill.
  if (!(w > 0 && h > 0) || !IsFinite(r)) {
    cairo_pattern_t* solid = cairo_pattern_create_rgba(first.redF(), first.greenF(), first.blueF(), first.alphaF() * opacity);
    return solid;
  }
  // Linear gradients run in the unit square stretched over the rectangle, as the default
  // engine lays them out (so the diagonal ones join the corners at the rectangle's slant).
  cairo_pattern_t* pattern = nullptr;
  // Maps the unit square onto the rectangle: (0,0) goes to (Left,Top) and (1,1) goes to
  // (Right,Bottom).
  QTransform toWorld(w, 0, 0, h, r.Left, r.Top);
  const auto linear = [&](double x0, double y0, double x1, double y1) {
    pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
  };
  const auto radial = [&](double rx, double ry) {
    pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    // The unit circle is scaled by rx and ry and then centred on the rectangle. For a 100×40
    // rectangle, gmInOut gives radii of 50 and 20, an ellipse touching all four edges.
    toWorld = QTransform::fromScale(rx, ry) * QTransform::fromTranslate((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  };
  switch (mode) {
    case gmTopBottom: linear(0, 0, 0, 1); break;
    case gmBottomTop: linear(0, 1, 0, 0); break;
    case gmLeftRight: linear(0, 0, 1, 0); break;
    case gmRightLeft: linear(1, 0, 0, 0); break;
    case gmLeftTop: linear(0, 0, 1, 1); break;
    case gmRightTop: linear(1, 0, 0, 1); break;
    case gmLeftBottom: linear(0, 1, 1, 0); break;
    case gmRightBottom: linear(1, 1, 0, 0); break;
    case gmInOut:
    case gmOutIn: radial(w / 2, h / 2); break;
    case gmHorzInOut:
    case gmHorzOutIn: radial(w, h / 2); break;
    case gmVertInOut:
    case gmVertOutIn: radial(w / 2, h); break;
  }
  // A mode not listed in the switch falls back to a top-to-bottom gradient, so the pattern is
  // never null past this point.
  if (!pattern) linear(0, 0, 0, 1);
  AddStop(pattern, 0, first, opacity);
  AddStop(pattern, 1, second, opacity);
  // With PAD, points outside the 0–1 range take the end colours instead of repeating.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  bool invertible = false;
  // QTransform applies the left operand first, so the unit shape is placed in the rectangle and
  // then rotated about the brush centre. The inverse maps world space back to pattern space, which
  // is the direction Cairo expects. If no inverse exists, the pattern keeps its identity matrix.
  const QTransform toPattern = (toWorld * FRotMatrix).inverted(&invertible);
  if (invertible) {
    const cairo_matrix_t matrix = ToCairo(toPattern);
    cairo_pattern_set_matrix(pattern, &matrix);
  }
  return pattern;
}

// Returns null whenever the brush would paint nothing: zero opacity, bmClear, an empty texture, or
// a fully transparent solid colour.
cairo_pattern_t* TD2DBrush::BuildBrush() const {
  const double opacity = Opacity(Transparency());
  if (opacity <= 0) return nullptr;
  const QColor color = DgrColorWithAlpha(Color(), 255);
  switch (BrushMode()) {
    case bmClear: return nullptr;
    case bmHatch:
      // The tile is stored in the member, not a local, because the pattern reads its bits until
      // DropBrush runs.
      FPatternImage = HatchImage(FBrushStyle, color, opacity);
      return ImagePattern(FPatternImage);
    case bmGradient: return GradientBrush(opacity);
    case bmTexture: {
      // The texture is cast to TD2DPicture, the kind of picture CreateTexture makes.
      const QImage& image = static_cast<const TD2DPicture*>(Texture())->D2DImage();
      if (image.isNull()) return nullptr;
      // A partly transparent brush uses a faded copy of the texture; a fully opaque one uses the
      // texture image itself.
      FPatternImage = opacity < 1 ? FadedImage(image, Transparency()) : image;
      return ImagePattern(FPatternImage);
    }
    default:
      if (color.alpha() == 0) return nullptr;
      // A solid fill takes the brush opacity as its alpha.
      return cairo_pattern_create_rgba(color.redF(), color.greenF(), color.blueF(), opacity);
  }
}

cairo_pattern_t* TD2DBrush::D2DBrush() const {
  // FBuilt is kept apart from the pointer so that a brush that paints nothing is built once,
  // instead of being rebuilt on every call because its result is null.
  if (!FBuilt) {
    FD2DBrush = BuildBrush();
    FBuilt = true;
  }
  return FD2DBrush;
}

bool TD2DBrush::ApplyTo(cairo_t* context) const {
  cairo_pattern_t* pattern = D2DBrush();
  // A null pattern means there is nothing to fill, and the context's source is left unchanged.
  if (!pattern) return false;
  cairo_set_source(context, pattern);
  return true;
}

void TD2DBrush::Changed() {
  // The cached pattern is dropped before the base class announces the change, so anything reacting
  // to it builds from the new settings.
  DropBrush();
  TDgrBrush::Changed();
}

std::unique_ptr<TDgrPicture> TD2DBrush::CreateTexture() const { return std::make_unique<TD2DPicture>(); }

// Stores the gradient rectangle and a rotation about center, made by moving the centre to the
// origin, rotating, and moving it back. An angle of 0 or a non-finite angle leaves the identity.
// The cached pattern is dropped because the geometry is baked into its matrix.
void TD2DBrush::DoUpdateBrushPosition(const TSquare& rect, double angle, const TDot& center) {
  FGradientRect = rect;
  FRotMatrix.reset();
  if (angle != 0 && std::isfinite(angle)) {
    QTransform rotation;
    rotation.rotate(angle);
    FRotMatrix = QTransform::fromTranslate(-center.X, -center.Y) * rotation * QTransform::fromTranslate(center.X, center.Y);
  }
  DropBrush();
}

void TD2DBrush::Assign(const TPersistent* source) {
  TDgrBrush::Assign(source);
  if (const auto* brush = qobject_cast<const TD2DBrush*>(source)) SetBrushStyle(brush->FBrushStyle);
}

// --------------------------------------------------------------------------- TD2DGraphicsPath

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

// Joins the open figure with a line, skipping the line if the pen already stands at the point.
// Otherwise it starts a new figure with a move. For example, AddLine(0,0,10,0) followed by
// AddLine(10,0,10,10) gives one move and two lines.
void TD2DGraphicsPath::ContinueAt(const QPointF& point) {
  if (FFigureOpen) {
    if (FPosition != point) LineTo(point);
    return;
  }
  FSegments.push_back({TSegment::skMove, {point}});
  FPosition = point;
  FFigureOpen = true;
}

void TD2DGraphicsPath::LineTo(const QPointF& point) {
  FSegments.push_back({TSegment::skLine, {point}});
  FPosition = point;
  // Each line adds to the count here; curves are counted by their callers once per call, not once
  // per cubic piece.
  ++FSegmentCount;
}

void TD2DGraphicsPath::CurveTo(const QPointF& c1, const QPointF& c2, const QPointF& end) {
  FSegments.push_back({TSegment::skCurve, {c1, c2, end}});
  FPosition = end;
}

int TD2DGraphicsPath::AddLine(double x1, double y1, double x2, double y2) {
  ContinueAt(QPointF(x1, y1));
  LineTo(QPointF(x2, y2));
  return 0;
}

int TD2DGraphicsPath::AddLines(const TDotArray& points) {
  // An empty point list is refused and leaves the path unchanged.
  if (points.empty()) return InvalidParameter;
  ContinueAt(QPointF(points.front().X, points.front().Y));
  for (size_t i = 1; i < points.size(); ++i) LineTo(QPointF(points[i].X, points[i].Y));
  return 0;
}

int TD2DGraphicsPath::AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                double y4) {
  ContinueAt(QPointF(x1, y1));
  CurveTo(QPointF(x2, y2), QPointF(x3, y3), QPointF(x4, y4));
  ++FSegmentCount;
  return 0;
}

// Cubic pieces of at most 90 degrees each.
void TD2DGraphicsPath::ArcSegments(const QPointF& center, double rx, double ry, double t0, double t1) {
  // Splits the sweep into pieces of at most 90 degrees. A sweep of 180 gives 2 pieces and 270.5
  // gives 4. The small epsilon stops an exact 90 from rounding up to 2 pieces, and a zero sweep
  // still gets 1 piece.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(t1 - t0) / 90.0 - 1e-9)));
  const double step = Radians(t1 - t0) / pieces;
  // This is the usual cubic control length for a circular piece, about 0.5523 for 90 degrees. For
  // a negative step, k is negative, which turns the tangents around.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = Radians(t0);
  for (int i = 0; i < pieces; ++i) {
    const double b = a + step;
    const QPointF p0(center.x() + rx * std::cos(a), center.y() + ry * std::sin(a));
    const QPointF p3(center.x() + rx * std::cos(b), center.y() + ry * std::sin(b));
    // The control points lie along the ellipse's tangent (its derivative in the parameter) at each
    // end, scaled by k.
    const QPointF c1 = p0 + QPointF(-rx * std::sin(a), ry * std::cos(a)) * k;
    const QPointF c2 = p3 - QPointF(-rx * std::sin(b), ry * std::cos(b)) * k;
    CurveTo(c1, c2, p3);
    a = b;
  }
}

int TD2DGraphicsPath::AddArc(double x, double y, double width, double height, double startAngle, double sweepAngle) {
  // A non-positive size or a non-finite angle is refused, and the path is left unchanged.
  if (!(width > 0 && height > 0) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle)) return InvalidParameter;
  double sweep = std::clamp(sweepAngle, -360.0, 360.0);
  // A whole turn (or none) would end where it starts: a hair less is drawn.
  if (std::fmod(sweep, 360.0) == 0) sweep = sweep >= 0 ? sweep - 0.001 : sweep + 0.001;
  const double rx = width / 2, ry = height / 2;
  const QPointF center(x + rx, y + ry);
  const double start = EllipseParameter(startAngle, rx, ry);
  // For sweeps beyond 359 degrees, the end is start plus sweep in parameter degrees. For example,
  // a sweep of 360 becomes 359.999, which runs almost a full turn.
  const double end = std::abs(sweep) > 359 ? start + sweep : EllipseParameter(startAngle + sweep, rx, ry);
  // Moves to the arc's start point, or draws a line to it from the open figure.
  ContinueAt(QPointF(center.x() + rx * std::cos(Radians(start)), center.y() + ry * std::sin(Radians(start))));
  ArcSegments(center, rx, ry, start, end);
  ++FSegmentCount;
  return 0;
}

// Always starts a new figure at the rightmost point, adds four 90-degree pieces and closes the
// figure. The size is not checked.
int TD2DGraphicsPath::AddEllipse(double x, double y, double width, double height) {
  const double rx = width / 2, ry = height / 2;
  const QPointF center(x + rx, y + ry);
  FFigureOpen = false;
  ContinueAt(QPointF(center.x() + rx, center.y()));
  ArcSegments(center, rx, ry, 0, 360);
  FSegments.push_back({TSegment::skClose, {}});
  // With the figure closed, the next add call begins with a move rather than a joining line.
  FFigureOpen = false;
  ++FSegmentCount;
  return 0;
}

int TD2DGraphicsPath::AddPolygon(const TDotArray& points) {
  if (points.empty()) return InvalidParameter;
  // Forcing a new figure keeps the polygon from joining a figure that was already open.
  FFigureOpen = false;
  AddLines(points);
  return CloseFigure(true);
}

int TD2DGraphicsPath::AddRectangle(const TSquare& rect) {
  // The four corners are listed from the top-left, going right, then down, then left.
  return AddPolygon({{rect.Left, rect.Top}, {rect.Right, rect.Top}, {rect.Right, rect.Bottom}, {rect.Left, rect.Bottom}});
}

int TD2DGraphicsPath::AddRoundRect(double x1, double y1, double x2, double y2, double x3, double y3) {
  // With a non-positive corner size, the four edges are added as lines. They join any open figure
  // and are not closed here.
  if (!(x3 > 0 && y3 > 0)) {
    // Without a corner ellipse the corners are sharp.
    AddLines({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    return 0;
  }
  // The figure stays open between corners, so ContinueAt joins each arc's start to the previous
  // arc's end with a straight edge.
  for (const TCornerArc& arc : RoundRectCornerArcs(x1, y1, x2, y2, x3, y3))
    AddArc(arc.Box.Left, arc.Box.Top, arc.Box.Width(), arc.Box.Height(), arc.StartAngle, arc.SweepAngle);
  return 0;
}

int TD2DGraphicsPath::CloseFigure(bool closePath) {
  // A close segment is added only when a figure is open and closing was asked for. Either way, the
  // next add starts a new figure.
  if (FFigureOpen && closePath) FSegments.push_back({TSegment::skClose, {}});
  FFigureOpen = false;
  return 0;
}

int TD2DGraphicsPath::StartFigure() {
  // Ends the figure without closing it, so the next add call starts with a move.
  FFigureOpen = false;
  return 0;
}

int TD2DGraphicsPath::Reset() {
  // Clears the segments, the transform, the open figure and the count; the fill mode is kept.
  FSegments.clear();
  FTransMatrix.reset();
  FFigureOpen = false;
  FSegmentCount = 0;
  return 0;
}

int TD2DGraphicsPath::SetFillMode(TFillMode fillMode) {
  FFillMode = fillMode;
  return 0;
}

void TD2DGraphicsPath::AppendTo(cairo_t* context) const {
  // Replaces the context's current path and sets the fill rule. Each point is then mapped through
  // FTransMatrix, with the mapping skipped when the matrix is the identity.
  cairo_new_path(context);
  cairo_set_fill_rule(context, FFillMode == fmWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  const bool identity = FTransMatrix.isIdentity();
  const auto map = [&](const QPointF& p) { return identity ? p : FTransMatrix.map(p); };
  for (const TSegment& segment : FSegments) {
    switch (segment.Kind) {
      case TSegment::skMove: {
        const QPointF p = map(segment.Points[0]);
        cairo_move_to(context, p.x(), p.y());
        break;
      }
      case TSegment::skLine: {
        const QPointF p = map(segment.Points[0]);
        cairo_line_to(context, p.x(), p.y());
        break;
      }
      case TSegment::skCurve: {
        const QPointF a = map(segment.Points[0]), b = map(segment.Points[1]), c = map(segment.Points[2]);
        cairo_curve_to(context, a.x(), a.y(), b.x(), b.y(), c.x(), c.y());
        break;
      }
      case TSegment::skClose: cairo_close_path(context); break;
    }
  }
}

namespace {

// A context for geometry queries only.
struct TScratchContext {
  // A 1×1 alpha-only surface is enough, because only path and fill geometry is asked of this
  // context, never pixels.
  TScratchContext()
      : Surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)), Context(cairo_create(Surface)) {}
  ~TScratchContext() {
    cairo_destroy(Context);
    cairo_surface_destroy(Surface);
  }
  cairo_surface_t* Surface;
  cairo_t* Context;
};

cairo_t* ScratchContext() {
  // Created on first call and then shared by every path and region. Each user clears the path
  // afterwards, so the next query starts empty.
  static TScratchContext scratch;
  return scratch.Context;
}

}  // namespace

bool TD2DGraphicsPath::IsVisible(double x, double y) const {
  if (FSegments.empty()) return false;
  cairo_t* context = ScratchContext();
  AppendTo(context);
  // The hit test uses the fill rule that AppendTo set and the path after its transform.
  const bool inside = cairo_in_fill(context, x, y);
  cairo_new_path(context);
  return inside;
}

std::unique_ptr<TDgrRegion> TD2DGraphicsPath::CreateRegion() const { return std::make_unique<TD2DRegion>(*this); }

// --------------------------------------------------------------------------------- TD2DRegion

bool TD2DRegion::IsVisible(const TSquare& rect) const {
  // An empty path is never visible. Otherwise only the bounding box of the path is tested against
  // rect.
  if (FPath.Segments().empty()) return false;
  cairo_t* context = ScratchContext();
  FPath.AppendTo(context);
  double x1, y1, x2, y2;
  cairo_path_extents(context, &x1, &y1, &x2, &y2);
  cairo_new_path(context);
  // The edges are inclusive: a path spanning x 0–10 counts as visible for a rectangle whose Left
  // is 10.
  return x1 <= rect.Right && rect.Left <= x2 && y1 <= rect.Bottom && rect.Top <= y2;
}
