// Coordinates, zoom, extent, scroll bars, units and the mouse wheel of the diagram.
#include "document/vxDiagram.h"
#include "platform/WindowScreen.h"

#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The step zoom levels, smallest first.
constexpr std::array<double, 17> kZoomLevels{0.05, 0.0833, 0.125, 0.25, 0.3333, 0.5, 0.6667, 0.75, 1.0,
                                             1.25, 1.5,    2.0,   3.0,  4.0,    6.0, 8.0,    10.0};

// ClampRatio keeps zoom ratios within these bounds.
constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 10.0;

// A NaN or infinite ratio, for example one from dividing by a zero width, falls back to 1.0 rather
// than being clamped.
double ClampRatio(double ratio) {
  if (!std::isfinite(ratio)) return 1.0;
  return std::clamp(ratio, kMinZoom, kMaxZoom);
}

// A drag no larger than 10 units in each direction counts as a click, which makes ZoomIn and
// ZoomOut step through kZoomLevels instead of fitting a rectangle.
bool IsClick(const TSquare& rect) {
  return std::abs(rect.Right - rect.Left) <= 10 && std::abs(rect.Bottom - rect.Top) <= 10;
}

// Puts the corners in order so that a drag in any direction gives Left <= Right and Top <= Bottom.
TSquare Normalized(const TSquare& r) {
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

}  // namespace

// --- Conversions -------------------------------------------------------------------------------

TCanvasMapping TvxDiagram::CurrentCanvasMapping() const {
  // Only the screen style depends on the scroll positions and rulers; preview, print and bitmap
  // use their own offsets and scale factors.
  TCanvasMapping m;
  switch (FPaintStyle) {
    case psScreen:
      // Zoomed, then scrolled, then moved past the rulers.
      m.X = {FZoomRatio, -static_cast<double>(FHorzScrollBar->Position()), static_cast<double>(LeftRulerWidth())};
      m.Y = {FZoomRatio, -static_cast<double>(FVertScrollBar->Position()), static_cast<double>(TopRulerHeight())};
      break;
    case psPreview:
    case psPrint:
      // Converted to printer units and offset, adjusted, then zoomed.
      m.X = {FPrintConvX, FPreviewOffset.X, 0, FAdjustRatioX, FPreviewZoom};
      m.Y = {FPrintConvY, FPreviewOffset.Y, 0, FAdjustRatioY, FPreviewZoom};
      break;
    case psBitmap:
      // Offset, then zoomed.
      m.X = {1, FPreviewOffset.X, 0, FZoomRatio};
      m.Y = {1, FPreviewOffset.Y, 0, FZoomRatio};
      break;
  }
  return m;
}

TDot TvxDiagram::ClientToCanvas(const TDot& point) const { return CurrentCanvasMapping().Apply(point); }

TDot TvxDiagram::CanvasToClient(const TDot& point) const {
  TDot p = point;
  switch (FPaintStyle) {
    case psScreen: {
      // The canvas position of the client origin holds the whole scroll and ruler offset, so
      // subtracting it and dividing by the zoom inverts the screen mapping.
      const TDot origin = ClientToCanvas(TDot{0, 0});
      p = {p.X - origin.X, p.Y - origin.Y};
      // Division is skipped at 1.0, so unzoomed points come back exactly as they were shifted.
      if (FZoomRatio != 1.0) p = {p.X * (1.0 / FZoomRatio), p.Y * (1.0 / FZoomRatio)};
      break;
    }
    case psPreview:
    case psPrint:
      if (FPreviewZoom != 1.0) p = {p.X / FPreviewZoom, p.Y / FPreviewZoom};
      p = {p.X / FAdjustRatioX, p.Y / FAdjustRatioY};
      p = {(p.X - FPreviewOffset.X) / FPrintConvX, (p.Y - FPreviewOffset.Y) / FPrintConvY};
      break;
    case psBitmap:
      if (FZoomRatio != 1.0) p = {p.X / FZoomRatio, p.Y / FZoomRatio};
      p = {p.X - FPreviewOffset.X, p.Y - FPreviewOffset.Y};
      break;
  }
  return p;
}

// The point forms convert through the double versions and round the result to whole units.
TPoint TvxDiagram::ClientToCanvas(const TPoint& point) const {
  const TDot p = ClientToCanvas(TDot{double(point.X), double(point.Y)});
  return {Round(p.X), Round(p.Y)};
}

TSquare TvxDiagram::ClientToCanvas(const TSquare& rect) const {
  const TDot a = ClientToCanvas(TDot{rect.Left, rect.Top});
  const TDot b = ClientToCanvas(TDot{rect.Right, rect.Bottom});
  return {a.X, a.Y, b.X, b.Y};
}

TRect TvxDiagram::ClientToCanvas(const TRect& rect) const {
  const TPoint a = ClientToCanvas(TPoint{rect.Left, rect.Top});
  const TPoint b = ClientToCanvas(TPoint{rect.Right, rect.Bottom});
  return {a.X, a.Y, b.X, b.Y};
}

TPoint TvxDiagram::CanvasToClient(const TPoint& point) const {
  const TDot p = CanvasToClient(TDot{double(point.X), double(point.Y)});
  return {Round(p.X), Round(p.Y)};
}

TSquare TvxDiagram::CanvasToClient(const TSquare& rect) const {
  const TDot a = CanvasToClient(TDot{rect.Left, rect.Top});
  const TDot b = CanvasToClient(TDot{rect.Right, rect.Bottom});
  return {a.X, a.Y, b.X, b.Y};
}

// --- Zoom --------------------------------------------------------------------------------------

void TvxDiagram::SetZoomRatio(double ratio) {
  // The rulers get the ratio truncated to a percentage: for example, a ratio of 0.3333 gives 33.
  // RecalcExtent then resizes the scroll ranges for the new zoom.
  FZoomRatio = ClampRatio(ratio);
  const int percent = Trunc(FZoomRatio * 100);
  FTopRuler->SetZoom(percent);
  FLeftRuler->SetZoom(percent);
  RecalcExtent();
}

void TvxDiagram::CenterOn(const TSquare& rect) {
  // Scrolls so that the rectangle's centre, scaled by the zoom, sits at the middle of the view.
  // For example, a centre at x 300 with zoom 2 and a view width of 800 gives a position of 600 -
  // 400 = 200.
  FHorzScrollBar->SetPosition(Round(Trunc((rect.Left + rect.Right) / 2 * FZoomRatio) - ViewWidth() / 2.0));
  FVertScrollBar->SetPosition(Round(Trunc((rect.Top + rect.Bottom) / 2 * FZoomRatio) - ViewHeight() / 2.0));
  UpdateScrollBars();
}

void TvxDiagram::ZoomIn(const TSquare& area) {
  const TSquare rect = Normalized(area);
  double ratio = FZoomRatio;
  // A click moves to the next larger step level; with no larger step the ratio stays as it is.
  if (IsClick(rect)) {
    for (size_t i = 0; i < 16; ++i)
      if (kZoomLevels[i] > FZoomRatio) {
        ratio = kZoomLevels[i];
        break;
      }
  } else {
    // A drag fits the rectangle into the view along its tighter side. For example, a 400 by 200
    // rectangle in an 800 by 600 view gives min(2, 3) = 2.
    ratio = std::min(ViewWidth() / rect.Width(), ViewHeight() / rect.Height());
  }
  SetZoomRatio(ratio);
  CenterOn(rect);
  Redraw();
}

void TvxDiagram::ZoomOut(const TSquare& area) {
  const TSquare rect = Normalized(area);
  double ratio = FZoomRatio;
  if (IsClick(rect)) {
    for (size_t i = kZoomLevels.size() - 1; i >= 1; --i)
      if (kZoomLevels[i] < FZoomRatio) {
        ratio = kZoomLevels[i];
        break;
      }
  } else if (ClientWidth() > 0 && ClientHeight() > 0) {
    // Zooms out so that the dragged rectangle shrinks into the client area. For example, at zoom 2
    // a 200 by 100 rectangle in an 800 by 600 client gives max(0.5, 0.333) = 0.5. A client with no
    // size keeps the ratio unchanged.
    ratio = std::max(rect.Width() * FZoomRatio / ClientWidth(), rect.Height() * FZoomRatio / ClientHeight());
  }
  SetZoomRatio(ratio);
  CenterOn(rect);
  Redraw();
}

void TvxDiagram::ZoomMoveToFit(int margin) {
  // The view starts past the rulers and ends at the scrollable size or the client size, then
  // shrinks by the margin on every side.
  const bool autoScroll = FAutoScroll;
  TSquare view{double(LeftRulerWidth()), double(TopRulerHeight()),
               double(autoScroll ? ScrollControlSize(sbHorizontal) : ClientWidth()),
               double(autoScroll ? ScrollControlSize(sbVertical) : ClientHeight())};
  // Left is the ruler width, so Width() is the space left beside the ruler.
  view = {view.Left + margin, view.Top + margin, view.Right - (margin + 1), view.Bottom - (margin + 1)};
  bool any = false;
  TSquare box;
  for (TDiagramControl* control : FDControls) {
    if (!control->IsVisible()) continue;
    const TSquare r = control->SurroundRect();
    box = any ? TSquare{std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
                        std::max(box.Bottom, r.Bottom)}
              : r;
    any = true;
  }
  double ratio = 1;
  TDot shift;
  if (any && box.Width() != 0 && box.Height() != 0) {
    ratio = std::min(view.Width() / box.Width(), view.Height() / box.Height());
    if (!(ratio > 0) || !std::isfinite(ratio)) ratio = 1;
    // The shift moves the bounding box's top-left corner to margin/ratio in diagram units, which
    // is margin pixels in from the edge once zoomed.
    shift = {RoundF(box.Left - margin / ratio), RoundF(box.Top - margin / ratio)};
  }
  // The ratio goes to SetZoom multiplied by 100 and rounded. When there is nothing visible, or the
  // box has no width or no height, the ratio is 1 and nothing is shifted.
  SetZoom(Round(ratio * 100));
  if (shift.X != 0 || shift.Y != 0) ShiftElements(-shift.X, -shift.Y, false);
  RecalcExtent();
  Redraw();
}

void TvxDiagram::MakeControlVisible(TDiagramControl* control) {
  // A null control is ignored; otherwise the control's centre, scaled by the zoom, is scrolled to
  // the middle of the client area.
  if (!control) return;
  const TSquare r = control->ControlRect();
  const TDot centre{(r.Left + r.Right) / 2 * FZoomRatio, (r.Top + r.Bottom) / 2 * FZoomRatio};
  FHorzScrollBar->SetPosition(Round(LeftRulerWidth() / 2.0 + (centre.X - ClientWidth() / 2.0)));
  FVertScrollBar->SetPosition(Round(TopRulerHeight() / 2.0 + (centre.Y - ClientHeight() / 2.0)));
  Redraw();
}

// --- Extent ------------------------------------------------------------------------------------

int TvxDiagram::DiagramWidth() const {
  // The width is the largest right edge among visible controls, rounded, and 0 when none are
  // visible.
  int width = 0;
  for (TDiagramControl* control : FDControls)
    if (control->IsVisible()) width = std::max(width, Round(control->SurroundRect().Right));
  return width;
}

int TvxDiagram::DiagramHeight() const {
  int height = 0;
  for (TDiagramControl* control : FDControls)
    if (control->IsVisible()) height = std::max(height, Round(control->SurroundRect().Bottom));
  return height;
}

void TvxDiagram::ShiftElements(double dx, double dy, bool selectedOnly) {
  BeginInternalUpdate();
  BeginUpdatePos();
  // Iterates over a copy, so controls added or removed by a move do not disturb the loop.
  const std::vector<TDiagramControl*> controls = FDControls;
  try {
    for (TDiagramControl* control : controls) {
      // Controls for which IsMember() is true are skipped; in selected-only mode, selected
      // controls that return a member are skipped too.
      if (control->IsMember()) continue;
      if (selectedOnly && (!control->Selected() || control->AsMember())) continue;
      control->MoveBy(dx, dy);
    }
  } catch (...) {
    // On failure the update brackets are closed and anchored controls are told about the positions
    // before the exception is rethrown, just as on success.
    EndUpdatePos();
    EndInternalUpdate();
    for (TDiagramControl* control : controls) control->NotifyAnchoreds(acPosition);
    throw;
  }
  EndUpdatePos();
  EndInternalUpdate();
  for (TDiagramControl* control : controls) control->NotifyAnchoreds(acPosition);
}

void TvxDiagram::EndInternalUpdate() {
  // The counter never drops below zero, even when there are more End calls than Begin calls.
  if (FInternalUpdating > 0) --FInternalUpdating;
  if (FInternalUpdating != 0) return;
  // A pending full recalculation takes precedence, since ApplyExtent(true) clears both flags and
  // also updates the ranges.
  if (FExtentPending) RecalcExtent();
  else if (FExtentRangesPending) UpdateExtentRanges();
}

void TvxDiagram::RecalcExtent() {
  // While either update counter is held, the work is only marked pending and EndInternalUpdate
  // runs it later.
  if (FUpdateCount > 0 || FInternalUpdating > 0) {
    FExtentPending = true;
    return;
  }
  ApplyExtent(true);
}

void TvxDiagram::UpdateExtentRanges() {
  if (FUpdateCount > 0 || FInternalUpdating > 0) {
    FExtentRangesPending = true;
    return;
  }
  ApplyExtent(false);
}

// moveContent: content reaching negative coordinates is shifted into view and the scroll
// positions follow it; otherwise only the ranges change.
void TvxDiagram::ApplyExtent(bool moveContent) {
  // The flags are cleared first, so the ShiftElements call below, which ends an internal update,
  // finds nothing pending and does not recurse.
  FExtentPending = false;
  FExtentRangesPending = false;
  // Nothing is done without a parent widget or while the control is being destroyed.
  if (!parentWidget() || IsDestroying()) return;
  double maxX = ViewWidth(), maxY = ViewHeight(), maxRight = 0, maxBottom = 0, minLeft = 0, minTop = 0;
  for (TDiagramControl* control : FDControls) {
    if (!control->IsVisible() || control->IsGroup()) continue;
    const TSquare r = control->SurroundRect();
    if (!IsFinite(r)) continue;  // nothing sensible to scroll to
    const double left = r.Left * FZoomRatio, top = r.Top * FZoomRatio;
    const double right = r.Right * FZoomRatio, bottom = r.Bottom * FZoomRatio;
    // maxX and maxY start at the view size so that the range never falls below the visible area;
    // maxRight and maxBottom cover content only.
    maxX = std::max(maxX, right + 1);
    maxY = std::max(maxY, bottom + 1);
    maxRight = std::max(maxRight, right + 1);
    maxBottom = std::max(maxBottom, bottom + 1);
    minLeft = std::min(minLeft, left);
    minTop = std::min(minTop, top);
  }
  // Content is moved only by a full recalculation, not by a range update.
  if (moveContent && (minLeft < 0 || minTop < 0)) {
    // The zoomed amounts are canvas pixels; elements move in client units.
    ShiftElements(-minLeft / FZoomRatio, -minTop / FZoomRatio, false);
  }
  if (FAutoPage) {
    const TDot page = ScreenPageSize();
    const double pageW = page.X, pageH = page.Y;
    // The range is rounded up to whole pages plus 5% of a page. For example, a right edge at 1500
    // with a 1000-wide page gives (1 + 1) * 1000 + 50 = 2050, plus the ruler width.
    if (pageW > 0) FHorzScrollBar->SetRange(LeftRulerWidth() + Round((Trunc(maxRight / pageW) + 1) * pageW + pageW * 0.05));
    if (pageH > 0) FVertScrollBar->SetRange(TopRulerHeight() + Round((Trunc(maxBottom / pageH) + 1) * pageH + pageH * 0.05));
  } else if (FAutoScroll) {
    // The range spans from the most negative left edge to the right edge, plus the ruler.
    FHorzScrollBar->SetRange(Round(LeftRulerWidth() + (maxX - minLeft)));
    FVertScrollBar->SetRange(Round(TopRulerHeight() + (maxY - minTop)));
  }
  UpdateScrollBars();
  if (!moveContent) return;
  // After the shift the scroll positions move by the same zoomed amount, so the content stays
  // where it was on screen.
  FHorzScrollBar->SetPosition(FHorzScrollBar->Position() - Round(minLeft));
  FVertScrollBar->SetPosition(FVertScrollBar->Position() - Round(minTop));
  UpdateScrollBars();
}

void TvxDiagram::KeepInBounds() {
  // Nothing is done when elements may go out of bounds, during a batch update, or without a
  // parent.
  if (FCanMoveOutOfBounds || FUpdateCount > 0 || !parentWidget()) return;
  double minLeft = 0, minTop = 0;
  for (TDiagramControl* control : FDControls) {
    if (!control->IsVisible() || control->IsGroup()) continue;
    const TSquare r = control->SurroundRect();
    minLeft = std::min(minLeft, r.Left * FZoomRatio);
    minTop = std::min(minTop, r.Top * FZoomRatio);
  }
  // Only selected elements are moved back, by the amount the furthest one went past zero.
  if (minLeft < 0 || minTop < 0) ShiftElements(-minLeft / FZoomRatio, -minTop / FZoomRatio, true);
}

// --- Scroll bars -------------------------------------------------------------------------------

int TvxDiagram::ScrollControlSize(TScrollBarKind kind) const {
  // Returns the visible length along one axis, inside the border. The length loses a bar's
  // thickness when the other bar is visible and its range is larger than the full size, which
  // means that bar will be shown.
  const int border = BorderWidth();
  const int thickness = TScreen::ScrollBarThickness(this);
  const int fullWidth = std::max(0, width() - 2 * border);
  const int fullHeight = std::max(0, height() - 2 * border);
  if (kind == sbHorizontal) {
    const bool vertical = FVertScrollBar->Visible() && FVertScrollBar->Range() > fullHeight;
    return std::max(0, fullWidth - (vertical ? thickness : 0));
  }
  const bool horizontal = FHorzScrollBar->Visible() && FHorzScrollBar->Range() > fullWidth;
  return std::max(0, fullHeight - (horizontal ? thickness : 0));
}

int TvxDiagram::ScrollCalcRange(TScrollBarKind kind) const {
  const TDiagramScrollBar* bar = kind == sbHorizontal ? FHorzScrollBar.get() : FVertScrollBar.get();
  if (!bar->Visible()) return 0;
  // This is the largest scroll position: the range minus the visible length, and 0 for a hidden
  // bar.
  return std::max(0, bar->Range() - ScrollControlSize(kind));
}

void TvxDiagram::UpdateScrollBar(TScrollBarKind kind, int controlSize) {
  TDiagramScrollBar* bar = kind == sbHorizontal ? FHorzScrollBar.get() : FVertScrollBar.get();
  // calcRange is the largest position; a hidden bar gets 0.
  const int calcRange = bar->Visible() ? std::max(0, bar->Range() - controlSize) : 0;
  TScrollInfo info;
  info.Min = 0;
  // When nothing can scroll, Max is set to 0 so that the platform bar has nothing to move.
  info.Max = calcRange < 1 ? 0 : bar->Range();
  // The page is one larger than the visible length.
  info.Page = controlSize + 1;
  info.Pos = std::clamp(bar->Position(), 0, calcRange);
  SetScrollBarAllowed(kind, bar->Visible());
  SetScrollInfo(kind, info);
  bar->SetPosition(info.Pos);
  // A page step is 90% of the visible length: for example, 500 gives 450.
  bar->SetPageIncrement(controlSize * 9 / 10);
}

void TvxDiagram::UpdateScrollBars() {
  // FUpdatingBars blocks reentry from callbacks triggered while the bars are updated, and the
  // catch block clears it again when an update throws.
  if (FUpdatingBars || IsDestroying() || !FHorzScrollBar || !FVertScrollBar) return;
  FUpdatingBars = true;
  try {
    UpdateScrollBar(sbHorizontal, ScrollControlSize(sbHorizontal));
    UpdateScrollBar(sbVertical, ScrollControlSize(sbVertical));
  } catch (...) {
    FUpdatingBars = false;
    throw;
  }
  FUpdatingBars = false;
}

void TvxDiagram::SmoothScroll(TDiagramScrollBar* bar, int delta, int steps) {
  // Integer division can leave a remainder, which the last step adds. For example, a delta of 10
  // in 4 steps moves 2 each time and then 2 more, and -10 moves -2 four times and then -2, because
  // C++ division and remainder both round toward zero.
  const int step = delta / steps;
  for (int i = 0; i < steps; ++i) {
    bar->SetPosition(bar->Position() + step);
    Repaint();
    QThread::msleep(10);
  }
  // Applies the remainder so that the total equals delta.
  bar->SetPosition(bar->Position() + delta % steps);
}

void TvxDiagram::ScrollRequest(TScrollBarKind kind, TScrollCode code, int pos) {
  TDiagramScrollBar* bar = kind == sbHorizontal ? FHorzScrollBar.get() : FVertScrollBar.get();
  if (!bar->Visible()) return;
  const int controlSize = ScrollControlSize(kind);
  switch (code) {
    case scLineUp:
    case scLineDown: {
      // Smooth line scrolling uses 4 steps and page scrolling uses 12; a non-smooth page step
      // moves by the whole visible length rather than PageIncrement.
      const int delta = code == scLineUp ? -bar->Increment() : bar->Increment();
      if (bar->Smooth()) SmoothScroll(bar, delta, 4);
      else bar->SetPosition(bar->Position() + delta);
      break;
    }
    case scPageUp:
    case scPageDown: {
      if (bar->Smooth()) SmoothScroll(bar, code == scPageUp ? -bar->PageIncrement() : bar->PageIncrement(), 12);
      else bar->SetPosition(bar->Position() + (code == scPageUp ? -controlSize : controlSize));
      break;
    }
    // Jumps straight to the position that was passed in.
    case scPosition: bar->SetPosition(pos); break;
    case scTrack:
      // Drag positions are followed live only when the bar has tracking enabled.
      if (bar->Tracking()) bar->SetPosition(pos);
      break;
    case scTop: bar->SetPosition(0); break;
    // The end position is the largest scroll position for this bar.
    case scBottom: bar->SetPosition(ScrollCalcRange(kind)); break;
    case scEndScroll: break;
  }
  // Any scroll request takes keyboard focus and repaints the whole control.
  SetFocus();
  Invalidate();
}

void TvxDiagram::Resize() {
  TDgrCustomControl::Resize();
  // A new size is no edit: content a load left at negative coordinates stays there.
  UpdateExtentRanges();
}

void TvxDiagram::WindowCreated() { UpdateScrollBars(); }

// --- Wheel ---------------------------------------------------------------------------------------

bool TvxDiagram::WheelStep(TShiftState shift, bool down) {
  // Without Ctrl the wheel scrolls one increment along the axis chosen by FMouseWheelMode.
  if (!shift.testFlag(ssCtrl)) {
    TDiagramScrollBar* bar = FMouseWheelMode == mwHorizontal ? FHorzScrollBar.get()
                             : FMouseWheelMode == mwVertical ? FVertScrollBar.get()
                                                             : nullptr;
    // Any other wheel mode leaves the event unhandled.
    if (!bar) return false;
    bar->SetPosition(bar->Position() + (down ? bar->Increment() : -bar->Increment()));
    Redraw();
    return true;
  }
  if (!FWheelZoom) return false;
  // With Ctrl the zoom changes by FWheelZoomIncrement, held within FWheelZoomMin and
  // FWheelZoomMax; when wheel zoom is off, the event is left unhandled.
  SetZoom(down ? std::max(Zoom() - FWheelZoomIncrement, FWheelZoomMin)
               : std::min(Zoom() + FWheelZoomIncrement, FWheelZoomMax));
  return true;
}

namespace {

// Runs a wheel step; when it changed the zoom, scrolls so that the point of the diagram
// that was under the mouse is under it again (as far as the scroll ranges allow).
template <class Step>
bool KeepingPointUnderMouse(TvxDiagram& diagram, const TPoint& pos, Step step) {
  // The zoom before the step tells whether the step changed it; a scroll-only step returns here
  // with no correction.
  const int zoom = diagram.Zoom();
  const TDot mouse{double(pos.X), double(pos.Y)};
  // The mouse position is mapped back to diagram coordinates under the old zoom and scroll
  // positions.
  const TDot anchor = diagram.CanvasToClient(mouse);
  const bool handled = step();
  if (diagram.Zoom() == zoom) return handled;
  // The same diagram point is mapped forward under the new zoom; the difference from the mouse
  // position is the scroll correction needed.
  const TDot moved = diagram.ClientToCanvas(anchor);
  TDiagramScrollBar* horz = diagram.HorzScrollBar();
  TDiagramScrollBar* vert = diagram.VertScrollBar();
  horz->SetPosition(horz->Position() + Round(moved.X - mouse.X));
  vert->SetPosition(vert->Position() + Round(moved.Y - mouse.Y));
  diagram.UpdateScrollBars();
  diagram.Redraw();
  return handled;
}

}  // namespace

bool TvxDiagram::MouseWheelDown(TShiftState shift, TPoint pos) {
  // The base class gets the event first; the wheel step runs only when the base class did not
  // handle it.
  return TDgrCustomControl::MouseWheelDown(shift, pos) ||
         KeepingPointUnderMouse(*this, pos, [&] { return WheelStep(shift, true); });
}

bool TvxDiagram::MouseWheelUp(TShiftState shift, TPoint pos) {
  return TDgrCustomControl::MouseWheelUp(shift, pos) ||
         KeepingPointUnderMouse(*this, pos, [&] { return WheelStep(shift, false); });
}

// --- Units ---------------------------------------------------------------------------------------

int TvxDiagram::ScreenPixelsPerInch() const { return FIgnoreScreenDPI ? 96 : PixelsPerInch(); }

// Converts millimetres into the current measuring unit; an unlisted unit leaves the value in
// millimetres.
double TvxDiagram::MMToMeasUnit(double mm) const {
  switch (FMeasUnit) {
    case duMili: return mm;
    case duCenti: return mm / 10;
    case duInch: return mm / 25.4;
  }
  return mm;
}

double TvxDiagram::MeasUnitToMM(double value) const {
  switch (FMeasUnit) {
    case duMili: return value;
    case duCenti: return value * 10;
    case duInch: return value * 25.4;
  }
  return value;
}

// Returns an empty string for an unlisted unit.
QString TvxDiagram::UnitSymbol() const {
  switch (FMeasUnit) {
    case duMili: return QStringLiteral("mm");
    case duCenti: return QStringLiteral("cm");
    case duInch: return QStringLiteral("in");
  }
  return {};
}
