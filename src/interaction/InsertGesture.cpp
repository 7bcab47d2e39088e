/*
 * Places a new element from its template, either by one press-drag-release (TInsertGesture) or by
 * committing point after point (TDrawGesture). On each mouse position both gestures build an info
 * record holding the start point, the far end (snapped, or taken from an accepted link point) and
 * the element under the cursor, and hand it to the template, which draws its own inverted feedback
 * and, on the final action, takes its geometry. TPlacingGesture::Conclude ends a gesture only
 * once: it erases the feedback, creates any automatic link points on blocks at that moment, and
 * removes them again if a rule refuses. It then either completes the insert (join, select, one
 * "insert" undo step) or reports failure through the ended callback and abandons the drag.
 */
#include "interaction/InsertGesture.h"

#include "elements/BlockPaintGuards.h"
#include "elements/Blocks.h"
#include "elements/GroupBlocks.h"
#include "elements/Lines.h"
#include "elements/LinkPoints.h"
#include "geometry/BlockDrawer.h"
#include "geometry/DiagramUtils.h"
#include "interaction/DragSupport.h"
#include "interaction/Snapping.h"

#include <cmath>
#include <vector>

namespace {

// A square test, not a circular one: a=(0,0) and b=(10,-10) with reach 10 pass, while (11,0)
// fails.
bool Within(const TDot& a, const TDot& b, double reach) {
  return std::abs(a.X - b.X) <= reach && std::abs(a.Y - b.Y) <= reach;
}

// A null line, meaning a template that is not a line, counts as not needing connections.
bool NeedsConnections(const TCustomDiagramLine* line) { return line && line->RequiresConnections(); }

// All four conditions must hold; a null control yields false.
bool MakesPoints(const TDiagramControl* control) {
  return control && control->AutoCreateLinkPoints() && control->IsBlock() && control->CanLink();
}

// A link point the block creates at a client point (not yet accepted).
TLinkPoint* AddAutoPoint(TDiagramControl& block, const TDot& pos) {
  // The client point is turned into the block's own whole-number coordinates before it is added to
  // the block.
  const TDot or_ = InsertRules::BlockPointOf(block, pos);
  return block.LinkPoints()->Add(or_.X, or_.Y, aoNone);
}

// Deletes the point by its index in the owning collection; a null point, or one without a
// collection, is left alone.
void RemovePoint(TLinkPoint* point) {
  if (point && point->Collection()) point->Collection()->Delete(point->Index());
}

// A created point is kept only when both rules accept the line end landing on it.
bool AcceptCreated(TvxDiagram& diagram, TCustomDiagramLine& line, TLinkPoint* end, TLinkPoint* created,
                   TLinkPoint* source, TLinkPoint* target) {
  // The link rule is asked only after the anchor rule passes. On a refusal the new point is
  // deleted at once, so a refused attempt leaves the block with no extra point.
  if (diagram.DoAcceptAnchor(end, created) && diagram.DoAcceptLink(&line, source, target)) return true;
  RemovePoint(created);
  return false;
}

// The block a line that needs its ends connected gets a created end point on, or nullptr.
TDiagramControl* EndBlock(const TCustomDiagramLine* line, TDiagramControl* control) {
  return NeedsConnections(line) && MakesPoints(control) ? control : nullptr;
}

// Creates the automatic link points of a completion that is accepted: at the start when the
// line starts on a block that creates points, at the end when it ends on endBlock. False
// when a rule refuses; then no created point stays.
bool CreateAutoPoints(TvxDiagram& diagram, TCustomDiagramLine& line, const TLinkStart& start,
                      TDiagramControl* endBlock, const TDot& p1, const TDot& p2, TLinkPoint*& a1, TLinkPoint*& a2) {
  // Records only a point created here, so a refusal at the end can remove it; an a1 that already
  // existed is never removed.
  TLinkPoint* createdStart = nullptr;
  // The start gets a point only when no link point anchors it already. A refusal fails the whole
  // completion only for lines that require connections; otherwise the start simply stays free.
  if (!a1 && start.AutoBlock) {
    TLinkPoint* created = AddAutoPoint(*start.AutoBlock, p1);
    if (AcceptCreated(diagram, line, line.SourceLinkPoint(), created, created, a2)) a1 = createdStart = created;
    else if (line.RequiresConnections()) return false;
  }
  // Finish passes a null endBlock whenever a target link point was accepted, so a2 and endBlock
  // are never both in play.
  if (!a2 && endBlock) {
    TLinkPoint* created = AddAutoPoint(*endBlock, p2);
    // a1 may be the start point created just above, so the link rule sees both new ends together.
    if (!AcceptCreated(diagram, line, line.TargetLinkPoint(), created, a1, created)) {
      // The start point made above is undone as well, so a refused end leaves neither block
      // changed.
      if (createdStart) {
        RemovePoint(createdStart);
        a1 = nullptr;
      }
      return false;
    }
    a2 = created;
  }
  return true;
}

// Marks the link point the dragged end would attach to; drawn inverted, so drawing it
// again with the same info erases it.
void MarkTarget(TvxDiagram& diagram, TCanvas& canvas, const TLinkPoint* target) {
  // The square is 13 by 13 around the point: a point at canvas (100,50) gives the rectangle
  // (94,44)-(107,57). The saver restores the pen and brush afterwards.
  if (!target) return;
  const TDot at = diagram.ClientToCanvas(target->DiagramPoint());
  const int x = Round(at.X), y = Round(at.Y);
  TPenBrushSaver saver(canvas);
  canvas.Brush()->SetStyle(bsClear);
  canvas.Pen()->SetStyle(psSolid);
  canvas.Pen()->SetMode(pmNot);
  canvas.Pen()->SetWidth(1);
  canvas.Rectangle(x - 6, y - 6, x + 7, y + 7);
}

// Every control is gathered into QPointers before anything is freed. If freeing one control also
// destroys others, their QPointers turn null and the loop in DiscardTemplate skips them. The
// member != control test stops a group that lists itself from recursing forever.
void CollectWithMembers(TDiagramControl* control, std::vector<QPointer<TDiagramControl>>& into) {
  into.emplace_back(control);
  if (auto* group = dynamic_cast<TBaseGroupBlock*>(control))
    for (TDiagramControl* member : group->Members()->Controls())
      if (member != control) CollectWithMembers(member, into);
}

}  // namespace

// --- Rules ---------------------------------------------------------------------------------------------

namespace InsertRules {

TLinkPoint* AcceptedStartPoint(TvxDiagram& diagram, TCustomDiagramLine& line, const TDot& pos) {
  // The source end must pass the anchor rule, then the link rule with no target known yet.
  TLinkPoint* point = diagram.LinkPointAtPos(pos, nullptr, false, false, true);
  if (!point) return nullptr;
  if (!diagram.DoAcceptAnchor(line.SourceLinkPoint(), point) || !diagram.DoAcceptLink(&line, point, nullptr))
    return nullptr;
  return point;
}

TLinkStart FindLinkStart(TvxDiagram& diagram, TDiagramControl* templ, const TDot& pos) {
  TLinkStart start;
  auto* line = qobject_cast<TCustomDiagramLine*>(templ);
  if (!line) return start;
  // When a link point lies at pos, it alone decides: if it is refused the start is empty, and the
  // block under it is not tried.
  if (diagram.LinkPointAtPos(pos, nullptr, false, false, true)) {
    start.Point = AcceptedStartPoint(diagram, *line, pos);
    return start;
  }
  // Lines and groups are ignored, so only a block itself can become the automatic start.
  TDiagramControl* block = diagram.DControlAtPos(pos, csmIgnoreLines, cfIgnoreGroups);
  if (MakesPoints(block)) {
    start.AutoBlock = block;
    start.AutoPos = pos;
  }
  return start;
}

// False for templates that are not lines, and for lines that do not require connections.
bool AutoPointFor(TvxDiagram& diagram, TDiagramControl* templ, const TDot& pos) {
  if (!NeedsConnections(qobject_cast<TCustomDiagramLine*>(templ))) return false;
  return MakesPoints(diagram.DControlAtPos(pos, csmIgnoreLines, cfIgnoreGroups));
}

TDot BlockPointOf(TDiagramControl& block, const TDot& pos) {
  auto* shaped = qobject_cast<TCustomDiagramBlock*>(&block);
  // An element that is not a shaped block keeps the client point, rounded.
  if (!shaped) return {double(Round(pos.X)), double(Round(pos.Y))};
  TBlockDrawer drawer;
  // The drawer is given the block's original rect, current bounds and angle. UnrotX undoes the
  // rotation about the current rect centre, then UnPP maps the point into the block's own
  // coordinates.
  drawer.SetOriginalRect(shaped->Drawer()->OriginalRect());
  drawer.SetCurRect(shaped->BoundsRect());
  drawer.SetAngle(shaped->Angle());
  drawer.SetRotationType(rtCurRectCenter);
  const TDot local = drawer.UnPP(drawer.UnrotX(pos));
  return {double(Round(local.X)), double(Round(local.Y))};
}

// A null template is ignored.
void DiscardTemplate(TDiagramControl* templ) {
  if (!templ) return;
  std::vector<QPointer<TDiagramControl>> all;
  CollectWithMembers(templ, all);
  for (QPointer<TDiagramControl>& control : all)
    if (control) Free(control);
}

void CompleteInsert(TvxDiagram& diagram, TDiagramControl& control, TCursor savedCursor) {
  // Rechecked after SetDiagram and UnselectAll, so the control is selected only while it still
  // exists.
  const QPointer<TDiagramControl> guard = &control;
  control.SetDiagram(&diagram);
  // Deselection and selection are batched between Begin/EndUpdateSel. Bounds and extent are
  // settled before CompleteDrag records the "insert" step.
  diagram.BeginUpdateSel();
  diagram.UnselectAll();
  if (guard) guard->SetSelected(true);
  diagram.EndUpdateSel();
  diagram.KeepInBounds();
  diagram.RecalcExtent();
  CompleteDrag(diagram, true, nullptr, QStringLiteral("insert"), savedCursor);
}

}  // namespace InsertRules

// --- What inserting and drawing share ----------------------------------------------------------------

TPlacingGesture::TPlacingGesture(TvxDiagram& diagram, TDiagramControl* templ, const TLinkStart& start,
                                 const TDot& dragStart, TCursor oldCursor, TInsertEnded ended)
    : FDiagram(diagram),
      FTemplate(templ),
      FLine(qobject_cast<TCustomDiagramLine*>(templ)),
      FStart(start),
      FDragStart(dragStart),
      FOldCursor(oldCursor),
      FEnded(std::move(ended)) {}

// Templates that are not lines get the raw point with no rules applied. For lines, the start point
// itself is refused, so a line cannot end where it began.
TLinkPoint* TPlacingGesture::AcceptedTarget(const TDot& client, TLinkPoint* start) const {
  TLinkPoint* target = FDiagram.LinkPointAtPos(client, nullptr, false, false, true);
  if (!target || !FLine) return target;
  if (target == FStart.Point.data() || !FDiagram.DoAcceptAnchor(FLine->TargetLinkPoint(), target) ||
      !FDiagram.DoAcceptLink(FLine, start, target))
    return nullptr;
  return target;
}

TDiagramControl* TPlacingGesture::ElementAt(const TDot& client) const {
  // Lines with implicit ends ignore other lines when the far end's element is looked up.
  const bool implicitEnds = FLine && FLine->LinkPointStyle() == ptImplicit;
  return FDiagram.DControlAtPos(client, implicitEnds ? csmIgnoreLines : csmAll, cfIgnoreGroups);
}

void TPlacingGesture::Conclude(bool complete, TDiagramControl* endBlock, const TDot& p1, TDot& p2, TLinkPoint*& a1,
                               TLinkPoint*& a2, const std::function<void()>& place) {
  // A second call, such as Cancel after Finish, does nothing.
  if (FDone) return;
  FDone = true;
  EraseFeedback();
  FFeedback.Hidden();
  if (complete && FTemplate && FLine) {
    // Creating the automatic points can still turn complete into false. p2, a1 and a2 are
    // references into the caller's info, so place sees the created points and the moved end.
    complete = CreateAutoPoints(FDiagram, *FLine, FStart, endBlock, p1, p2, a1, a2);
    if (complete && a2) p2 = a2->DiagramPoint();
  }
  if (complete && FTemplate) {
    place();
    InsertRules::CompleteInsert(FDiagram, *FTemplate, FOldCursor);
    // Now the interaction hears of it: keep-inserting may start the next one.
    if (FEnded) FEnded(true);
    return;
  }
  // The callback hears of the failure before the extent is recomputed and the drag abandoned.
  if (FEnded) FEnded(false);
  FDiagram.RecalcExtent();
  AbandonDrag(FDiagram, FOldCursor);
}

void TPlacingGesture::Cancel() {
  // The points are dummies; with complete false, Conclude never reads them.
  TDot p1, p2;
  TLinkPoint *a1 = nullptr, *a2 = nullptr;
  Conclude(false, nullptr, p1, p2, a1, a2, {});
}

// --- Inserting -----------------------------------------------------------------------------------------

TInsertGesture::TInsertGesture(TvxDiagram& diagram, TDiagramControl* templ, const TLinkStart& start,
                               const TDot& dragStart, TCursor oldCursor, bool linking, TInsertEnded ended)
    : TPlacingGesture(diagram, templ, start, dragStart, oldCursor, std::move(ended)), FLinking(linking) {
  // Seeded at the drag start with the erase action, so FLastInfo is valid before the first Step.
  FLastInfo = Info(iaEraseCursor, Round(dragStart.X), Round(dragStart.Y));
}

TControlInsertInfo TInsertGesture::Info(TControlInsertAction action, int x, int y) const {
  TControlInsertInfo info;
  info.Diagram = &FDiagram;
  info.Action = action;
  info.P1 = FDiagram.CanvasToClient(FDragStart);
  info.AnchorPoint1 = FStart.Point;
  const TDot client = FDiagram.CanvasToClient(TDot{double(x), double(y)});
  info.DControl = ElementAt(client);
  info.AnchorPoint2 = AcceptedTarget(client, info.AnchorPoint1);
  // An accepted link point wins over snapping: the end sits exactly on the point.
  info.P2 = info.AnchorPoint2 ? info.AnchorPoint2->DiagramPoint()
                              : FDiagram.CanvasToClient(SnapCanvasPoint(FDiagram, {double(x), double(y)}));
  // Clicked is decided within 10 units on each axis, before the nudge below.
  info.Clicked = Within(info.P1, info.P2, 10);
  // P2 never shares an axis value with P1: P1=(20,30) with P2=(20,45) becomes (21,45).
  if (info.P2.X == info.P1.X) info.P2.X = info.P1.X + 1;
  if (info.P2.Y == info.P1.Y) info.P2.Y = info.P1.Y + 1;
  return info;
}

void TInsertGesture::DrawFeedback(TControlInsertAction action) {
  if (!FTemplate) return;
  TFeedbackCanvas feedback(FDiagram);
  // The stored info is redrawn unchanged apart from its action. Because the drawing is inverted, a
  // draw followed by an erase restores the screen.
  FLastInfo.Action = action;
  FLastInfo.Canvas = feedback.Canvas();
  FTemplate->ControlInserting(FLastInfo);
  MarkTarget(FDiagram, *feedback.Canvas(), FLastInfo.AnchorPoint2);
  // Cleared so FLastInfo keeps no pointer to the canvas of the local feedback object, which ends
  // with this call.
  FLastInfo.Canvas = nullptr;
}

void TInsertGesture::EraseFeedback() {
  // An inverted redraw when nothing is shown would leave a mark, so the tracker is asked first.
  if (FFeedback.StillShown(FDiagram)) DrawFeedback(iaEraseCursor);
}

TCursor TInsertGesture::Step(TShiftState, int x, int y, TCursor cursor) {
  // The old feedback is erased with the old info before the new info replaces it.
  EraseFeedback();
  FLastInfo = Info(iaDrawCursor, x, y);
  DrawFeedback(iaDrawCursor);
  FFeedback.Shown(FDiagram);
  // The link cursor shows when the end lands on an accepted point, or on a block that would create
  // one.
  const bool linking = FLine && (FLastInfo.AnchorPoint2 || EndBlock(FLine, FLastInfo.DControl));
  return linking ? FDiagram.LinkCursor() : cursor;
}

void TInsertGesture::Finish(TShiftState, int x, int y) {
  TControlInsertInfo info = Info(iaInserted, x, y);
  TDiagramControl* endBlock = info.AnchorPoint2 ? nullptr : EndBlock(FLine, info.DControl);
  // The insert fails only for a line that requires connections and has neither an accepted target
  // nor an end block.
  bool complete = !(NeedsConnections(FLine) && !info.AnchorPoint2 && !endBlock);
  // A plain click on a link point selects nothing new and draws no line.
  if (FLinking && info.Clicked && !info.AnchorPoint2) complete = false;
  Conclude(complete, endBlock, info.P1, info.P2, info.AnchorPoint1, info.AnchorPoint2,
           [&] { FTemplate->ControlInserting(info); });
}

// --- Drawing -------------------------------------------------------------------------------------------

TDrawGesture::TDrawGesture(TvxDiagram& diagram, TDiagramControl* templ, const TLinkStart& start,
                           const TDot& dragStart, TCursor oldCursor, TInsertEnded ended)
    : TPlacingGesture(diagram, templ, start, dragStart, oldCursor, std::move(ended)) {}

void TDrawGesture::Start() { Pass(daStart, Round(FDragStart.X), Round(FDragStart.Y)); }

// Unlike inserting, P2 stays at the snapped cursor even over a link point, and there is no click
// test or nudge.
TControlDrawInfo TDrawGesture::Info(TControlDrawAction action, int x, int y) const {
  TControlDrawInfo info;
  info.Diagram = &FDiagram;
  info.Action = action;
  info.AnchorPoint1 = FStart.Point;
  info.P1 = FDiagram.CanvasToClient(FDragStart);
  const TDot client = FDiagram.CanvasToClient(TDot{double(x), double(y)});
  // The drawn end passes the same rules as an inserted one.
  info.AnchorPoint2 = AcceptedTarget(client, info.AnchorPoint1);
  info.DControl = ElementAt(client);
  info.P2 = FDiagram.CanvasToClient(SnapCanvasPoint(FDiagram, {double(x), double(y)}));
  return info;
}

void TDrawGesture::Pass(TControlDrawAction action, int x, int y) {
  if (!FTemplate) return;
  TFeedbackCanvas feedback(FDiagram);
  TControlDrawInfo info = Info(action, x, y);
  info.Canvas = feedback.Canvas();
  FTemplate->ControlDrawing(info);
  // The target is marked only for lines and only on draw and erase, so each mark is paired with
  // its erase.
  if (FLine && (action == daDrawCursor || action == daEraseCursor))
    MarkTarget(FDiagram, *feedback.Canvas(), info.AnchorPoint2);
}

void TDrawGesture::EraseFeedback() {
  // NullDot means nothing has been drawn since the last committed point. The tracker is reset in
  // every case.
  if (!(FOldDragPos == NullDot) && FFeedback.StillShown(FDiagram))
    Pass(daEraseCursor, Round(FOldDragPos.X), Round(FOldDragPos.Y));
  FFeedback.Hidden();
}

bool TDrawGesture::ReachesLinkPoint(int x, int y) const {
  if (!FLine) return false;
  const TDot client = FDiagram.CanvasToClient(TDot{double(x), double(y)});
  // The end counts as reaching a link point when that point passes the start-point rules, or when
  // it lies over a block that creates points for this line.
  return InsertRules::AcceptedStartPoint(FDiagram, *FLine, client) || InsertRules::AutoPointFor(FDiagram, FLine, client);
}

TCursor TDrawGesture::Step(TShiftState, int x, int y, TCursor cursor) {
  EraseFeedback();
  Pass(daDrawCursor, x, y);
  FFeedback.Shown(FDiagram);
  // Kept so that EraseFeedback redraws at exactly the position that was drawn.
  FOldDragPos = {double(x), double(y)};
  return ReachesLinkPoint(x, y) ? FDiagram.LinkCursor() : cursor;
}

bool TDrawGesture::ReleaseContinues(TMouseButton button, TShiftState, int x, int y) {
  // Releases of buttons other than the left keep the drawing going.
  if (button != mbLeft) return true;
  const TControlDrawInfo info = Info(daStep, x, y);
  // A release within 5 units of the last point adds nothing: a last point at (100,100) and a
  // release at (104,97) continue without a new point.
  if (Within(info.P1, info.P2, 5)) return true;
  EraseFeedback();
  Pass(daStep, x, y);
  // The point is committed, and the next segment starts at the snapped release. Returning false
  // ends the drawing once the point reaches a link point.
  ++FPoints;
  FOldDragPos = NullDot;
  FDragStart = SnapCanvasPoint(FDiagram, {double(x), double(y)});
  return !ReachesLinkPoint(x, y);
}

bool TDrawGesture::PressEnds(TMouseButton button, TShiftState shift, int, int) {
  // A left double-click ends the drawing.
  return button == mbLeft && shift.testFlag(ssDouble);
}

void TDrawGesture::Finish(TShiftState, int x, int y) {
  TControlDrawInfo info = Info(daInserted, x, y);
  TDiagramControl* endBlock =
      info.AnchorPoint2 ? nullptr : EndBlock(FLine, FDiagram.DControlAtPos(info.P2, csmIgnoreLines, cfIgnoreGroups));
  bool complete = !(NeedsConnections(FLine) && !info.AnchorPoint2 && !endBlock);
  // Fewer distinct points than the shape needs make no element.
  if (FPoints < (FLine ? 2 : 3)) complete = false;
  Conclude(complete, endBlock, info.P1, info.P2, info.AnchorPoint1, info.AnchorPoint2,
           [&] { FTemplate->ControlDrawing(info); });
}
