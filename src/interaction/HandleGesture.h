#pragma once
// Dragging one handle: resizing, rotating (in the element's rotation steps), moving the
// rotation centre, a custom handle or a line point. The element computes the geometry from
// the displacement; the gesture shows feedback, snaps the displacement to the grid or the
// handle onto a link point, and on release applies it once as one undo step.

#include "interaction/DragGesture.h"
#include "interaction/FeedbackCanvas.h"

#include <QPointer>
#include <vector>

class THandleGesture : public IDragGesture {
public:
  THandleGesture(TvxDiagram& diagram, TStretchHandle* handle, TCursor oldCursor);
  // Prepares the element and fires OnBeforeResize.
  void Start();

  TMouseState State() const override { return msResizing; }
  TCursor Step(TShiftState shift, int x, int y, TCursor cursor) override;
  void Finish(TShiftState shift, int x, int y) override { End(false, x, y); }
  void Cancel() override { End(true, FOldDragPos.X, FOldDragPos.Y); }

  TDiagramControl* Element() const { return FElement; }
  TDot DragStart() const { return FDragStart; }

private:
  // Whether releasing the handle over control makes a link point there (a line end over a
  // block that makes link points automatically).
  bool MakesPointAt(const TDiagramControl* control) const;
  // Points the info at anchor: the handle lands exactly on it.
  void AimAt(THandleMoveInfo& info, TLinkPoint* anchor) const;
  THandleMoveInfo ComputeInfo(THandleMoveAction action, double x, double y) const;
  TLinkPoint* AcceptedAnchor(TLinkPoint* found) const;
  // The attachment a line that requires connections springs back to.
  TLinkPoint* SpringBackAnchor() const;
  void Pass(THandleMoveInfo info, TCanvas* canvas);
  bool FeedbackShown() const { return !(FOldDragPos == NullDot); }
  // The elements shown as drag shapes (shape style).
  std::vector<QPointer<TDiagramControl>> ShapeElements() const;
  void SetShapeModes(TDControlPaintMode mode);
  // A line end released on a block that makes link points: a new point there to anchor to.
  TLinkPoint* CreatedAnchor(const THandleMoveInfo& info);
  bool Apply(double x, double y);
  void End(bool cancel, double x, double y);

  TvxDiagram& FDiagram;
  QPointer<TStretchHandle> FHandle;
  QPointer<TDiagramControl> FElement;
  TDot FDragStart;
  TDot FOldDragPos = NullDot;
  TCursor FOldCursor;
  bool FShapeStyle;
  std::vector<QPointer<TDiagramControl>> FShapes;
  TFeedbackTracker FFeedback;
  THandleMoveInfo FLastInfo;
  bool FEnded = false;
};
