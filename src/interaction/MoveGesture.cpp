/*
 * Moves the selection with the mouse as a drag gesture. Start captures the selected elements, plus
 * the selection frame when the diagram uses one, and prepares each for moving. Each Step computes
 * one move info per element and passes it to that element: as inverted outlines in outline style,
 * or followed by a full redraw in shape style. FElements and FInfos share their indices, and the
 * frame's info is appended last. A link pair found on a step replaces the grid-snapped
 * displacement. Finish and Cancel both lead to End, which runs only once, applies the release
 * displacement once and completes the drag.
 */
#include "interaction/MoveGesture.h"

#include "document/SelectionBlock.h"
#include "elements/GroupBlocks.h"
#include "elements/Lines.h"
#include "elements/LinkPoints.h"
#include "geometry/DiagramUtils.h"
#include "interaction/DragSupport.h"
#include "interaction/Snapping.h"

namespace {

// The anchor of a line end when the element it is anchored to moves along, else nullptr.
TLinkPoint* AnchorIfSelected(const TLinkPoint* end) {
  TLinkPoint* anchor = end ? end->AnchorLink() : nullptr;
  // A null end, an end with no anchor, and an anchor whose element is not selected all give
  // nullptr.
  return anchor && anchor->DControl() && anchor->DControl()->Selected() ? anchor : nullptr;
}

// Only a group owner of type TBaseGroupBlock is recalculated; ApplyMove calls this after moving a
// member.
void RecalculateGroupOf(TDiagramControl* control) {
  if (auto* group = qobject_cast<TBaseGroupBlock*>(control->GroupBlock())) group->RecalculateRect();
}

}  // namespace

// FShapeStyle is read from the diagram's drag style once, here; changing DragStyle during the drag
// does not change this gesture.
TMoveGesture::TMoveGesture(TvxDiagram& diagram, const TDot& dragStart, TCursor oldCursor,
                           const TInteractionOptions& options)
    : FDiagram(diagram),
      FDragStart(dragStart),
      FOldCursor(oldCursor),
      FShapeStyle(diagram.DragStyle() == dsShape),
      FOptions(options) {}

// The captured selection is filtered again on each call: deleted elements (null QPointer),
// deselected ones and unmovable ones are dropped.
std::vector<TDiagramControl*> TMoveGesture::MovingElements() const {
  std::vector<TDiagramControl*> moving;
  for (const QPointer<TDiagramControl>& element : FElements)
    if (element && element->Selected() && element->CanMove()) moving.push_back(element);
  return moving;
}

void TMoveGesture::Start() {
  // Selection order is kept; the first FElements.size() infos belong to these elements by index.
  for (int i = 0; i < FDiagram.SelectedCount(); ++i) FElements.emplace_back(FDiagram.Selecteds(i));
  if (FDiagram.UsesSelectionBlock()) FFrame = FDiagram.SelectionBlock();
  // There is one info per element plus a last slot for the frame. For example, three selected
  // elements with a frame give four infos, and FInfos[3] is the frame's.
  FInfos.assign(FElements.size() + (FFrame ? 1 : 0), TControlMoveInfo{});
  // The cache built here is dropped in ResetElements on every way out of the drag.
  FDiagram.BuildCache();
  for (const QPointer<TDiagramControl>& element : FElements)
    if (element) element->StartMoving();
  if (FFrame) FFrame->StartMoving();
  // Followers and guides are gathered only from elements that actually move, after they entered
  // the moving state.
  if (FOptions.LinesFollowDrags) FFollowers.Collect(MovingElements());
  if (FOptions.AlignmentGuides) FGuides.Collect(FDiagram, MovingElements());
  // Shape style switches paint modes for the drag; ResetElements sets them back to pmNormal.
  if (FShapeStyle) {
    for (const QPointer<TDiagramControl>& element : FElements)
      if (element) element->SetIntPaintMode(pmNormalCursor);
    if (FFrame) FFrame->SetIntPaintMode(pmCursorOnly);
    FFollowers.SetPaintMode(pmNormalCursor);
  }
  // OnBeforeMove fires after every element is prepared.
  if (FDiagram.OnBeforeMove) FDiagram.OnBeforeMove(&FDiagram);
}

TDot TMoveGesture::ComputeDelta(double x, double y, TShiftState shift) {
  const bool constrain = shift.testFlag(ssCtrl);
  const TDot delta = DragDelta(FDiagram, FDragStart, x, y, constrain);
  // The guides snap the already grid-snapped delta, so a guide can override the grid.
  return FOptions.AlignmentGuides ? FGuides.Snap(delta, constrain) : delta;
}

// For a line, each end is checked with DoAcceptLink, using the other end's anchor only when that
// anchor moves along. DoAcceptAnchor then decides for every kind of element.
bool TMoveGesture::AcceptsPair(TDiagramControl* control, TLinkPoint* point, TLinkPoint* target) const {
  if (auto* line = qobject_cast<TCustomDiagramLine*>(control)) {
    if (point == line->SourceLinkPoint() &&
        !FDiagram.DoAcceptLink(line, target, AnchorIfSelected(line->TargetLinkPoint())))
      return false;
    if (point == line->TargetLinkPoint() &&
        !FDiagram.DoAcceptLink(line, AnchorIfSelected(line->SourceLinkPoint()), target))
      return false;
  }
  return FDiagram.DoAcceptAnchor(point, target);
}

TMoveGesture::TLinkPair TMoveGesture::FindLinkPair(double x, double y) const {
  // The search follows the raw mouse, not the snapped displacement.
  const TDot raw = SubDots(FDiagram.CanvasToClient(TDot{x, y}), FDiagram.CanvasToClient(FDragStart));
  for (const QPointer<TDiagramControl>& element : FElements) {
    // Deleted elements, group members, unmovable elements and elements without an anchoring point
    // take no part in the search.
    if (!element || element->IsMember() || !element->CanMove() || !HasAnchoringPoint(element)) continue;
    TLinkPoints& points = *element->LinkPoints();
    for (int i = 0; i < points.Count(); ++i) {
      TLinkPoint* point = points.Point(i);
      if (!point->CanAnchor() || !point->CanAnchorInMove()) continue;
      // A point already anchored to a moving element keeps that link and is not offered a new one.
      if (AnchorIfSelected(point)) continue;
      // The lookup probes where this point would be after the raw displacement, with the element
      // itself passed along.
      TLinkPoint* target = FDiagram.LinkPointAtPos(AddDots(point->DiagramPoint(), raw), element, true, false, true);
      // The first acceptable pair wins, searching in selection order and then point order.
      if (target && AcceptsPair(element, point, target)) return {point, target};
    }
  }
  return {};
}

void TMoveGesture::ComputeInfos(TControlMoveAction action, double x, double y, TShiftState shift) {
  TLinkPair pair;
  // On erase the pair stays empty, so the link fields are cleared while Delta keeps the last
  // displacement.
  if (action != caEraseCursor) pair = FindLinkPair(x, y);
  // With a pair, everything that moves lands the dragged point exactly on its target.
  const TDot pairDelta = pair.Anchor ? SubDots(pair.Anchor->DiagramPoint(), pair.LinkPoint->DiagramPoint()) : TDot{};
  if (action != caEraseCursor) {
    // The guides are cleared so that none are drawn for a displacement they did not set.
    if (pair.Anchor) FGuides.Clear();
    FMoveDelta = pair.Anchor ? pairDelta : ComputeDelta(x, y, shift);
  }
  auto deltaOf = [&](TDiagramControl* control) {
    // The frame always moves; other elements move only while still selected and movable, and a
    // deleted element gets zero.
    const bool moves = control && (control->IsSelectionBlock() || (control->Selected() && control->CanMove()));
    return moves ? FMoveDelta : TDot{0, 0};
  };
  for (size_t i = 0; i < FInfos.size(); ++i) {
    TControlMoveInfo& info = FInfos[i];
    TDiagramControl* control = i < FElements.size() ? FElements[i].data() : FFrame.data();
    // Every info carries the same pair, so Step and ApplyMove read only the first info.
    info.AHandle = nullptr;
    info.Action = action;
    info.LinkPoint = pair.LinkPoint;
    info.AnchorPoint = pair.Anchor;
    if (action != caEraseCursor) info.Delta = deltaOf(control);
  }
}

void TMoveGesture::PassInfos() {
  for (size_t i = 0; i < FInfos.size(); ++i) {
    TDiagramControl* control = i < FElements.size() ? FElements[i].data() : FFrame.data();
    // Elements deleted since the press are skipped.
    if (control) control->ControlMoving(FInfos[i]);
  }
}

void TMoveGesture::DrawFeedback(TControlMoveAction action, double x, double y, TShiftState shift) {
  TFeedbackCanvas feedback(FDiagram);
  ComputeInfos(action, x, y, shift);
  // The canvas pointer is set only for this call, then cleared, because the feedback canvas ends
  // with the function.
  for (TControlMoveInfo& info : FInfos) info.Canvas = feedback.Canvas();
  PassInfos();
  for (TControlMoveInfo& info : FInfos) info.Canvas = nullptr;
  // On erase the followers keep their last route, so their outlines are drawn where they were
  // before.
  if (action != caEraseCursor) FFollowers.Route(FMoveDelta);
  FFollowers.DrawOutlines(feedback.Canvas());
  FGuides.Draw(FDiagram, *feedback.Canvas());
}

void TMoveGesture::ShowGuidesOverRepaint() {
  // Nothing is drawn when neither guide is set.
  if (!FGuides.GuideX() && !FGuides.GuideY()) return;
  TFeedbackCanvas feedback(FDiagram);
  FGuides.Draw(FDiagram, *feedback.Canvas());
}

TCursor TMoveGesture::Step(TShiftState shift, int x, int y, TCursor cursor) {
  // Cancel has no shift state of its own and reuses this one.
  FLastShift = shift;
  if (FShapeStyle) {
    ComputeInfos(caPositionCursor, x, y, shift);
    PassInfos();
    FFollowers.Route(FMoveDelta);
  } else {
    // The erase reuses the last displacement, so x and y do not matter to it. It is skipped when
    // no feedback was drawn or a repaint has wiped it.
    if (FeedbackShown() && FFeedback.StillShown(FDiagram)) DrawFeedback(caEraseCursor, x, y, shift);
    DrawFeedback(caDrawCursor, x, y, shift);
    FFeedback.Shown(FDiagram);
  }
  if (FDiagram.OnMoving) FDiagram.OnMoving(&FDiagram, Round(x), Round(y));
  // A non-null FOldDragPos makes FeedbackShown true and gives Cancel its position.
  FOldDragPos = {double(x), double(y)};
  if (FShapeStyle) {
    // The full repaint removes the guides, so they are drawn again on top.
    FDiagram.Redraw();
    ShowGuidesOverRepaint();
  }
  // The link cursor shows while a pair is found.
  const bool linked = !FInfos.empty() && FInfos.front().AnchorPoint;
  return linked ? FDiagram.LinkCursor() : cursor;
}

bool TMoveGesture::ApplyMove(double x, double y, TShiftState shift) {
  // The release point decides, not the last drawn step.
  ComputeInfos(caMoved, x, y, shift);
  // The first info decides whether anything moved: with no infos or a zero delta, nothing changes
  // and no undo step is made.
  if (FInfos.empty() || (FInfos.front().Delta.X == 0 && FInfos.front().Delta.Y == 0)) return false;
  const TLinkPair pair{FInfos.front().LinkPoint, FInfos.front().AnchorPoint};
  // Every position change happens inside this update bracket; the catch closes it before
  // rethrowing, so an exception leaves no open update.
  FDiagram.BeginUpdatePos();
  try {
    if (FFrame) {
      // With a frame, only the frame's info, the last one, is applied.
      FFrame->ControlMoving(FInfos.back());
    } else {
      for (size_t i = 0; i < FElements.size(); ++i) {
        TDiagramControl* control = FElements[i];
        // Deleted elements and elements for which AsMember is true are not moved one by one here.
        if (!control || control->AsMember()) continue;
        control->ControlMoving(FInfos[i]);
        control->UnlinkUnselectedAnchors();
        if (control->IsMember()) RecalculateGroupOf(control);
      }
    }
    if (pair.Anchor) {
      TDiagramControl* owner = pair.LinkPoint->DControl();
      auto* line = qobject_cast<TCustomDiagramLine*>(owner);
      // The anchor is set only when the point belongs to a block or to a line that does not
      // require connections.
      if (owner && (owner->IsBlock() || (line && !line->RequiresConnections()))) pair.LinkPoint->SetAnchorLink(pair.Anchor);
    }
  } catch (...) {
    FDiagram.EndUpdatePos();
    throw;
  }
  FDiagram.EndUpdatePos();
  // The anchored elements are told after EndUpdatePos, once every position is final.
  for (const QPointer<TDiagramControl>& element : FElements)
    if (element) element->NotifyAnchoreds(acPosition);
  FDiagram.KeepInBounds();
  return true;
}

void TMoveGesture::ResetElements() {
  FInfos.clear();
  if (FShapeStyle) {
    for (const QPointer<TDiagramControl>& element : FElements)
      if (element) element->SetIntPaintMode(pmNormal);
    if (FFrame) FFrame->SetIntPaintMode(pmNormal);
    FFollowers.SetPaintMode(pmNormal);
  }
  FDiagram.DropCache();
  // Resetting the position makes FeedbackShown false.
  FOldDragPos = NullDot;
}

void TMoveGesture::End(bool cancel, TShiftState shift, double x, double y) {
  // A Finish after Cancel, or the other way round, does nothing.
  if (FEnded) return;
  FEnded = true;
  bool moved = false;
  try {
    // The outline is erased at the last drawn position, not at the release point.
    if (FeedbackShown() && !FShapeStyle && FFeedback.StillShown(FDiagram))
      DrawFeedback(caEraseCursor, FOldDragPos.X, FOldDragPos.Y, shift);
    FFeedback.Hidden();
    // On cancel the move is not applied and moved stays false.
    if (!cancel) moved = ApplyMove(x, y, shift);
  } catch (...) {
    // On an exception the elements are still reset and the drag is abandoned before rethrowing;
    // the normal path instead completes the drag with a "move" undo step when something moved.
    ResetElements();
    AbandonDrag(FDiagram, FOldCursor);
    throw;
  }
  ResetElements();
  FDiagram.RecalcExtent();
  CompleteDrag(FDiagram, moved, FDiagram.OnAfterMove, QStringLiteral("move"), FOldCursor);
}
