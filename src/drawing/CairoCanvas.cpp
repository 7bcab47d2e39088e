// The canvas, paint engine and block drawer of the Cairo engine.
#include "drawing/Direct2dClasses.h"
#include "drawing/ImageDecoding.h"
#include "drawing/PixelGrid.h"

#include "platform/Canvas.h"

#include <QPainter>
#include <QPaintDevice>
#include <cmath>
#include <cstring>

namespace {

// Status of an operation that has no render target to act on.
constexpr int NoRenderTarget = 1;
// Status of a clip refused because one is already pushed.
constexpr int ClipInUse = 3;
// Status of a clip to a platform region, which this engine does not take.
constexpr int NotSupported = -1;

// Throws when the painter is null or not active; otherwise passes the painter through so it can be
// used in initializer lists.
QPainter* RequirePainter(QPainter* painter) {
  if (!painter || !painter->isActive()) throw EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
  return painter;
}

// QTransform applies m11 and m21 to x and m12 and m22 to y, which matches cairo's xx, xy, yx and
// yy. The perspective terms are dropped.
cairo_matrix_t ToCairo(const QTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
  return m;
}

// Converts edge coordinates into the origin-and-size form that QRectF uses.
QRectF ToQRectF(const TSquare& rect) { return QRectF(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top); }

// The angle is in degrees, as QTransform::rotate takes it.
QTransform Rotation(double angle) {
  QTransform rotation;
  rotation.rotate(angle);
  return rotation;
}

// With Qt's composition order the left factor applies first: move the centre to the origin,
// rotate, then move it back.
QTransform RotationAbout(double angle, const TDot& center) {
  return QTransform::fromTranslate(-center.X, -center.Y) * Rotation(angle) * QTransform::fromTranslate(center.X, center.Y);
}

}  // namespace

// --------------------------------------------------------------------------- TDirect2DCanvas

TDirect2DCanvas::TDirect2DCanvas(QPainter* painter, const TRect& rect) : FPainter(RequirePainter(painter)) {
  // The area is mapped to device pixels and cut to the device bounds. When that is empty, no
  // surface or context is made, and every later call sees a null context and does nothing.
  const QTransform toDevice = painter->combinedTransform();
  const QRectF area(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
  const QPaintDevice* device = painter->device();
  FPixelGrid = DrawsOnPixelGrid(*painter);
  FDeviceRect = toDevice.mapRect(area).toAlignedRect() & QRect(0, 0, device->width(), device->height());
  if (FDeviceRect.isEmpty()) return;
  if (QImage* target = DirectTarget(painter)) {
    // When drawing in place, world coordinates map straight to device pixels.
    FBase = toDevice;
    CreateInPlace(*target);
  } else {
    // When drawing into its own image, the mapping is shifted so that the corner of the device
    // rectangle becomes pixel (0, 0). For example, with the rectangle at (100, 50), that device
    // pixel lands at image (0, 0).
    FBase = toDevice * QTransform::fromTranslate(-FDeviceRect.x(), -FDeviceRect.y());
    CreateOwnImage();
  }
  ApplyTransform();
}

QImage* TDirect2DCanvas::DirectTarget(QPainter* painter) {
  QPaintDevice* device = painter->device();
  // Only QImage devices are drawn into directly, and only in the two 32-bit layouts that cairo
  // also uses, at a device pixel ratio of 1.
  if (device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  const bool cairoLayout = format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32;
  // A scaled device would need the painter's device transform as well.
  return cairoLayout && image->devicePixelRatio() == 1 ? image : nullptr;
}

// The image is not shared while a painter is active on it, so its bits are the memory the
// painter draws into; both write straight to memory, so their drawing interleaves in order.
void TDirect2DCanvas::CreateInPlace(QImage& target) {
  FInPlace = true;
  // RGB32 has no alpha, so it maps to cairo's RGB24 format; the premultiplied format maps to
  // ARGB32.
  const cairo_format_t format =
      target.format() == QImage::Format_RGB32 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  FSurface = cairo_image_surface_create_for_data(target.bits(), format, target.width(), target.height(),
                                                 static_cast<int>(target.bytesPerLine()));
  FContext = cairo_create(FSurface);
  // What the painter would not let through: the painted area and the painter's clip.
  cairo_rectangle(FContext, FDeviceRect.x(), FDeviceRect.y(), FDeviceRect.width(), FDeviceRect.height());
  cairo_clip(FContext);
  if (FPainter->hasClipping()) {
    // The painter's clip is in its logical coordinates, so it is mapped to device pixels and added
    // as rectangles; the second cairo_clip intersects it with the area clip.
    const QRegion clip = FPainter->combinedTransform().map(FPainter->clipRegion());
    for (const QRect& part : clip) cairo_rectangle(FContext, part.x(), part.y(), part.width(), part.height());
    cairo_clip(FContext);
  }
}

// The private image starts fully transparent, and EndDraw draws it over the painter.
void TDirect2DCanvas::CreateOwnImage() {
  FImage = QImage(FDeviceRect.size(), QImage::Format_ARGB32_Premultiplied);
  // The transparent fill lets anything not drawn by cairo leave the painter's pixels untouched
  // when the image is composited.
  FImage.fill(Qt::transparent);
  FSurface = cairo_image_surface_create_for_data(FImage.bits(), CAIRO_FORMAT_ARGB32, FImage.width(), FImage.height(),
                                                 static_cast<int>(FImage.bytesPerLine()));
  FContext = cairo_create(FSurface);
}

// The context holds the surface, so it is destroyed first.
TDirect2DCanvas::~TDirect2DCanvas() {
  if (FContext) cairo_destroy(FContext);
  if (FSurface) cairo_surface_destroy(FSurface);
}

void TDirect2DCanvas::SetTransform(const QTransform& value) {
  FTransform = value;
  ApplyTransform();
}

// Loads WorldToImage() into the cairo context; without a context there is nothing to update.
void TDirect2DCanvas::ApplyTransform() {
  if (!FContext) return;
  const cairo_matrix_t matrix = ToCairo(WorldToImage());
  cairo_set_matrix(FContext, &matrix);
}

// A shift toward pixel centres is used only when the painter draws on a pixel grid; otherwise the
// identity is returned.
QTransform TDirect2DCanvas::StrokeShift() const {
  return FPixelGrid ? PixelCentreShift(WorldToImage()) : QTransform();
}

void TDirect2DCanvas::BeginDraw() {
  // The bytes are cleared only for a private image that has been drawn on; clearing in place would
  // erase the painter's own target.
  if (!FContext || !FDirty || FInPlace) return;
  cairo_surface_flush(FSurface);
  // The flush before and the mark-dirty after are needed because the memory is changed behind
  // cairo's back.
  std::memset(FImage.bits(), 0, static_cast<size_t>(FImage.sizeInBytes()));
  cairo_surface_mark_dirty(FSurface);
  FDirty = false;
}

void TDirect2DCanvas::EndDraw() {
  // Nothing happens before anything has been drawn.
  if (!FContext || !FDirty) return;
  cairo_surface_flush(FSurface);
  // In-place drawing is already in the painter's memory, so there is nothing to copy.
  if (FInPlace) {
    FDirty = false;
    return;
  }
  // The image is in device pixels, so it is drawn with the painter's transform reset, at full
  // opacity and with plain blending. The painter's state is saved and restored around the draw.
  FPainter->save();
  FPainter->resetTransform();
  FPainter->setOpacity(1);
  FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  FPainter->drawImage(FDeviceRect.topLeft(), FImage);
  FPainter->restore();
  // FDirty is still true at this point, so BeginDraw clears the image and the next drawing starts
  // from transparent.
  BeginDraw();
}

// -------------------------------------------------------------------------------- TD2DCanvas

void TD2DCanvas::SetHandle(QPainter* value) {
  // Returns early when the painter is unchanged and already has a canvas, or when both the old and
  // new painters are null.
  if (value == Handle() && (FInternalCanvas || !value)) return;
  // A clip pushed on the internal canvas is popped while that canvas still exists; a clip on an
  // engine's shared canvas is left alone.
  if (!FTempCanvas.lock() && FPushKind != pkNone) ResetClip();
  FInternalCanvas.reset();
  TDgrCanvas::SetHandle(value);
  if (!value) return;
  // The whole device, in the painter's coordinates.
  const QPaintDevice* device = RequirePainter(value)->device();
  // The whole device is mapped back into the painter's coordinates so that the internal canvas
  // covers everything the painter can reach.
  const QRectF area = value->combinedTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
  const QRect bounds = area.toAlignedRect();
  // QRect right and bottom are inclusive, so 1 is added to get exclusive edges. For example,
  // right() 99 becomes Right 100.
  FInternalCanvas = std::make_unique<TDirect2DCanvas>(
      value, TRect{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1});
}

TDirect2DCanvas* TD2DCanvas::Direct2DCanvas() const {
  // While an engine's shared canvas is alive it takes precedence over the canvas built for the
  // handle.
  if (const std::shared_ptr<TDirect2DCanvas> attached = FTempCanvas.lock()) return attached.get();
  return FInternalCanvas.get();
}

void TD2DCanvas::SetPaintEngine(TD2DPaintEngine* engine) {
  // A clip belongs to the target it was pushed on: it must not reach another element's drawing.
  if (FPushKind != pkNone) ResetClip();
  FPaintEngine = engine;
  // Setting a null engine empties the weak pointer, which sends drawing back to the internal
  // canvas.
  FTempCanvas = engine ? engine->SharedCanvas() : std::weak_ptr<TDirect2DCanvas>();
}

cairo_t* TD2DCanvas::DrawingContext() const {
  TDirect2DCanvas* target = Direct2DCanvas();
  cairo_t* context = target ? target->Context() : nullptr;
  // A null context means no target, or a target with an empty device rectangle; every primitive
  // then draws nothing.
  if (!context) return nullptr;
  // Antialiasing is set again each time the context is taken, since it is a property of the target
  // that can change between calls.
  cairo_set_antialias(context, target->Antialias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  // Marking the target as drawn is what makes EndDraw composite the result.
  target->MarkDrawn();
  return context;
}

// On its own handle each drawing lands on the painter as it is made.
void TD2DCanvas::Changed() {
  // Drawing that goes through an engine's shared canvas is composited by that engine's EndDraw
  // instead.
  if (FInternalCanvas && !FTempCanvas.lock()) FInternalCanvas->EndDraw();
}

// --- Primitives ---------------------------------------------------------------------------

void TD2DCanvas::FillThenStroke(cairo_t* context) {
  // fill_preserve keeps the path so the same outline can be stroked; when a brush or pen declines
  // to apply, that step is skipped.
  if (FBrush->ApplyTo(context)) cairo_fill_preserve(context);
  if (FPen->ApplyTo(context)) StrokeOnPixelCentres(context);
  // The path is cleared so that the next shape does not add to this one.
  cairo_new_path(context);
}

void TD2DCanvas::StrokeOnPixelCentres(cairo_t* context) {
  const TDirect2DCanvas* target = Direct2DCanvas();
  const QTransform shift = target ? target->StrokeShift() : QTransform();
  if (shift.isIdentity()) {
    cairo_stroke(context);
    return;
  }
  // Cairo keeps the path in device coordinates: it is taken out and put back under the
  // shifted matrix.
  cairo_path_t* path = cairo_copy_path(context);
  cairo_matrix_t matrix;
  cairo_get_matrix(context, &matrix);
  cairo_save(context);
  // Only the translation from the shift is added; scale and rotation stay as they are, and
  // cairo_restore brings back the old matrix.
  matrix.x0 += shift.dx();
  matrix.y0 += shift.dy();
  cairo_set_matrix(context, &matrix);
  cairo_new_path(context);
  cairo_append_path(context, path);
  cairo_stroke(context);
  cairo_restore(context);
  cairo_path_destroy(path);
}

void TD2DCanvas::DoFillPath(const TDgrGraphicsPath& path) {
  const auto* d2dPath = dynamic_cast<const TD2DGraphicsPath*>(&path);
  cairo_t* context = d2dPath ? DrawingContext() : nullptr;
  // Only paths of this engine can be drawn; other path types and empty paths are ignored.
  if (!context || d2dPath->Segments().empty()) return;
  d2dPath->AppendTo(context);
  if (FBrush->ApplyTo(context)) cairo_fill(context);
  cairo_new_path(context);
}

void TD2DCanvas::DoDrawPath(const TDgrGraphicsPath& path) {
  const auto* d2dPath = dynamic_cast<const TD2DGraphicsPath*>(&path);
  cairo_t* context = d2dPath ? DrawingContext() : nullptr;
  if (!context || d2dPath->Segments().empty()) return;
  d2dPath->AppendTo(context);
  if (FPen->ApplyTo(context)) StrokeOnPixelCentres(context);
  cairo_new_path(context);
}

void TD2DCanvas::DoRectangle(double x, double y, double width, double height) {
  cairo_t* context = DrawingContext();
  if (!context) return;
  cairo_new_path(context);
  // The fill rule is set on the context and stays set for later fills on it.
  cairo_set_fill_rule(context, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(context, x, y, width, height);
  FillThenStroke(context);
}

void TD2DCanvas::DoEllipse(double x, double y, double width, double height) {
  cairo_t* context = DrawingContext();
  if (!context) return;
  TD2DGraphicsPath path;
  path.AddEllipse(x, y, width, height);
  path.AppendTo(context);
  FillThenStroke(context);
}

void TD2DCanvas::DoPolygon(const TDotArray& points) {
  cairo_t* context = DrawingContext();
  if (!context || points.empty()) return;
  // The first cairo_line_to on an empty path acts as a move-to, so no separate move is needed. A
  // corner at (10.4, 3.6) is drawn at (10, 4).
  cairo_new_path(context);
  cairo_set_fill_rule(context, CAIRO_FILL_RULE_EVEN_ODD);
  // This engine puts polygon corners on whole world units.
  for (const TDot& p : points) cairo_line_to(context, Round(p.X), Round(p.Y));
  cairo_close_path(context);
  FillThenStroke(context);
}

void TD2DCanvas::DoDrawLine(double x1, double y1, double x2, double y2) {
  cairo_t* context = DrawingContext();
  if (!context) return;
  cairo_new_path(context);
  cairo_move_to(context, x1, y1);
  cairo_line_to(context, x2, y2);
  if (FPen->ApplyTo(context)) StrokeOnPixelCentres(context);
  cairo_new_path(context);
}

// --- Images -------------------------------------------------------------------------------

void TD2DCanvas::DrawImage(const TSquare& rect, const QImage& image, double opacity) {
  cairo_t* context = DrawingContext();
  const double width = rect.Right - rect.Left, height = rect.Bottom - rect.Top;
  if (!context || image.isNull() || !(opacity > 0) || !(width > 0 && height > 0)) return;
  // Cairo needs premultiplied ARGB32 data; the surface below wraps these bytes, so source must
  // live until the surface is destroyed at the end.
  const QImage source = PremultipliedImage(image);
  // Images with no pixels, a non-positive or NaN opacity, and rectangles with no area are rejected
  // above.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<uchar*>(source.constBits()), CAIRO_FORMAT_ARGB32, source.width(), source.height(),
      static_cast<int>(source.bytesPerLine()));
  cairo_save(context);
  cairo_translate(context, rect.Left, rect.Top);
  // The scale turns image pixels into the target size. For example, a 200 by 100 image in a 50 by
  // 50 rectangle is scaled by 0.25 and 0.5.
  cairo_scale(context, width / source.width(), height / source.height());
  cairo_set_source_surface(context, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_BILINEAR);
  // PAD repeats edge pixels, so bilinear filtering does not fade the image's border into
  // transparency; the clip keeps the padding itself out of the result.
  cairo_pattern_set_extend(cairo_get_source(context), CAIRO_EXTEND_PAD);
  cairo_new_path(context);
  cairo_rectangle(context, 0, 0, source.width(), source.height());
  cairo_clip(context);
  // Opacity is capped at 1.
  cairo_paint_with_alpha(context, std::min(opacity, 1.0));
  cairo_restore(context);
  cairo_surface_destroy(surface);
}

void TD2DCanvas::DoStretchDraw(const TSquare& rect, const TGraphic& graphic, int transparency,
                               bool bitmapTransparent) {
  // An empty graphic or a rectangle with non-finite corners draws nothing.
  if (graphic.Empty() || !IsFinite(rect)) return;
  // This engine puts images on whole world units.
  const TSquare rounded{double(Round(rect.Left)), double(Round(rect.Top)), double(Round(rect.Right)),
                        double(Round(rect.Bottom))};
  // An engine graphic uses transparency as a percentage: a transparency of 25 gives an opacity of
  // 0.75.
  if (auto* d2dGraphic = qobject_cast<TD2DGraphic*>(const_cast<TGraphic*>(&graphic))) {
    d2dGraphic->SetBitmapTransparent(bitmapTransparent);
    DrawImage(rounded, d2dGraphic->D2DBitmap(), (100 - transparency) / 100.0);
    return;
  }
  // Other graphics convert their transparency through TransparencyToAlpha instead.
  const double opacity = TransparencyToAlpha(transparency) / 255.0;
  const QImage image = DecodeGraphicImage(graphic);
  if (!image.isNull()) {
    DrawImage(rounded, image, opacity);
    return;
  }
  // Not a raster image (a metafile): drawn at the size it covers on the device.
  TDirect2DCanvas* target = Direct2DCanvas();
  if (!target || !target->Context()) return;
  // A graphic that does not decode to raster pixels is rendered at the pixel size it covers on the
  // device.
  const QRect device = target->WorldToImage().mapRect(ToQRectF(rounded)).toAlignedRect();
  // Nothing is drawn when the picture would be empty or larger than 8192 pixels on either side.
  if (device.isEmpty() || device.width() > 8192 || device.height() > 8192) return;
  QImage picture(device.size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  {
    TCanvas canvas(&picture);
    graphic.Draw(canvas, TRect{0, 0, device.width(), device.height()});
    // The canvas is unbound before the picture is used as an image.
    canvas.Unbind();
  }
  DrawImage(rounded, picture, opacity);
}

// --- Shape mapping ------------------------------------------------------------------------

void TD2DCanvas::RectsChanged(const TSquare& source, const TSquare& dest, double scaleX, double scaleY) {
  // Moves the source centre to the origin, scales, then moves it onto the destination centre. For
  // example, with a source centre at (50, 50), a destination centre at (200, 100) and a scale of
  // 2, the point (60, 50) maps to (220, 100).
  FTransMatrix = QTransform::fromTranslate(-(source.Left + source.Right) / 2, -(source.Top + source.Bottom) / 2) *
                 QTransform::fromScale(scaleX, scaleY) *
                 QTransform::fromTranslate((dest.Left + dest.Right) / 2, (dest.Top + dest.Bottom) / 2);
}

// --- Transform, clip, state ---------------------------------------------------------------

int TD2DCanvas::TranslateTransform(double dx, double dy) {
  TDirect2DCanvas* target = Direct2DCanvas();
  if (!target) return NoRenderTarget;
  // The new translation is composed on the left, so it acts in the current local coordinates
  // before the existing transform; the paint engine composes on the other side.
  target->SetTransform(QTransform::fromTranslate(dx, dy) * target->Transform());
  return 0;
}

int TD2DCanvas::ScaleTransform(double sx, double sy) {
  TDirect2DCanvas* target = Direct2DCanvas();
  if (!target) return NoRenderTarget;
  target->SetTransform(QTransform::fromScale(sx, sy) * target->Transform());
  return 0;
}

int TD2DCanvas::RotateTransform(double angle) {
  TDirect2DCanvas* target = Direct2DCanvas();
  if (!target) return NoRenderTarget;
  // Returns NoRenderTarget without a canvas; otherwise the rotation is applied before the existing
  // transform.
  target->SetTransform(Rotation(angle) * target->Transform());
  return 0;
}

int TD2DCanvas::ResetTransform() {
  TDirect2DCanvas* target = Direct2DCanvas();
  if (!target) return NoRenderTarget;
  target->SetTransform(QTransform());
  return 0;
}

void TD2DCanvas::SaveDrawingState() {
  // Only one transform is saved, and a second save overwrites it.
  if (TDirect2DCanvas* target = Direct2DCanvas()) FStateMatrix = target->Transform();
}

void TD2DCanvas::RestoreDrawingState() {
  // Without a canvas the saved matrix is not applied.
  if (TDirect2DCanvas* target = Direct2DCanvas()) target->SetTransform(FStateMatrix);
}

int TD2DCanvas::PushClip(TD2DPushKind kind, const std::function<void(cairo_t*)>& shape) {
  TDirect2DCanvas* target = Direct2DCanvas();
  if (!target) return NoRenderTarget;
  // Only one clip can be pushed at a time; a second push returns ClipInUse until ResetClip.
  if (FPushKind != pkNone) return ClipInUse;
  cairo_t* context = target->Context();
  if (context) {
    // cairo_save lets ResetClip drop the clip with a single restore.
    cairo_save(context);
    shape(context);
    cairo_clip(context);
  }
  // The kind is recorded even without a context, so ResetClip stays balanced with this push.
  FPushKind = kind;
  return 0;
}

int TD2DCanvas::SetClip(const TSquare& rect) {
  return PushClip(pkAxisAligned, [&](cairo_t* context) {
    cairo_new_path(context);
    cairo_rectangle(context, rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
  });
}

// Platform regions are refused with the NotSupported status.
int TD2DCanvas::SetClip(const QRegion&) { return NotSupported; }

void TD2DCanvas::ClipRegion(const TDgrRegion& region) {
  const auto* d2dRegion = dynamic_cast<const TD2DRegion*>(&region);
  // Regions from other engines are ignored, and so is the status returned by PushClip.
  if (!d2dRegion) return;
  PushClip(pkLayer, [&](cairo_t* context) { d2dRegion->Path().AppendTo(context); });
}

int TD2DCanvas::ResetClip() {
  // With nothing pushed this returns 0 at once and does not restore the context.
  if (FPushKind == pkNone) return 0;
  FPushKind = pkNone;
  TDirect2DCanvas* target = Direct2DCanvas();
  if (target && target->Context()) {
    // Popping the clip leaves the transform as it is now.
    cairo_restore(target->Context());
    target->ApplyTransform();
  }
  return 0;
}

// --- Factories ----------------------------------------------------------------------------

std::unique_ptr<TDgrPen> TD2DCanvas::CreatePen() const { return std::make_unique<TD2DPen>(); }
// Each factory makes the engine's own type, which the dynamic casts elsewhere in this file check
// for.
std::unique_ptr<TDgrBrush> TD2DCanvas::CreateBrush() const { return std::make_unique<TD2DBrush>(); }
std::unique_ptr<TDgrGraphicsPath> TD2DCanvas::CreatePath() const { return std::make_unique<TD2DGraphicsPath>(); }
std::unique_ptr<TDgrGraphic> TD2DCanvas::CreateGraphic() const { return std::make_unique<TD2DGraphic>(); }
std::unique_ptr<TDgrPaintEngine> TD2DCanvas::CreatePaintEngine(QPainter* painter, const TRect& rect) const {
  return std::make_unique<TD2DPaintEngine>(painter, rect);
}

// --------------------------------------------------------------------------- TD2DPaintEngine

TD2DPaintEngine::TD2DPaintEngine(QPainter* painter, const TRect& rect)
    : FDirect2DCanvas(std::make_shared<TDirect2DCanvas>(painter, rect)) {
  // Passes the inherited modes to the new canvas so that its antialiasing and text mode match from
  // the start.
  SetSmoothMode(SmoothMode());
  SetTextRenderingMode(TextRenderingMode());
}

void TD2DPaintEngine::SetSmoothMode(TDgrSmoothMode value) {
  TDgrPaintEngine::SetSmoothMode(value);
  // Antialiasing is on for the AntiAlias and HighQuality modes and off for every other mode.
  FDirect2DCanvas->SetAntialias(value == smAntiAlias || value == smHighQuality);
}

void TD2DPaintEngine::SetTextRenderingMode(TDgrTextRenderingMode value) {
  TDgrPaintEngine::SetTextRenderingMode(value);
  FDirect2DCanvas->SetTextMode(value);
}

void TD2DPaintEngine::BeginDraw() { FDirect2DCanvas->BeginDraw(); }
void TD2DPaintEngine::EndDraw() { FDirect2DCanvas->EndDraw(); }

int TD2DPaintEngine::ResetTransform() {
  FDirect2DCanvas->SetTransform(QTransform());
  return 0;
}

int TD2DPaintEngine::RotateTransform(double angle) {
  // The engine composes new steps on the right, so they act after the existing transform, unlike
  // TD2DCanvas.
  FDirect2DCanvas->SetTransform(FDirect2DCanvas->Transform() * Rotation(angle));
  return 0;
}

int TD2DPaintEngine::ScaleTransform(double sx, double sy) {
  FDirect2DCanvas->SetTransform(FDirect2DCanvas->Transform() * QTransform::fromScale(sx, sy));
  return 0;
}

int TD2DPaintEngine::TranslateTransform(double dx, double dy) {
  FDirect2DCanvas->SetTransform(FDirect2DCanvas->Transform() * QTransform::fromTranslate(dx, dy));
  return 0;
}

// --------------------------------------------------------------------------- TD2DBlockDrawer

TD2DBlockDrawer::TD2DBlockDrawer() : FD2DCanvas(std::make_unique<TD2DCanvas>(nullptr)) {}

void TD2DBlockDrawer::SetPaintEngine(TDgrPaintEngine* engine) {
  // An engine of another type casts to null, which detaches the canvas from any shared target.
  FD2DCanvas->SetPaintEngine(dynamic_cast<TD2DPaintEngine*>(engine));
}

void TD2DBlockDrawer::TranslateRectsPath(TDgrGraphicsPath& path) const {
  // Paths of other engines are left unchanged; this engine's paths take the matrix set by
  // RectsChanged.
  if (auto* d2dPath = dynamic_cast<TD2DGraphicsPath*>(&path)) d2dPath->SetTransMatrix(FD2DCanvas->TransMatrix());
}

void TD2DBlockDrawer::DoRotatePath(TDgrGraphicsPath& path) const {
  auto* d2dPath = dynamic_cast<TD2DGraphicsPath*>(&path);
  if (!d2dPath || !std::isfinite(Angle())) return;
  // The rotation is composed after the path's existing matrix; a non-finite angle leaves the path
  // as it is.
  d2dPath->SetTransMatrix(d2dPath->TransMatrix() * RotationAbout(Angle(), RotationCenter()));
}

// ------------------------------------------------------------------------------ Registration

void RegisterDirect2dEngine() {
  // Both makers are registered under the same dglDirect2D key.
  RegisterBlockDrawerMaker(dglDirect2D, [] { return std::make_unique<TD2DBlockDrawer>(); });
  RegisterPaintEngineMaker(dglDirect2D, [](QPainter* painter, const TRect& rect) {
    return std::make_unique<TD2DPaintEngine>(painter, rect);
  });
}
