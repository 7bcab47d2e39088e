/*
 * Routes the default path engine's canvas primitives, images, transforms and clips to a
 * TGPGraphics context. While an attached paint engine keeps its context alive, a canvas draws on
 * that context through a weak pointer; otherwise it draws on a context it built for its own
 * painter. TGdipPaintEngine owns its context through a shared pointer, and TGPBlockDrawer attaches
 * its canvas to that context, so the drawer's shapes go through the engine's state. Canvas
 * transforms are prepended to the context's transform, while engine transforms are appended.
 */
#include "drawing/GdipClasses.h"
#include "drawing/GdipText.h"
#include "drawing/ImageDecoding.h"

#include "platform/Canvas.h"

#include <QPainter>
#include <QVarLengthArray>
#include <cmath>

namespace {

// Status of an operation that has no graphics context to act on.
constexpr int NoGraphics = 1;

// Paths of other engines yield nullptr, and the callers below then draw nothing.
const TGdipGraphicsPath* AsGdipPath(const TDgrGraphicsPath& path) {
  return dynamic_cast<const TGdipGraphicsPath*>(&path);
}

QRectF ToRectF(const TSquare& rect) { return QRectF(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top); }

}  // namespace

// ---------------------------------------------------------------------------------- TGPCanvas

TGPCanvas::TGPCanvas(QPainter* handle)
    : TDgrCanvas(handle),
      FBrush(std::make_unique<TGdipBrush>()),
      FPen(std::make_unique<TGdipPen>()),
      FTextCache(std::make_unique<TGPTextCache>()) {
  // Without a handle there is no context of its own, and nothing is drawn until a paint engine is
  // attached.
  if (handle) FInternalGraphics = std::make_shared<TGPGraphics>(handle);
}

TGPCanvas::~TGPCanvas() = default;

void TGPCanvas::SetHandle(QPainter* value) {
  // Setting the same painter keeps the existing context, with its transform, clip and saved
  // states; a different painter gets a fresh context in its default state.
  if (value == Handle()) return;
  TDgrCanvas::SetHandle(value);
  FInternalGraphics = value ? std::make_shared<TGPGraphics>(value) : nullptr;
}

TGPGraphics* TGPCanvas::GPGraphics() const {
  // The engine's context is used while the engine still owns it, and the canvas falls back to its
  // own context once it is gone. The returned pointer stays valid only while its owner keeps the
  // context.
  if (const std::shared_ptr<TGPGraphics> attached = FTempGraphics.lock()) return attached.get();
  return FInternalGraphics.get();
}

// --- Primitives ---------------------------------------------------------------------------

void TGPCanvas::FillAndStroke(const QPainterPath& path) {
  TGPGraphics* graphics = GPGraphics();
  if (!graphics) return;
  // The fill comes first so the outline lies over its edge; each call opens and closes its own
  // painter scope.
  graphics->FillPath(path, FBrush->GPBrush());
  graphics->StrokePath(path, FPen->GPPen());
}

void TGPCanvas::DoFillPath(const TDgrGraphicsPath& path) {
  TGPGraphics* graphics = GPGraphics();
  const TGdipGraphicsPath* gdipPath = AsGdipPath(path);
  if (graphics && gdipPath) graphics->FillPath(gdipPath->GPPath(), FBrush->GPBrush());
}

void TGPCanvas::DoDrawPath(const TDgrGraphicsPath& path) {
  TGPGraphics* graphics = GPGraphics();
  const TGdipGraphicsPath* gdipPath = AsGdipPath(path);
  if (graphics && gdipPath) graphics->StrokePath(gdipPath->GPPath(), FPen->GPPen());
}

void TGPCanvas::DoRectangle(double x, double y, double width, double height) {
  QPainterPath path;
  path.addRect(QRectF(x, y, width, height));
  FillAndStroke(path);
}

void TGPCanvas::DoEllipse(double x, double y, double width, double height) {
  QPainterPath path;
  path.addEllipse(QRectF(x, y, width, height));
  FillAndStroke(path);
}

void TGPCanvas::DoPolygon(const TDotArray& points) {
  // With no points there is no path. Otherwise the closed subpath joins the last point to the
  // first, and even-odd filling leaves areas crossed an even number of times unfilled.
  if (points.empty()) return;
  QPolygonF polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const TDot& p : points) polygon << QPointF(p.X, p.Y);
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  path.addPolygon(polygon);
  path.closeSubpath();
  FillAndStroke(path);
}

void TGPCanvas::DoDrawLine(double x1, double y1, double x2, double y2) {
  TGPGraphics* graphics = GPGraphics();
  if (!graphics) return;
  graphics->StrokeLine(QLineF(x1, y1, x2, y2), FPen->GPPen());
}

void TGPCanvas::DoDrawLines(std::span<const TDot> ends) {
  TGPGraphics* graphics = GPGraphics();
  if (!graphics) return;
  QVarLengthArray<QLineF, 16> lines;
  // Points are taken in pairs: five points give two lines and the fifth is dropped. Up to 16 lines
  // need no heap allocation.
  for (size_t i = 0; i + 1 < ends.size(); i += 2)
    lines.append(QLineF(ends[i].X, ends[i].Y, ends[i + 1].X, ends[i + 1].Y));
  graphics->StrokeLines(lines, FPen->GPPen());
}

// --- Images -------------------------------------------------------------------------------

void TGPCanvas::DrawImageInRect(const TSquare& rect, const QImage& image, int transparency, bool bitmapTransparent) {
  TGPGraphics* graphics = GPGraphics();
  if (!graphics || image.isNull() || !IsFinite(rect)) return;
  // A clamped transparency of 25 gives opacity 0.75, while 100 gives 0, which DrawImage skips.
  const double opacity = (100 - ClampTransparency(transparency)) / 100.0;
  graphics->DrawImage(ToRectF(rect), bitmapTransparent ? ColorKeyedImage(image) : image, opacity);
}

void TGPCanvas::DoStretchDraw(const TSquare& rect, const TGraphic& graphic, int transparency,
                              bool bitmapTransparent) {
  TGPGraphics* graphics = GPGraphics();
  if (!graphics || graphic.Empty() || !IsFinite(rect)) return;
  const QImage image = DecodeGraphicImage(graphic);
  // Graphics that decode to a raster image take the image path; the rest fall through to draw
  // themselves.
  if (!image.isNull()) {
    DrawImageInRect(rect, image, transparency, bitmapTransparent);
    return;
  }
  // Not a raster image (a metafile): the graphic draws itself under the engine's transform.
  graphics->Paint([&](QPainter& painter) {
    // Paint takes a full scope, so whatever the graphic changes on the painter is undone
    // afterwards.
    TCanvas canvas(&painter);
    graphic.Draw(canvas, SquareToRect(rect));
  });
}

void TGPCanvas::DoStretchDrawImage(const TSquare& rect, const TDgrImage& image, int transparency,
                                   bool bitmapTransparent) {
  if (const auto* gdipImage = dynamic_cast<const TGdipImage*>(&image))
    DrawImageInRect(rect, gdipImage->GPImage(), transparency, bitmapTransparent);
}

// --- Shape mapping ------------------------------------------------------------------------

void TGPCanvas::RectsChanged(const TSquare& source, const TSquare& dest, double scaleX, double scaleY) {
  // Moves the source centre to the origin, scales, then moves it onto the destination centre. With
  // source square 0..10, destination 100..120 by 100..140 and scales 2 and 4, the corner (10, 10)
  // goes to (5, 5), then (10, 20), then (120, 140).
  const QPointF sourceCenter((source.Left + source.Right) / 2, (source.Top + source.Bottom) / 2);
  const QPointF destCenter((dest.Left + dest.Right) / 2, (dest.Top + dest.Bottom) / 2);
  FTransMatrix = QTransform::fromTranslate(-sourceCenter.x(), -sourceCenter.y()) *
                 QTransform::fromScale(scaleX, scaleY) * QTransform::fromTranslate(destCenter.x(), destCenter.y());
}

// --- Transform, clip, state ---------------------------------------------------------------

int TGPCanvas::TranslateTransform(double dx, double dy) {
  TGPGraphics* graphics = GPGraphics();
  // Prepending makes a new operation act on shape coordinates before the transforms already set;
  // without a context the canvas reports NoGraphics.
  return graphics ? graphics->TranslateTransform(dx, dy, TGPGraphics::moPrepend) : NoGraphics;
}

int TGPCanvas::ScaleTransform(double sx, double sy) {
  TGPGraphics* graphics = GPGraphics();
  return graphics ? graphics->ScaleTransform(sx, sy, TGPGraphics::moPrepend) : NoGraphics;
}

int TGPCanvas::RotateTransform(double angle) {
  TGPGraphics* graphics = GPGraphics();
  return graphics ? graphics->RotateTransform(angle, TGPGraphics::moPrepend) : NoGraphics;
}

int TGPCanvas::ResetTransform() {
  TGPGraphics* graphics = GPGraphics();
  return graphics ? graphics->ResetTransform() : NoGraphics;
}

int TGPCanvas::SetClip(const TSquare& rect) {
  TGPGraphics* graphics = GPGraphics();
  if (!graphics) return NoGraphics;
  graphics->SetClipRect(ToRectF(rect));
  return 0;
}

int TGPCanvas::SetClip(const QRegion& region) {
  TGPGraphics* graphics = GPGraphics();
  if (!graphics) return NoGraphics;
  // The region is taken as device coordinates, unaffected by the current transform.
  graphics->SetClipRegion(region);
  return 0;
}

void TGPCanvas::ClipRegion(const TDgrRegion& region) {
  TGPGraphics* graphics = GPGraphics();
  const auto* gdipRegion = dynamic_cast<const TGdipRegion*>(&region);
  // An engine region clips as its path, in world units; other regions are skipped.
  if (graphics && gdipRegion) graphics->SetClipPath(gdipRegion->GPRegion());
}

int TGPCanvas::ResetClip() {
  TGPGraphics* graphics = GPGraphics();
  if (!graphics) return NoGraphics;
  graphics->ResetClip();
  return 0;
}

void TGPCanvas::SaveDrawingState() {
  // Only the latest token is kept; restoring returns to that save and drops it along with any
  // saved after it.
  if (TGPGraphics* graphics = GPGraphics()) FDrawingState = graphics->Save();
}

void TGPCanvas::RestoreDrawingState() {
  if (TGPGraphics* graphics = GPGraphics()) graphics->Restore(FDrawingState);
}

// --- Factories ----------------------------------------------------------------------------

std::unique_ptr<TDgrPen> TGPCanvas::CreatePen() const { return std::make_unique<TGdipPen>(); }
std::unique_ptr<TDgrBrush> TGPCanvas::CreateBrush() const { return std::make_unique<TGdipBrush>(); }
std::unique_ptr<TDgrGraphicsPath> TGPCanvas::CreatePath() const { return std::make_unique<TGdipGraphicsPath>(); }
std::unique_ptr<TDgrGraphic> TGPCanvas::CreateGraphic() const { return std::make_unique<TGdipGraphic>(); }
std::unique_ptr<TDgrPaintEngine> TGPCanvas::CreatePaintEngine(QPainter* painter, const TRect& rect) const {
  return std::make_unique<TGdipPaintEngine>(painter, rect);
}

// -------------------------------------------------------------------------- TGdipPaintEngine

namespace {

QPainter* RequirePainter(QPainter* painter) {
  // Rejects a null or inactive painter before any context is built.
  if (!painter || !painter->isActive()) throw EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
  return painter;
}

}  // namespace

TGdipPaintEngine::TGdipPaintEngine(QPainter* painter, const TRect&)
    : FGPGraphics(std::make_shared<TGPGraphics>(RequirePainter(painter))) {
  // Pushes the base class's current page unit, smooth mode and text mode into the new context,
  // which starts from its own defaults.
  SetPageUnit(PageUnit());
  SetSmoothMode(SmoothMode());
  SetTextRenderingMode(TextRenderingMode());
}

TGdipPaintEngine::TGdipPaintEngine(TCanvas* canvas, const TRect& rect)
    : TGdipPaintEngine(canvas ? canvas->Handle() : nullptr, rect) {}

void TGdipPaintEngine::SetPageUnit(TDgrPageUnit value) {
  TDgrPaintEngine::SetPageUnit(value);
  FGPGraphics->SetPageUnit(value);
}

void TGdipPaintEngine::SetSmoothMode(TDgrSmoothMode value) {
  TDgrPaintEngine::SetSmoothMode(value);
  // Only the antialias and high-quality modes smooth shapes.
  FGPGraphics->SetSmoothing(value == smAntiAlias || value == smHighQuality);
}

void TGdipPaintEngine::SetTextRenderingMode(TDgrTextRenderingMode value) {
  TDgrPaintEngine::SetTextRenderingMode(value);
  FGPGraphics->SetTextAntialias(value != tmNormal && value != tmNormalHint);
}

int TGdipPaintEngine::ResetTransform() { return FGPGraphics->ResetTransform(); }
// Engine calls append, so the operation acts after the transforms already set, the reverse of the
// canvas's order.
int TGdipPaintEngine::RotateTransform(double angle) { return FGPGraphics->RotateTransform(angle, TGPGraphics::moAppend); }
int TGdipPaintEngine::ScaleTransform(double sx, double sy) {
  return FGPGraphics->ScaleTransform(sx, sy, TGPGraphics::moAppend);
}
int TGdipPaintEngine::TranslateTransform(double dx, double dy) {
  return FGPGraphics->TranslateTransform(dx, dy, TGPGraphics::moAppend);
}

// ---------------------------------------------------------------------------- TGPBlockDrawer

TGPBlockDrawer::TGPBlockDrawer() : FGPCanvas(std::make_unique<TGPCanvas>(nullptr)) {}

void TGPBlockDrawer::SetPaintEngine(TDgrPaintEngine* engine) {
  auto* gdipEngine = dynamic_cast<TGdipPaintEngine*>(engine);
  // The canvas holds the engine's context weakly, so the engine's lifetime still governs it.
  FGPCanvas->SetGraphics(gdipEngine ? gdipEngine->SharedGraphics() : nullptr);
}

void TGPBlockDrawer::TranslateRectsPath(TDgrGraphicsPath& path) const {
  // Applies the RectsChanged mapping to the path's points; paths of other engines are left as they
  // are.
  if (auto* gdipPath = dynamic_cast<TGdipGraphicsPath*>(&path)) gdipPath->Transform(FGPCanvas->TransMatrix());
}

void TGPBlockDrawer::DoRotatePath(TDgrGraphicsPath& path) const {
  auto* gdipPath = dynamic_cast<TGdipGraphicsPath*>(&path);
  if (!gdipPath || !std::isfinite(Angle())) return;
  const TDot center = RotationCenter();
  QTransform rotation;
  rotation.rotate(Angle());
  // Moves the centre to the origin, rotates by Angle() degrees and moves the centre back, so the
  // rotation is about RotationCenter; a non-finite angle leaves the path unchanged.
  gdipPath->Transform(QTransform::fromTranslate(-center.X, -center.Y) * rotation *
                      QTransform::fromTranslate(center.X, center.Y));
}

// ------------------------------------------------------------------------------ Registration

void RegisterGdipEngine() {
  // Both makers register under dglGDIPlus, and each call builds a fresh drawer or engine.
  RegisterBlockDrawerMaker(dglGDIPlus, [] { return std::make_unique<TGPBlockDrawer>(); });
  RegisterPaintEngineMaker(dglGDIPlus, [](QPainter* painter, const TRect& rect) {
    return std::make_unique<TGdipPaintEngine>(painter, rect);
  });
}
