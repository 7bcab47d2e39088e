#pragma once
// Moving the selection with the mouse: feedback at every step (an inverted outline, or the
// elements' shapes over a cached picture of the rest), grid snapping of the displacement,
// snapping of link points onto link points of other elements, and on release one move of
// every selected element and one undo step.

#include "interaction/AlignmentGuides.h"
#include "interaction/DragGesture.h"
#include "interaction/FeedbackCanvas.h"
#include "interaction/FollowingLines.h"
#include "interaction/MouseInteraction.h"

#include <QPointer>
#include <vector>

class TMoveGesture : public IDragGesture {
public:
  // dragStart: canvas point of the press; oldCursor: the screen cursor saved at the press.
  TMoveGesture(TvxDiagram& diagram, const TDot& dragStart, TCursor oldCursor, const TInteractionOptions& options = {});
  // Prepares every selected element and fires OnBeforeMove.
  void Start();

  TMouseState State() const override { return msMoving; }
  TCursor Step(TShiftState shift, int x, int y, TCursor cursor) override;
  void Finish(TShiftState shift, int x, int y) override { End(false, shift, x, y); }
  void Cancel() override { End(true, FLastShift, FOldDragPos.X, FOldDragPos.Y); }

private:
  struct TLinkPair {
    TLinkPoint* LinkPoint = nullptr;  // a dragged element's own point
    TLinkPoint* Anchor = nullptr;     // the point of another element it lands on
  };
  // The displacement (client units) of the moving elements at mouse point (x, y): grid
  // snapped, then onto the alignment guides.
  TDot ComputeDelta(double x, double y, TShiftState shift);
  TLinkPair FindLinkPair(double x, double y) const;
  bool AcceptsPair(TDiagramControl* control, TLinkPoint* point, TLinkPoint* target) const;
  // Fills every info for the action at mouse point (x, y); erase keeps the last displacement.
  void ComputeInfos(TControlMoveAction action, double x, double y, TShiftState shift);
  void PassInfos();
  // Shows or removes the inverted outlines (outline style).
  void DrawFeedback(TControlMoveAction action, double x, double y, TShiftState shift);
  // The shape style repaints the view at every step: the guides go on top of the new picture.
  void ShowGuidesOverRepaint();
  bool FeedbackShown() const { return !(FOldDragPos == NullDot); }
  // Applies the move at (x, y); true when anything moved.
  bool ApplyMove(double x, double y, TShiftState shift);
  // Infos emptied, paint modes back to normal, cache dropped.
  void ResetElements();
  // The elements the drag moves (selected and movable), groups with their members.
  std::vector<TDiagramControl*> MovingElements() const;
  void End(bool cancel, TShiftState shift, double x, double y);

  TvxDiagram& FDiagram;
  TDot FDragStart;
  TDot FOldDragPos = NullDot;
  TCursor FOldCursor;
  TShiftState FLastShift;
  bool FShapeStyle;
  // The selection at the press, in selection order; the frame's info is the last one.
  std::vector<QPointer<TDiagramControl>> FElements;
  QPointer<TDiagramControl> FFrame;
  std::vector<TControlMoveInfo> FInfos;
  TFeedbackTracker FFeedback;
  TInteractionOptions FOptions;
  TFollowingLines FFollowers;
  TAlignmentGuides FGuides;
  TDot FMoveDelta;  // the displacement of the moving elements at the last step
  bool FEnded = false;
};
