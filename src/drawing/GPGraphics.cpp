/*
 * Keeps a drawing state of its own (world transform, page unit, clip, quality) beside a shared
 * QPainter and applies it only while each drawing call runs. Transform and clip setters edit
 * FState, and Save and Restore copy whole TState values onto a stack keyed by tokens. Each drawing
 * method opens a TScope that pushes FState onto the painter, either setting by setting or through
 * a full painter save, and undoes it in its destructor. Device coordinates are the painter's
 * coordinates at construction, kept in FBase, and clips are stored in them.
 */
#include "drawing/GPGraphics.h"

#include "drawing/PixelGrid.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

// FBase fixes device space at this moment, so later changes the owner makes to the painter's
// transform do not move it.
TGPGraphics::TGPGraphics(QPainter* painter)
    : FPainter(painter), FBase(painter->worldTransform()), FPixelGrid(DrawsOnPixelGrid(*painter)) {
  // With no device, or one reporting a non-positive DPI, FDpi stays 96, so page scales never
  // become zero or negative.
  if (QPaintDevice* device = painter->device()) FDpi = device->logicalDpiX() > 0 ? device->logicalDpiX() : 96;
}

// --- Transform --------------------------------------------------------------------------

namespace {

void Compose(QTransform& world, const QTransform& operation, TGPGraphics::TMatrixOrder order) {
  // QTransform applies the left factor first, so prepending makes the operation act on world
  // coordinates before the existing transform: prepending a translation by (10, 0) to a scale by 2
  // moves a point 20 device units.
  world = order == TGPGraphics::moPrepend ? operation * world : world * operation;
}

bool Finite(double a, double b = 0) { return std::isfinite(a) && std::isfinite(b); }

// Status of an operation refused for invalid arguments.
constexpr int InvalidParameter = 2;

}  // namespace

int TGPGraphics::TranslateTransform(double dx, double dy, TMatrixOrder order) {
  if (!Finite(dx, dy)) return InvalidParameter;
  Compose(FState.World, QTransform::fromTranslate(dx, dy), order);
  return 0;
}

int TGPGraphics::ScaleTransform(double sx, double sy, TMatrixOrder order) {
  // A zero factor would flatten the transform so that it has no inverse; such calls change nothing
  // and report InvalidParameter.
  if (!Finite(sx, sy) || sx == 0 || sy == 0) return InvalidParameter;
  Compose(FState.World, QTransform::fromScale(sx, sy), order);
  return 0;
}

int TGPGraphics::RotateTransform(double angle, TMatrixOrder order) {
  if (!Finite(angle)) return InvalidParameter;
  QTransform rotation;
  // QTransform::rotate takes degrees.
  rotation.rotate(angle);
  Compose(FState.World, rotation, order);
  return 0;
}

int TGPGraphics::ResetTransform() {
  FState.World.reset();
  return 0;
}

double TGPGraphics::PageScale() const {
  // Gives device units per page unit at FDpi: at 96 DPI a point is about 1.333, a millimetre about
  // 3.78 and a document unit 0.32, while pixels and any other unit map one to one.
  switch (FState.PageUnit) {
    case dpuPoint: return FDpi / 72.0;
    case dpuInch: return FDpi;
    case dpuDocument: return FDpi / 300.0;
    case dpuMillimeter: return FDpi / 25.4;
    default: return 1.0;
  }
}

QTransform TGPGraphics::WorldToDevice() const {
  const double scale = PageScale();
  // The page scale acts after the world transform; an exact scale of 1 skips the multiplication.
  return scale == 1.0 ? FState.World : FState.World * QTransform::fromScale(scale, scale);
}

QTransform TGPGraphics::DeviceToPainter(bool pixelCentres) const {
  // Without a pixel grid, or for fills, text and images, device coordinates map straight through
  // FBase.
  if (!FPixelGrid || !pixelCentres) return FBase;
  // The shift is worked out from the full world-to-painter mapping, so it follows the current
  // world scale, and is applied after FBase.
  return FBase * PixelCentreShift(WorldToDevice() * FBase);
}

// --- Clip -------------------------------------------------------------------------------

void TGPGraphics::SetClipRect(const QRectF& worldRect) {
  const QTransform toDevice = WorldToDevice();
  // Under translation and scale alone, the rectangle stays axis-aligned in device space and is
  // kept as a rectangle; under a rotation, mapRect would give the larger bounding box, so the
  // rectangle becomes a path instead.
  if (toDevice.type() <= QTransform::TxScale) {
    // Clearing first leaves data only in the field that ClipKind names.
    ResetClip();
    FState.ClipKind = TClipKind::Rect;
    FState.ClipRect = toDevice.mapRect(worldRect.normalized());
    return;
  }
  QPainterPath path;
  path.addRect(worldRect.normalized());
  SetClipPath(path);
}

void TGPGraphics::SetClipPath(const QPainterPath& worldPath) {
  ResetClip();
  FState.ClipKind = TClipKind::Path;
  // The path is mapped with the transform current now, so later transform changes do not move the
  // clip.
  FState.ClipPath = WorldToDevice().map(worldPath);
}

void TGPGraphics::SetClipRegion(const QRegion& deviceRegion) {
  ResetClip();
  FState.ClipKind = TClipKind::Region;
  FState.ClipRegion = deviceRegion;
}

void TGPGraphics::ResetClip() {
  FState.ClipKind = TClipKind::None;
  FState.ClipPath = QPainterPath();
  FState.ClipRect = QRectF();
  FState.ClipRegion = QRegion();
}

QPainterPath TGPGraphics::DeviceClip() const {
  QPainterPath path;
  switch (FState.ClipKind) {
    case TClipKind::Path: return FState.ClipPath;
    case TClipKind::Rect: path.addRect(FState.ClipRect); break;
    case TClipKind::Region: path.addRegion(FState.ClipRegion); break;
    case TClipKind::None: break;
  }
  return path;
}

// --- Saved states -----------------------------------------------------------------------

unsigned TGPGraphics::Save() {
  // Tokens start at 1 and increase, so a token from a dropped save does not match a newer one.
  const unsigned token = FNextToken++;
  FSaved.emplace_back(token, FState);
  return token;
}

int TGPGraphics::Restore(unsigned token) {
  // Searches from the newest entry: with saves 1, 2 and 3, Restore(2) returns to state 2 and keeps
  // only save 1, and a second Restore(2) fails.
  for (size_t i = FSaved.size(); i-- > 0;) {
    if (FSaved[i].first != token) continue;
    FState = FSaved[i].second;
    FSaved.resize(i);
    return 0;
  }
  return InvalidParameter;
}

// --- Drawing ----------------------------------------------------------------------------

TGPGraphics::TScope::TScope(const TGPGraphics& graphics, TKind kind, bool pixelCentres)
    : FPainter(graphics.FPainter),
      FFullSave(kind == skFull || graphics.FState.ClipKind != TClipKind::None || !FPainter->worldMatrixEnabled()) {
  // FFullSave is true for Paint, for any clip, or when the painter's world matrix is disabled;
  // only the remaining cases take the light path.
  const TState& state = graphics.FState;
  const QTransform toPainter = graphics.DeviceToPainter(pixelCentres);
  const QTransform transform = graphics.WorldToDevice() * toPainter;
  // On the light path each setting is recorded before it changes, and the transform is set only
  // when it differs, so the destructor touches only what was altered.
  if (!FFullSave) {
    FOldTransform = FPainter->worldTransform();
    FOldOpacity = FPainter->opacity();
    FOldComposition = FPainter->compositionMode();
    if (FOldTransform != transform) {
      FPainter->setWorldTransform(transform);
      FTransformChanged = true;
    }
    ApplyQuality(state);
    // Drawing runs at full opacity with source-over composition, whatever the owner left;
    // DrawImage then sets its own opacity inside the scope.
    if (FOldOpacity != 1.0) FPainter->setOpacity(1.0);
    if (FOldComposition != QPainter::CompositionMode_SourceOver)
      FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return;
  }
  FPainter->save();
  FPainter->setRenderHint(QPainter::Antialiasing, state.Smoothing);
  if (state.ClipKind != TClipKind::None) {
    // The clip is in device coordinates, so it is set under FBase before the drawing transform
    // replaces FBase.
    FPainter->setWorldTransform(graphics.FBase);
    // Intersecting keeps drawing inside any clip the owner already set.
    const Qt::ClipOperation operation = FPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip;
    switch (state.ClipKind) {
      case TClipKind::Rect: FPainter->setClipRect(state.ClipRect, operation); break;
      case TClipKind::Region: FPainter->setClipRegion(state.ClipRegion, operation); break;
      default: FPainter->setClipPath(state.ClipPath, operation); break;
    }
  }
  FPainter->setWorldTransform(transform);
  ApplyQuality(state);
  FPainter->setOpacity(1.0);
  FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

namespace {

// The painter has the engine recompute its state on every call that sets hints, even one
// that changes none.
void SetHints(QPainter& painter, QPainter::RenderHints from, QPainter::RenderHints to) {
  // Only differing bits are sent: going from Antialiasing|TextAntialiasing to
  // TextAntialiasing|SmoothPixmapTransform turns Antialiasing off and SmoothPixmapTransform on,
  // and equal sets make no call.
  if (const QPainter::RenderHints off = from & ~to) painter.setRenderHints(off, false);
  if (const QPainter::RenderHints on = to & ~from) painter.setRenderHints(on, true);
}

}  // namespace

// Each change of the render hints costs the engine a recomputation, so only differences
// are applied.
void TGPGraphics::TScope::ApplyQuality(const TState& state) {
  const QPainter::RenderHints old = FPainter->renderHints();
  QPainter::RenderHints wanted = old;
  wanted.setFlag(QPainter::Antialiasing, state.Smoothing);
  wanted.setFlag(QPainter::SmoothPixmapTransform, state.Smoothing);
  wanted.setFlag(QPainter::TextAntialiasing, state.TextAntialias);
  if (wanted == old) return;
  // Old hints are recorded only when something changes; FHintsChanged tells the destructor to put
  // them back.
  FOldHints = old.toInt();
  FHintsChanged = true;
  SetHints(*FPainter, old, wanted);
}

TGPGraphics::TScope::~TScope() {
  if (FFullSave) {
    FPainter->restore();
    return;
  }
  // Settings are put back in the reverse of the order they were applied, and each only when it
  // differs or was changed.
  if (FPainter->compositionMode() != FOldComposition)
    FPainter->setCompositionMode(static_cast<QPainter::CompositionMode>(FOldComposition));
  if (FPainter->opacity() != FOldOpacity) FPainter->setOpacity(FOldOpacity);
  if (FHintsChanged) {
    SetHints(*FPainter, FPainter->renderHints(), QPainter::RenderHints::fromInt(FOldHints));
  }
  if (FTransformChanged) FPainter->setWorldTransform(FOldTransform);
}

namespace {

// The scale of a transform along its average axis.
double AverageScale(const QTransform& transform) { return std::sqrt(std::abs(transform.determinant())); }

}  // namespace

void TGPGraphics::FillPath(const QPainterPath& path, const TGPNativeBrush& brush) {
  // Returns before opening a scope, so the painter is left untouched.
  if (brush.Invisible() || path.isEmpty()) return;
  TScope scope(*this, TScope::skLight);
  if (!brush.DeviceAligned) {
    FPainter->fillPath(path, brush.Brush);
    return;
  }
  QBrush aligned = brush.Brush;
  // After the scope sets the transform, its inverse on the brush cancels it for the pattern, so a
  // hatch keeps its device pixel size under any scale.
  aligned.setTransform(FPainter->worldTransform().inverted());
  FPainter->fillPath(path, aligned);
}

namespace {

bool Invisible(const QPen& pen) { return pen.style() == Qt::NoPen || pen.color().alpha() == 0; }

// Lines thinner than a device pixel are drawn one pixel wide.
bool ThinnerThanAPixel(const QPen& pen, const QPainter& painter) {
  // Width 0.2 under a scale of 4 gives 0.8, below a pixel. AverageScale is the square root of the
  // determinant's absolute value, so a 2 by 8 scale counts as 4.
  return !pen.isCosmetic() && pen.widthF() * AverageScale(painter.worldTransform()) < 1.0;
}

QPen OnePixelWide(const QPen& pen) {
  QPen thin(pen);
  // In Qt a width of 0 draws a one-pixel cosmetic pen under any transform.
  thin.setWidthF(0);
  return thin;
}

}  // namespace

void TGPGraphics::StrokePath(const QPainterPath& path, const QPen& pen) {
  if (Invisible(pen) || path.isEmpty()) return;
  // The width test runs after the scope, so it sees the drawing transform.
  TScope scope(*this, TScope::skLight, true);
  FPainter->strokePath(path, ThinnerThanAPixel(pen, *FPainter) ? OnePixelWide(pen) : pen);
}

void TGPGraphics::StrokeLine(const QLineF& line, const QPen& pen) {
  // The painter draws a line of no length differently from the stroker.
  if (line.p1() == line.p2()) {
    QPainterPath path(line.p1());
    path.lineTo(line.p2());
    StrokePath(path, pen);
    return;
  }
  if (Invisible(pen)) return;
  TScope scope(*this, TScope::skLight, true);
  // The painter is shared and the scope does not restore pens, so the previous pen is put back.
  const QPen previous = FPainter->pen();
  FPainter->setPen(ThinnerThanAPixel(pen, *FPainter) ? OnePixelWide(pen) : pen);
  FPainter->drawLine(line);
  FPainter->setPen(previous);
}

namespace {

// Whether the painter draws lines in pen through its one-pixel stroker, which takes each line
// on its own however many one call hands it: a pen at most a device pixel wide under no more
// than a uniform scale. Wider pens would join the lines of one call into one outline.
bool StrokesLinesSeparately(const QPen& pen, const QPainter& painter) {
  if (pen.isCosmetic()) return pen.widthF() <= 1;
  const QTransform t = painter.deviceTransform();
  double scale = 1;
  // A pen of width 0.5 under a uniform scale of 2 gives 1 and qualifies, but under a scale of 3 it
  // gives 1.5 and does not. A 2 by 3 scale, a rotation or a shear returns false.
  if (t.type() == QTransform::TxScale && std::abs(t.m11()) == std::abs(t.m22())) scale = std::abs(t.m11());
  else if (t.type() > QTransform::TxTranslate) return false;
  return pen.widthF() * scale <= 1;
}

}  // namespace

void TGPGraphics::StrokeLines(std::span<const QLineF> lines, const QPen& pen) {
  if (Invisible(pen) || lines.empty()) return;
  const auto oneByOne = [&] {
    for (const QLineF& line : lines) StrokeLine(line, pen);
  };
  // A line of no length is drawn through the stroker (see StrokeLine).
  if (lines.size() == 1 || std::any_of(lines.begin(), lines.end(), [](const QLineF& l) { return l.p1() == l.p2(); }))
    return oneByOne();
  TScope scope(*this, TScope::skLight, true);
  const QPen used = ThinnerThanAPixel(pen, *FPainter) ? OnePixelWide(pen) : pen;
  // When the painter would join the lines into one outline, drawing them one by one keeps each
  // line's StrokeLine result.
  if (!StrokesLinesSeparately(used, *FPainter)) return oneByOne();
  const QPen previous = FPainter->pen();
  FPainter->setPen(used);
  FPainter->drawLines(lines.data(), static_cast<int>(lines.size()));
  FPainter->setPen(previous);
}

void TGPGraphics::DrawImage(const QRectF& target, const QImage& image, double opacity) {
  if (image.isNull() || opacity <= 0) return;
  TScope scope(*this, TScope::skLight);
  // Set inside the scope, which restores the owner's opacity when it ends.
  FPainter->setOpacity(opacity);
  FPainter->drawImage(target, image, QRectF(image.rect()));
}
