/*
 * Pan and zoom drags for the hand and zoom tools; each calls its back callback when it ends.
 * Panning moves the scroll bars against the mouse from their positions at the press, and zooming
 * draws an inverted rectangle and zooms into or out of it.
 */
#include "interaction/ToolGestures.h"

#include "document/DiagramSettings.h"

TPanGesture::TPanGesture(TvxDiagram& diagram, const TDot& dragStart, std::function<void()> back)
    : FDiagram(diagram),
      FDragStart(dragStart),
      FOldPosition{double(diagram.HorzScrollBar()->Position()), double(diagram.VertScrollBar()->Position())},
      FBack(std::move(back)) {}

TCursor TPanGesture::Step(TShiftState, int x, int y, TCursor) {
  // The drawing follows the hand.
  FDiagram.HorzScrollBar()->SetPosition(Round(FOldPosition.X - (x - FDragStart.X)));
  FDiagram.VertScrollBar()->SetPosition(Round(FOldPosition.Y - (y - FDragStart.Y)));
  FDiagram.Redraw();
  return FDiagram.PanCursor();
}

void TPanGesture::Finish(TShiftState, int, int) {
  FDiagram.Redraw();
  if (FBack) FBack();
}

TZoomGesture::TZoomGesture(TvxDiagram& diagram, const TDot& dragStart, TZoomingState zooming,
                           std::function<void()> back)
    : FDiagram(diagram), FRect(diagram, dragStart), FZooming(zooming), FBack(std::move(back)) {}

TCursor TZoomGesture::Step(TShiftState, int x, int y, TCursor) {
  FRect.Update(x, y, true);
  return FDiagram.ZoomCursor();
}

void TZoomGesture::Finish(TShiftState, int x, int y) {
  FRect.Update(x, y, false);
  const TRect r = FRect.Spanned(x, y);
  const TSquare area = FDiagram.CanvasToClient(TSquare{double(r.Left), double(r.Top), double(r.Right), double(r.Bottom)});
  // Only zsZoomOut zooms out; every other state zooms in.
  if (FZooming == zsZoomOut) FDiagram.ZoomOut(area);
  else FDiagram.ZoomIn(area);
  FDiagram.Redraw();
  if (FBack) FBack();
}

void TZoomGesture::Cancel() {
  FRect.Update(0, 0, false);
  // Cancelling also calls back, just like finishing.
  if (FBack) FBack();
}
