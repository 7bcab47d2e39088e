/*
 * Drives the drag of one stretch handle from press to release. Start puts the element into handle
 * moving and, in shape style, switches the dragged shapes to cursor-only painting before building
 * the cache. Each Step computes a THandleMoveInfo (snapped delta, element under the pointer,
 * anchor) and passes it to the element for feedback. End erases the feedback, applies the final
 * info once and completes or abandons the drag; FOldDragPos doubles as the marker that feedback
 * exists, and FEnded makes End run once.
 */
#include "interaction/HandleGesture.h"

#include "document/SelectionBlock.h"
#include "elements/Blocks.h"
#include "elements/GroupBlocks.h"
#include "elements/Lines.h"
#include "elements/LinkPoints.h"
#include "elements/StretchHandles.h"
#include "geometry/BlockDrawer.h"
#include "geometry/DiagramUtils.h"
#include "interaction/DragSupport.h"
#include "interaction/Snapping.h"

namespace {

// The first handle stands for the source end and the last for the target end; an element without
// handles has neither.
bool IsFirstHandle(const TDiagramControl* control, const TStretchHandle* handle) {
  return control->Handles()->Count() > 0 && control->Handles()->Handle(0) == handle;
}

bool IsLastHandle(const TDiagramControl* control, const TStretchHandle* handle) {
  const int count = control->Handles()->Count();
  return count > 0 && control->Handles()->Handle(count - 1) == handle;
}

// The point of block's 0..100 space under a client point, in whole numbers.
TDot ReferencePoint(TCustomDiagramBlock& block, const TDot& point) {
  TBlockDrawer drawer;
  drawer.SetOriginalRect({0, 0, 100, 100});
  drawer.SetCurRect(block.BoundsRect());
  drawer.SetAngle(block.Angle());
  drawer.SetRotationType(rtCurRectCenter);
  const TDot p = drawer.UnPP(drawer.UnrotX(point));
  return {RoundF(p.X), RoundF(p.Y)};
}

}  // namespace

// FDragStart is the handle's point in canvas pixels; every delta is measured from it and divided
// by the zoom ratio to get diagram units.
THandleGesture::THandleGesture(TvxDiagram& diagram, TStretchHandle* handle, TCursor oldCursor)
    : FDiagram(diagram),
      FHandle(handle),
      FElement(handle->DControl()),
      FDragStart(diagram.ClientToCanvas(handle->DiagramPoint())),
      FOldCursor(oldCursor),
      FShapeStyle(diagram.DragStyle() == dsShape) {}

// FElement comes first, then group leaf members and, when a selection block is involved, each
// selected element except FElement; the selection block is added last when used and not itself
// dragged.
std::vector<QPointer<TDiagramControl>> THandleGesture::ShapeElements() const {
  std::vector<QPointer<TDiagramControl>> shapes{FElement};
  std::vector<TDiagramControl*> members;
  if (FElement->IsGroup()) FElement->CollectLeafMembers(members);
  if (FElement->IsSelectionBlock() || FDiagram.UsesSelectionBlock())
    for (int i = 0; i < FDiagram.SelectedCount(); ++i) members.push_back(FDiagram.Selecteds(i));
  for (TDiagramControl* member : members)
    if (member != FElement) shapes.emplace_back(member);
  if (FDiagram.UsesSelectionBlock() && !FElement->IsSelectionBlock()) shapes.emplace_back(FDiagram.SelectionBlock());
  return shapes;
}

void THandleGesture::SetShapeModes(TDControlPaintMode mode) {
  for (const QPointer<TDiagramControl>& shape : FShapes)
    if (shape) shape->SetIntPaintMode(mode);
}

void THandleGesture::Start() {
  FElement->StartHandleMoving();
  if (FShapeStyle) {
    // The dragged elements leave the cached picture through their paint mode alone: hiding
    // them would unselect them.
    FShapes = ShapeElements();
    SetShapeModes(pmCursorOnly);
  }
  FDiagram.BuildCache();
  if (FDiagram.OnBeforeResize) FDiagram.OnBeforeResize(&FDiagram);
}

// Only for lines that require connections whose source is anchored to an element that does not
// make link points automatically; then the first handle returns that source anchor, the last
// handle the target's anchor (or null), inner handles nothing.
TLinkPoint* THandleGesture::SpringBackAnchor() const {
  auto* line = qobject_cast<TCustomDiagramLine*>(FElement.data());
  if (!line || !line->RequiresConnections()) return nullptr;
  TLinkPoint* source = line->SourceLinkPoint();
  TLinkPoint* sourceAnchor = source ? source->AnchorLink() : nullptr;
  if (!sourceAnchor || !sourceAnchor->DControl() || sourceAnchor->DControl()->AutoCreateLinkPoints()) return nullptr;
  if (IsFirstHandle(line, FHandle)) return sourceAnchor;
  if (IsLastHandle(line, FHandle)) return line->TargetLinkPoint() ? line->TargetLinkPoint()->AnchorLink() : nullptr;
  return nullptr;
}

// For a line, DoAcceptLink sees found replacing the source when the first handle is dragged and
// the target otherwise; DoAcceptAnchor must then also agree.
TLinkPoint* THandleGesture::AcceptedAnchor(TLinkPoint* found) const {
  if (!found || !HasAnchoringPoint(FElement)) return nullptr;
  TLinkPoint* tied = FElement->HandleLinkPoint(FHandle);
  if (!tied || !tied->CanAnchor()) return nullptr;
  if (auto* line = qobject_cast<TCustomDiagramLine*>(FElement.data())) {
    TLinkPoint* source = IsFirstHandle(line, FHandle) ? found : line->SourceLinkPoint()->AnchorLink();
    TLinkPoint* target = IsFirstHandle(line, FHandle) ? line->TargetLinkPoint()->AnchorLink() : found;
    if (!FDiagram.DoAcceptLink(line, source, target)) return nullptr;
  }
  return FDiagram.DoAcceptAnchor(tied, found) ? found : nullptr;
}

bool THandleGesture::MakesPointAt(const TDiagramControl* control) const {
  return control && control != FElement && control->AutoCreateLinkPoints() && FElement->HandleLinkPoint(FHandle);
}

// Replaces the snapped delta so the handle lands on the anchor: anchor at canvas (220,140), drag
// start (200,100), zoom 2 gives delta (10,20). A null anchor keeps the delta.
void THandleGesture::AimAt(THandleMoveInfo& info, TLinkPoint* anchor) const {
  info.AnchorPoint = anchor;
  if (!anchor) return;
  const double zoom = FDiagram.ZoomRatio();
  const TDot at = FDiagram.ClientToCanvas(anchor->DiagramPoint());
  info.Delta = {(at.X - FDragStart.X) / zoom, (at.Y - FDragStart.Y) / zoom};
}

THandleMoveInfo THandleGesture::ComputeInfo(THandleMoveAction action, double x, double y) const {
  THandleMoveInfo info;
  info.AHandle = FHandle;
  info.Action = action;
  const TDot pos = FDiagram.CanvasToClient(TDot{x, y});
  info.DControl = FDiagram.DControlAtPos(pos, csmIgnoreLines, cfIgnoreGroups);
  const double zoom = FDiagram.ZoomRatio();
  info.Delta = SnapDelta(FDiagram, {(x - FDragStart.X) / zoom, (y - FDragStart.Y) / zoom});
  TLinkPoint* anchor = AcceptedAnchor(FDiagram.LinkPointAtPos(pos, FElement, false, false, true));
  // A line that must stay connected springs back to its attachment rather than come loose,
  // unless a link point will be made for it where it is released.
  if (!anchor && !MakesPointAt(info.DControl)) anchor = SpringBackAnchor();
  AimAt(info, anchor);
  return info;
}

void THandleGesture::Pass(THandleMoveInfo info, TCanvas* canvas) {
  info.Canvas = canvas;
  FElement->HandleMoving(info);
}

TCursor THandleGesture::Step(TShiftState, int x, int y, TCursor) {
  if (!FElement || !FHandle) return FOldCursor;
  if (FShapeStyle) {
    FLastInfo = ComputeInfo(haPositionCursor, x, y);
    Pass(FLastInfo, nullptr);
  } else {
    TFeedbackCanvas feedback(FDiagram);
    // Skips erasing when no outline was drawn yet or a repaint has already wiped it.
    if (FeedbackShown() && FFeedback.StillShown(FDiagram)) {
      THandleMoveInfo erase = FLastInfo;
      erase.Action = haEraseCursor;
      Pass(erase, feedback.Canvas());
    }
    FLastInfo = ComputeInfo(haDrawCursor, x, y);
    Pass(FLastInfo, feedback.Canvas());
  }
  if (!FShapeStyle) FFeedback.Shown(FDiagram);
  if (FDiagram.OnDControlResizing) FDiagram.OnDControlResizing(&FDiagram, Round(x), Round(y));
  // Storing the position makes FeedbackShown true, which End needs before it applies anything.
  FOldDragPos = {double(x), double(y)};
  if (FShapeStyle) FDiagram.Redraw();
  const bool linking = FLastInfo.AnchorPoint || (FLastInfo.DControl && FLastInfo.DControl->AutoCreateLinkPoints());
  return linking ? FDiagram.LinkCursor() : FHandle->Cursor();
}

TLinkPoint* THandleGesture::CreatedAnchor(const THandleMoveInfo& info) {
  auto* line = qobject_cast<TCustomDiagramLine*>(FElement.data());
  auto* block = qobject_cast<TCustomDiagramBlock*>(info.DControl);
  TLinkPoint* tied = line ? line->HandleLinkPoint(FHandle) : nullptr;
  if (!block || !tied || !tied->CanAnchor()) return nullptr;
  // The handle's position plus the final delta, converted into the block's 0..100 space.
  const TDot at = AddDots(FHandle->DiagramPoint(), info.Delta);
  const TDot reference = ReferencePoint(*block, at);
  TLinkPoint* created = block->LinkPoints()->Add(reference.X, reference.Y, aoNone);
  if (AcceptedAnchor(created)) return created;
  return nullptr;  // a refused point stays on the block
}

bool THandleGesture::Apply(double x, double y) {
  THandleMoveInfo info = ComputeInfo(haMoved, x, y);
  TLinkPoint* tied = FElement->HandleLinkPoint(FHandle);
  const TLinkPoint* before = tied ? tied->AnchorLink() : nullptr;
  if (!info.AnchorPoint && MakesPointAt(info.DControl)) {
    TLinkPoint* anchor = CreatedAnchor(info);
    if (!anchor) anchor = SpringBackAnchor();
    AimAt(info, anchor);
    if (anchor) info.DControl = nullptr;  // the end anchors to the point found or made for it
  }
  // Zero delta with the same anchor changes nothing, so done stays false for CompleteDrag.
  if (info.Delta.X == 0 && info.Delta.Y == 0 && info.AnchorPoint == before) return false;
  FElement->HandleMoving(info);
  if (FElement->IsMember())
    if (auto* group = qobject_cast<TBaseGroupBlock*>(FElement->GroupBlock())) group->RecalculateRect();
  return true;
}

void THandleGesture::End(bool cancel, double x, double y) {
  if (FEnded) return;
  FEnded = true;
  bool done = false;
  auto reset = [&] {
    if (FShapeStyle) SetShapeModes(pmNormal);
    FDiagram.DropCache();
    FOldDragPos = NullDot;
  };
  try {
    // Apply runs only after at least one Step showed feedback, so a press released without moving
    // changes nothing.
    if (FElement && FHandle && FeedbackShown()) {
      if (!FShapeStyle && FFeedback.StillShown(FDiagram)) {
        TFeedbackCanvas feedback(FDiagram);
        THandleMoveInfo erase = FLastInfo;
        erase.Action = haEraseCursor;
        Pass(erase, feedback.Canvas());
      }
      FFeedback.Hidden();
      if (!cancel) done = Apply(x, y);
    }
  } catch (...) {
    reset();
    AbandonDrag(FDiagram, FOldCursor);
    throw;
  }
  reset();
  // Reached on cancel too: bounds and extent are fixed, then CompleteDrag learns whether anything
  // was applied.
  FDiagram.KeepInBounds();
  FDiagram.RecalcExtent();
  CompleteDrag(FDiagram, done, FDiagram.OnAfterResize, QStringLiteral("resize"), FOldCursor);
}
