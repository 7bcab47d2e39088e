/*
 * Implements the diagram's line elements. A line keeps its route as a handle collection and has
 * two link points: index 0 is the source end, tied to the first handle, and index 1 is the target
 * end, tied to the last handle. A route change builds a TRouteRequest, either from the current
 * ends (EndsRequest) or from drag or insert info. RouteHandles snapshots the handles, RouteByStyle
 * picks a router for the line style, and ApplyRoute writes the result back. Drags and inserts
 * route into TempHandles first, and only the final step copies that into the real handles. The
 * drawn points come from ComputePoints, and RoutePoints memoises them against WrittenRevision.
 */
#include "elements/Lines.h"
#include "elements/LineJoin.h"
#include "elements/CustomDiagram.h"
#include "elements/LinkPoints.h"
#include "elements/SideLineRouter.h"
#include "geometry/DiagramUtils.h"
#include "platform/Filer.h"
#include "platform/MadeOnFirstUse.h"

#include <limits>

namespace {

// Copies each handle's original point and Data into plain values, so a router can read the old
// route while the collection itself is being rewritten.
TRouteHandles Snapshot(const TStretchHandles& handles) {
  TRouteHandles snapshot;
  snapshot.reserve(static_cast<size_t>(handles.Count()));
  for (int i = 0; i < handles.Count(); ++i) snapshot.push_back({handles.Handle(i)->OrPoint(), handles.Handle(i)->Data()});
  return snapshot;
}

// Every handle a route writes gets the crSizeNWSE cursor, whatever cursor it had before.
void SetHandle(TStretchHandle& handle, const TRouteHandle& from) {
  handle.SetOrPoint(from.P);
  handle.SetData(from.Data);
  handle.SetCursor(crSizeNWSE);
}

// Writes a route into a handle collection in one update. The first and the last handle
// objects stay the same objects (a drag holds on to them); inner handles are inserted
// before the last one or deleted from before it.
void ApplyRoute(TStretchHandles& target, const TRouteHandles& route) {
  // The update is closed on both the throwing path and the normal path, so BeginUpdate/EndUpdate
  // stay balanced and listeners get one notice for the whole rewrite.
  target.BeginUpdate();
  try {
    const int wanted = static_cast<int>(route.size());
    // With fewer than two handles on either side there are no end objects to keep, so the
    // collection is rebuilt with one new handle per route entry. An empty route leaves it empty.
    if (target.Count() < 2 || wanted < 2) {
      target.Clear();
      for (const TRouteHandle& handle : route) SetHandle(*static_cast<TStretchHandle*>(target.Add()), handle);
    } else {
      while (target.Count() < wanted) target.Insert(target.Count() - 1);
      while (target.Count() > wanted) target.Delete(target.Count() - 2);
      // At this point the counts match. For example, 2 handles and a 4-entry route give two
      // inserts at Count-1, so the last object stays last. 5 handles and a 3-entry route give two
      // deletes at Count-2, which remove inner handles only. Then every handle, ends included,
      // takes its new point and Data.
      for (int i = 0; i < wanted; ++i) SetHandle(*target.Handle(i), route[static_cast<size_t>(i)]);
    }
  } catch (...) {
    target.EndUpdate();
    throw;
  }
  target.EndUpdate();
}

// Copies by value through a snapshot, keeping the target's end handle objects whenever both sides
// have at least two handles.
void CopyHandles(TStretchHandles& target, const TStretchHandles& source) { ApplyRoute(target, Snapshot(source)); }

// The anchor an end keeps while the whole line is moved: only one whose element moves too.
TLinkPoint* AnchorMovingAlong(const TLinkPoint* end) {
  // A null end or an end without an anchor gives nullptr. So does an anchor whose element is not
  // selected, because that element stays put while the line moves.
  TLinkPoint* anchor = end ? end->AnchorLink() : nullptr;
  return anchor && anchor->DControl() && anchor->DControl()->Selected() ? anchor : nullptr;
}

}  // namespace

// --- Construction -----------------------------------------------------------------------------

TCustomDiagramLine::TCustomDiagramLine(QObject* owner) : TDiagramControl(owner) {}

TCustomDiagramLine::~TCustomDiagramLine() {
  // Leave the diagram while this class's operations still exist (a line deleted without
  // Free must not stay in the diagram's line list).
  SetComponentState(csDestroying);
  // With csDestroying already set, SetDiagram still runs DiagramChanged, which unregisters the
  // line from the diagram's line list.
  if (Diagram()) SetDiagram(nullptr);
}

void TCustomDiagramLine::AfterConstruction() {
  TDiagramControl::AfterConstruction();
  FLineStyle = lsLine;
  FPen = std::make_unique<TPen>();
  // Every change of the line's own pen runs PenChanged and then Redraw.
  FPen->OnChange = [this](TPersistent*) {
    PenChanged();
    Redraw();
  };
  FSourceArrow = CreateLineArrow();
  FTargetArrow = CreateLineArrow();
  FTextCellsMode = tmSingle;
  EnsureLinkPoints();
  // A new line gets a complete route from (0,0) to (100,50) with no anchors, so it has drawable
  // handles before it is ever placed.
  TRouteRequest request;
  request.P1 = TDot{0, 0};
  request.P2 = TDot{100, 50};
  request.Kind = TRouteKind::Create;
  RouteHandles(Handles(), request);
}

TPen* TCustomDiagramLine::SelPen() const {
  // A new pen's looks, as the line's own pen starts with.
  return MadeOnFirstUse(FSelPen, [self = const_cast<TCustomDiagramLine*>(this)](TPersistent*) {
    // Changes of the selection pen follow the same pattern as the own pen: SelPenChanged, then
    // Redraw.
    self->SelPenChanged();
    self->Redraw();
  });
}

TStretchHandles* TCustomDiagramLine::TempHandles() const {
  // The working copy of the route has no owner. Drags and inserts route into it and draw it as the
  // cursor until the result is committed.
  if (!FTempHandles) FTempHandles = std::make_unique<TStretchHandles>(nullptr);
  return FTempHandles.get();
}

std::unique_ptr<TLineArrow> TCustomDiagramLine::CreateLineArrow() { return std::make_unique<TLineArrow>(this); }

// Guarantees the two end handles that EndsRequest and the routers read. Missing ones go to (0,0)
// and (100,50), the same as the default route. For example, a single streamed handle gets a second
// one at (100,50).
void TCustomDiagramLine::EnsureHandles() {
  TStretchHandles* handles = Handles();
  if (handles->Count() >= 2) return;
  handles->BeginUpdate();
  if (handles->Count() == 0) handles->Add(0, 0, crSizeNWSE, 0, hsSize);
  if (handles->Count() == 1) handles->Add(100, 50, crSizeNWSE, 0, hsSize);
  handles->EndUpdate();
}

// Makes sure index 0 (source) and index 1 (target) exist. Points beyond two are kept as they are.
void TCustomDiagramLine::EnsureLinkPoints() {
  while (LinkPoints()->Count() < 2) LinkPoints()->Add();
}

TLinkPoint* TCustomDiagramLine::SourceLinkPoint() const {
  // Returns nullptr while the collection holds no point at this index. Callers that run before
  // EnsureLinkPoints must check for it.
  return LinkPoints()->Count() >= 1 ? LinkPoints()->Point(0) : nullptr;
}

TLinkPoint* TCustomDiagramLine::TargetLinkPoint() const {
  return LinkPoints()->Count() >= 2 ? LinkPoints()->Point(1) : nullptr;
}

// --- Routing ----------------------------------------------------------------------------------

TRouteRequest TCustomDiagramLine::EndsRequest(TRouteKind kind) const {
  // Takes the current first and last handle positions and the anchors both ends are linked to.
  // Callers then override whatever their action changes. Handle(0) requires at least one handle,
  // which is why callers run EnsureHandles first.
  const TStretchHandles* handles = Handles();
  TRouteRequest request;
  request.P1 = handles->Handle(0)->OrPoint();
  request.P2 = handles->Handle(handles->Count() - 1)->OrPoint();
  request.SourceAnchor = SourceLinkPoint() ? SourceLinkPoint()->AnchorLink() : nullptr;
  request.TargetAnchor = TargetLinkPoint() ? TargetLinkPoint()->AnchorLink() : nullptr;
  request.Kind = kind;
  return request;
}

void TCustomDiagramLine::RouteHandles(TStretchHandles* handles, const TRouteRequest& request) {
  if (!handles) return;
  // EnsureHandles always works on the line's own handles, even when the target is TempHandles.
  EnsureHandles();
  // The index is looked up in the line's own handles. HandleMoving has just copied them into
  // TempHandles, so the same index names the same position there. When no handle is dragged, or
  // the handle is not found, the index is -1.
  const int dragged = request.DraggedHandle ? Handles()->IndexOf(request.DraggedHandle) : -1;
  // Taken before ApplyRoute, so the router sees the route as it was before this request.
  const TRouteHandles previous = Snapshot(*handles);
  ApplyRoute(*handles, RouteByStyle(previous, request, dragged));
}

TRouteHandles TCustomDiagramLine::RouteByStyle(const TRouteHandles& previous, const TRouteRequest& request,
                                               int dragged) {
  // The generic input carries positions, kind, drag index and delta but no anchors. Only the side
  // line router gets the full request with its anchors.
  TRouteInput input;
  input.P1 = request.P1;
  input.P2 = request.P2;
  input.Kind = request.Kind;
  input.Dragged = dragged;
  input.Delta = request.Delta;
  // lsLine, and any style not listed, falls out of the switch to the straight router.
  switch (FLineStyle) {
    case lsSideLine: return RouteSideLine(previous, request, dragged);
    case lsParabolicArc:
    case lsCircularArc: return RouteArc(previous, input, StyleArcType(), FRecalcIntermediateArcHandles);
    case lsBezier: return RouteBezier(previous, input);
    case lsLine: break;
  }
  return RouteStraight(input);
}

TRouteHandles TCustomDiagramLine::RouteSideLine(const TRouteHandles& previous, const TRouteRequest& request,
                                                int dragged) {
  // Orientations are refreshed from the current handle Data first, because free ends fall back to
  // FOrientation1 and FOrientation2 below.
  CopyEndOrientations();
  SideLine::TContext context;
  // Only a route the line already had can have been shaped by the user: a new line, a line
  // being inserted or one that just became a side line starts from a clean route.
  if (request.Kind != TRouteKind::Create && request.Kind != TRouteKind::Insert) context.Previous = Snapshot(*Handles());
  // Without a diagram, side lines are not fixed.
  context.FixedSideLines = Diagram() && Diagram()->FixedSideLines();
  // Drag index and delta are passed only for a handle drag. Other kinds route from the ends alone.
  if (request.Kind == TRouteKind::HandleMove) {
    context.Dragged = dragged;
    context.DragDelta = request.Delta;
  }
  // An anchored end leaves in its anchor's real orientation, while a free end keeps the
  // orientation stored on the line.
  const SideLine::TEnd start{request.P1, request.SourceAnchor ? request.SourceAnchor->RealOrientation() : FOrientation1};
  const SideLine::TEnd end{request.P2, request.TargetAnchor ? request.TargetAnchor->RealOrientation() : FOrientation2};
  // A route that does not converge leaves the previous one in place.
  return SideLine::Route(context, start, end).value_or(previous);
}

// Decodes the orientation that the routers put in the first and last handles' Data into
// FOrientation1 and FOrientation2. With fewer than two handles it does nothing at all.
void TCustomDiagramLine::CopyEndOrientations() {
  const TStretchHandles* handles = Handles();
  if (handles->Count() < 2) return;
  const TAnchorOrientation first = SideLine::OrientationOfData(handles->Handle(0)->Data());
  const TAnchorOrientation last = SideLine::OrientationOfData(handles->Handle(handles->Count() - 1)->Data());
  // Data 0 says nothing about the segment (handles read from a stream carry no Data).
  if (first != aoNone) FOrientation1 = first;
  if (last != aoNone) FOrientation2 = last;
  NotifyBoundsChanged();  // side line points follow the first orientation
}

void TCustomDiagramLine::UpdatePoints(TStretchHandles* handles) {
  // FPoints serves hit testing and cell placement. A null collection leaves the old points in
  // place.
  if (handles) FPoints = ComputePoints(*handles);
}

// Expands handles into the polyline that is drawn. Side lines also need FOrientation1, because it
// sets the direction of the first segment.
TDotArray TCustomDiagramLine::ComputePoints(const TStretchHandles& handles) const {
  const TRouteHandles snapshot = Snapshot(handles);
  switch (FLineStyle) {
    case lsSideLine: return SideLine::Points(snapshot, FOrientation1);
    case lsParabolicArc:
    case lsCircularArc: return ArcPoints(snapshot, StyleArcType());
    case lsBezier: return BezierPoints(snapshot);
    case lsLine: break;
  }
  return StraightPoints(snapshot);
}

void TCustomDiagramLine::Reroute() {
  // Skipped while loading or destroying, and during the diagram's internal updates. Loaded calls
  // it once the state is complete.
  if (IsLoading() || IsDestroying()) return;
  if (Diagram() && Diagram()->IsInternalUpdating()) return;
  EnsureLinkPoints();
  EnsureHandles();
  TRouteRequest request = EndsRequest(TRouteKind::Reroute);
  // An anchored end is pulled to its anchor. For example, a source linked to a block point takes
  // that point's diagram position, even if handle 0 sits elsewhere.
  if (request.SourceAnchor) request.P1 = request.SourceAnchor->DiagramPoint();
  if (request.TargetAnchor) request.P2 = request.TargetAnchor->DiagramPoint();
  RouteHandles(Handles(), request);
  // After the route changes, link points anchored at this line's own points are told to follow.
  NotifyAnchoreds(acPosition);
  if (IsSideLine()) CopyEndOrientations();
}

void TCustomDiagramLine::SetLineStyle(TDiagramLineStyle style) {
  if (style == FLineStyle) return;
  // The bounds notice comes before the rebuild. LineStyleChanged is virtual: arcs sync their arc
  // type there before the route is rebuilt.
  FLineStyle = style;
  NotifyBoundsChanged();
  LineStyleChanged();
  Redraw();
}

void TCustomDiagramLine::LineStyleChanged() {
  // While loading, the handles come from the stream.
  if (IsLoading()) return;
  EnsureLinkPoints();
  EnsureHandles();
  // The route is a Create request, so the new style is not shaped by handles made for the old one.
  RouteHandles(Handles(), EndsRequest(TRouteKind::Create));
  if (IsSideLine()) CopyEndOrientations();
}

void TCustomDiagramLine::UpdateLine() {
  // In manual mode the user places the text cells, and FPoints is not refreshed here either.
  if (FTextCellsMode == tmManual) return;
  UpdatePoints(Handles());
  PlaceTextCells();
}

// --- Notifications ------------------------------------------------------------------------------

void TCustomDiagramLine::HandlesChanged() {
  // This runs before any early return, so the diagram's spatial index and the kept stream record
  // follow every handle change, even during an exchange or a read.
  NotifyBoundsChanged();
  // During ExchangeHandles the handles are swapped as a whole, and ApplyCursorGeometry and
  // RestoreSavedGeometry call UpdateLine themselves.
  if (IsDestroying() || FExchangingHandles) return;
  // While the stream fills the handles and cells one by one, nothing derived is rebuilt:
  // Loaded does it once from the complete state.
  if (IsBeingRead()) return;
  UpdateLine();
  NotifyAnchoreds(acPosition);
  // The group refits itself around the member's new geometry.
  if (TDiagramControl* group = GroupBlock()) group->MemberGeometryChanged(this);
}

void TCustomDiagramLine::AnchorLinkChanged(TLinkPoint* linkPoint) {
  if (IsDestroying()) return;
  // Only gaining an anchor reroutes. Unlinking an end leaves the route where it is.
  if (linkPoint && linkPoint->AnchorLink()) Reroute();
}

void TCustomDiagramLine::LinkedAnchorChanged(TLinkPoint* linkPoint, TAnchorChange change) {
  if (IsDestroying()) return;
  // Any change of a point this line is anchored to, position or otherwise, reroutes both ends.
  Reroute();
}

void TCustomDiagramLine::TextCellDestroying(TTextCell* cell) {
  TDiagramControl::TextCellDestroying(cell);
  // After the base class handles the cell, each of the five role slots that names it is cleared.
  for (QPointer<TTextCell>* slot : {&FCenterTextCell, &FSourceTextCell, &FTargetTextCell, &FAltSourceTextCell,
                                    &FAltTargetTextCell})
    if (*slot == cell) *slot = nullptr;
}

void TCustomDiagramLine::UnlinkUnselectedAnchors() {
  // A line with FRequiresConnections keeps its anchors even when the elements it links are not
  // selected.
  if (!FRequiresConnections) TDiagramControl::UnlinkUnselectedAnchors();
}

void TCustomDiagramLine::DiagramChanged(TCustomDiagram* oldDiagram, TCustomDiagram* newDiagram) {
  // Anchored points are told while the line is still registered with the old diagram. Then it
  // moves to the new diagram's line list, and only then does the base class switch.
  if (oldDiagram) {
    // Leaving a diagram that is going away keeps the links between its elements.
    if (!oldDiagram->IsDiagramDestroying()) NotifyAnchoreds(acRemoval);
    oldDiagram->UnregisterLine(this);
  }
  if (newDiagram) newDiagram->RegisterLine(this);
  TDiagramControl::DiagramChanged(oldDiagram, newDiagram);
}

// --- Handles and link points --------------------------------------------------------------------

TLinkPoint* TCustomDiagramLine::HandleLinkPoint(TStretchHandle* handle) {
  // Only the first and last handles carry link points. For example, with 4 handles, index 3 gives
  // the target. Inner handles, and handles that are not in the own collection, give nullptr.
  const int index = Handles()->IndexOf(handle);
  if (index < 0) return nullptr;
  if (index == 0) return SourceLinkPoint();
  if (index == Handles()->Count() - 1) return TargetLinkPoint();
  return nullptr;
}

TDot TCustomDiagramLine::LinkPointClientPoint(const TLinkPoint* linkPoint) const {
  const TStretchHandles* handles = Handles();
  if (!linkPoint || !handles || handles->Count() == 0) return NullDot;
  // Link point 0 sits on the first handle and link point 1 on the last. Any other index gives
  // NullDot.
  switch (linkPoint->Index()) {
    case 0: return handles->Handle(0)->OrPoint();
    case 1: return handles->Handle(handles->Count() - 1)->OrPoint();
    default: return NullDot;
  }
}

// The two routes are swapped by value through snapshots, so each collection keeps its own end
// handle objects. The flag holds for the duration and is also cleared when a throw occurs.
void TCustomDiagramLine::ExchangeHandles() {
  const TRouteHandles own = Snapshot(*Handles());
  const TRouteHandles temp = Snapshot(*TempHandles());
  FExchangingHandles = true;
  try {
    ApplyRoute(*Handles(), temp);
    ApplyRoute(*TempHandles(), own);
  } catch (...) {
    FExchangingHandles = false;
    throw;
  }
  FExchangingHandles = false;
}

// Puts the working route in place of the real one. RestoreSavedGeometry swaps it back, so the two
// calls must come in pairs. FCursorGeometry records which route is in place.
void TCustomDiagramLine::ApplyCursorGeometry() {
  ExchangeHandles();
  FCursorGeometry = true;
  UpdateLine();
}

void TCustomDiagramLine::RestoreSavedGeometry() {
  ExchangeHandles();
  FCursorGeometry = false;
  UpdateLine();
}

void TCustomDiagramLine::CopyTempHandlesToHandles() { CopyHandles(*Handles(), *TempHandles()); }

// --- Geometry -----------------------------------------------------------------------------------

bool TCustomDiagramLine::PointInControl(const TPoint& pos) {
  // FPoints is rebuilt from the own handles on every test. A route with fewer than two points hits
  // nothing.
  UpdatePoints(Handles());
  const TDot p = PointToDot(pos);
  constexpr double Tolerance = 5;
  for (size_t i = 1; i < FPoints.size(); ++i) {
    const TDot& a = FPoints[i - 1];
    const TDot& b = FPoints[i];
    bool near;
    // Diagonal segments use the general distance test. A horizontal segment, or a zero-length one
    // (equal Y), uses the horizontal test, and the rest are vertical.
    if (a.X != b.X && a.Y != b.Y)
      near = NearSegment(p, Tolerance, a.X, a.Y, b.X, b.Y);
    else if (a.Y == b.Y)
      near = NearHorzSegment(p, Tolerance, a.Y, a.X, b.X);
    else
      near = NearVertSegment(p, Tolerance, a.X, a.Y, b.Y);
    if (near) return true;
  }
  return false;
}

const TDotArray& TCustomDiagramLine::RoutePoints() const {
  const TStretchHandles& handles = *Handles();
  const bool reading = IsBeingRead();
  // Reuse is allowed only while the revision matches. In the stream record checking mode the
  // reused points are compared with fresh ones.
  if (!reading && FRouteMemo && FRouteMemo->first == WrittenRevision()) {
    CheckKeptResult(FRouteMemo->second, [&] { return ComputePoints(handles); }, "route");
    return FRouteMemo->second;
  }
  constexpr quint64 NeverValid = std::numeric_limits<quint64>::max();
  // During a read the result is marked with the largest quint64, so the next call after the read
  // computes the points afresh.
  FRouteMemo.emplace(reading ? NeverValid : WrittenRevision(), ComputePoints(handles));
  return FRouteMemo->second;
}

TSquare TCustomDiagramLine::ControlRect() const {
  const TDotArray& points = RoutePoints();
  constexpr double Max = std::numeric_limits<int32_t>::max();
  // Starts out inverted, so the first point sets every edge. For example, points (10,20) and
  // (40,5) give {10,5,40,20}. An empty route stays inverted.
  TSquare rect{Max, Max, -Max, -Max};
  for (const TDot& p : points) {
    rect.Left = std::min(rect.Left, p.X);
    rect.Top = std::min(rect.Top, p.Y);
    rect.Right = std::max(rect.Right, p.X);
    rect.Bottom = std::max(rect.Bottom, p.Y);
  }
  return rect;
}

void TCustomDiagramLine::MoveBy(double dx, double dy) {
  // Shifts every handle in one update. Link points and their anchors are not touched here.
  TStretchHandles* handles = Handles();
  handles->BeginUpdate();
  for (int i = 0; i < handles->Count(); ++i)
    handles->Handle(i)->SetOrPoint(AddDots(handles->Handle(i)->OrPoint(), TDot{dx, dy}));
  handles->EndUpdate();
}

// --- Moving, inserting, dragging handles ---------------------------------------------------------

void TCustomDiagramLine::StartMoving() { CopyHandles(*TempHandles(), *Handles()); }

// Takes the working copy that HandleMoving routes into.
void TCustomDiagramLine::StartHandleMoving() { CopyHandles(*TempHandles(), *Handles()); }

void TCustomDiagramLine::ControlMoving(TControlMoveInfo& info) {
  EnsureLinkPoints();
  EnsureHandles();
  // Every action except erase reroutes the working copy from the own handles shifted by Delta.
  // Erase draws the copy the last draw left.
  if (info.Action != caEraseCursor) {
    TRouteRequest request = EndsRequest(TRouteKind::ControlMove);
    request.P1 = AddDots(request.P1, info.Delta);
    request.P2 = AddDots(request.P2, info.Delta);
    request.SourceAnchor = AnchorMovingAlong(SourceLinkPoint());
    request.TargetAnchor = AnchorMovingAlong(TargetLinkPoint());
    // A snap target replaces the anchor for the end it names. For example, with Delta (10,0) and
    // the source snapping to a block point, P1 becomes that point and P2 its old value plus
    // (10,0).
    if (info.AnchorPoint && info.LinkPoint == SourceLinkPoint()) {
      request.SourceAnchor = info.AnchorPoint;
      request.P1 = info.AnchorPoint->DiagramPoint();
    } else if (info.AnchorPoint && info.LinkPoint == TargetLinkPoint()) {
      request.TargetAnchor = info.AnchorPoint;
      request.P2 = info.AnchorPoint->DiagramPoint();
    }
    CopyHandles(*TempHandles(), *Handles());
    RouteHandles(TempHandles(), request);
  }
  switch (info.Action) {
    case caEraseCursor:
    case caDrawCursor: DrawCursor(info.Canvas, TempHandles()); break;
    case caMoved:
      // Only caMoved commits the working route to the real handles.
      CopyTempHandlesToHandles();
      if (IsSideLine()) CopyEndOrientations();
      break;
    case caPositionCursor: break;
  }
}

// EnsureLinkPoints makes sure both SourceLinkPoint and TargetLinkPoint exist when they are
// anchored below.
void TCustomDiagramLine::ControlInserting(TControlInsertInfo& info) {
  EnsureLinkPoints();
  TRouteRequest request;
  request.P1 = info.P1;
  request.P2 = info.P2;
  request.SourceAnchor = info.AnchorPoint1;
  request.TargetAnchor = info.AnchorPoint2;
  request.Kind = TRouteKind::Insert;
  switch (info.Action) {
    case iaDrawCursor:
      CopyHandles(*TempHandles(), *Handles());
      RouteHandles(TempHandles(), request);
      DrawCursor(info.Canvas, TempHandles());
      break;
    case iaEraseCursor: DrawCursor(info.Canvas, TempHandles()); break;
    case iaInserted:
      // A click without a drag gives a default-size line. For example, P1 (30,40) gives P2
      // (130,90).
      if (info.Clicked) request.P2 = AddDots(request.P1, TDot{100, 50});
      RouteHandles(Handles(), request);
      SourceLinkPoint()->SetAnchorLink(info.AnchorPoint1);
      TargetLinkPoint()->SetAnchorLink(info.AnchorPoint2);
      if (IsSideLine()) CopyEndOrientations();
      break;
  }
}

void TCustomDiagramLine::HandleMoving(THandleMoveInfo& info) {
  EnsureLinkPoints();
  EnsureHandles();
  if (info.Action != haEraseCursor) {
    TRouteRequest request = EndsRequest(TRouteKind::HandleMove);
    request.DraggedHandle = info.AHandle;
    request.Delta = info.Delta;
    const int index = Handles()->IndexOf(info.AHandle);
    // The dragged end goes to the snap anchor if there is one, otherwise it moves by Delta. For an
    // inner handle both ends stay put, and the router works from Dragged and Delta.
    if (index == Handles()->Count() - 1) {
      request.TargetAnchor = info.AnchorPoint;
      request.P2 = info.AnchorPoint ? info.AnchorPoint->DiagramPoint() : AddDots(request.P2, info.Delta);
    } else if (index == 0) {
      request.SourceAnchor = info.AnchorPoint;
      request.P1 = info.AnchorPoint ? info.AnchorPoint->DiagramPoint() : AddDots(request.P1, info.Delta);
    }
    CopyHandles(*TempHandles(), *Handles());
    RouteHandles(TempHandles(), request);
  }
  switch (info.Action) {
    case haEraseCursor:
    case haDrawCursor: DrawCursor(info.Canvas, TempHandles()); break;
    case haMoved: {
      TLinkPoint* end = HandleLinkPoint(info.AHandle);  // before inner handles may go
      CopyTempHandlesToHandles();
      // When the element under the end makes its own link points, the end's anchor is not set
      // here.
      const bool elementMakesPoint = info.DControl && info.DControl->AutoCreateLinkPoints();
      if (end && !elementMakesPoint) end->SetAnchorLink(info.AnchorPoint);
      if (IsSideLine()) CopyEndOrientations();
      break;
    }
    case haPositionCursor: break;
  }
}

// --- Streaming ------------------------------------------------------------------------------------

void TCustomDiagramLine::DefineProperties(TFiler& filer) {
  TDiagramControl::DefineProperties(filer);
  // Handles and link points are streamed as collections. Their Data and derived state come back in
  // Loaded.
  filer.DefineProperty(
      QStringLiteral("Handles"), [this](TReader& reader) { reader.ReadCollection(Handles()); },
      [this](TWriter& writer) { writer.WriteCollection(Handles()); }, true);
  filer.DefineProperty(
      QStringLiteral("LinkPoints"), [this](TReader& reader) { reader.ReadCollection(LinkPoints()); },
      [this](TWriter& writer) { writer.WriteCollection(LinkPoints()); }, true);
}

void TCustomDiagramLine::Loaded() {
  TDiagramControl::Loaded();
  // A stream may hold fewer ends than a line needs: the missing ones are made.
  EnsureLinkPoints();
  // Counted before EnsureHandles fills in defaults, so a stream that held too few handles is still
  // detected.
  const int streamedHandles = Handles()->Count();
  EnsureHandles();
  // Handles are stored without their Data: the orientations of the end segments come back
  // from Orientation1 and Orientation2.
  if (IsSideLine()) {
    Handles()->Handle(0)->SetData(SideLine::DataOfOrientation(FOrientation1));
    Handles()->Handle(Handles()->Count() - 1)->SetData(SideLine::DataOfOrientation(FOrientation2));
  }
  AdoptLoadedSpecificCells();
  // These are the handles each style needs. For example, a Bezier with 2 streamed handles has 2 <
  // 4, so its route is rebuilt from the ends.
  const int needed = FLineStyle == lsBezier ? 4 : (FLineStyle == lsParabolicArc || FLineStyle == lsCircularArc) ? 3 : 2;
  if (streamedHandles < needed) LineStyleChanged();  // rebuild the style's handles from the ends
  // Then the ends go to their anchors, and FPoints and the cells are derived once from the
  // complete state.
  Reroute();
  UpdateLine();
}

// --- Concrete lines -------------------------------------------------------------------------------

void TDiagramPolyLine::AfterConstruction() {
  TBaseDiagramLine::AfterConstruction();
  // Poly lines are drawn point by point instead of being dragged out.
  SetInsertStyle(isDraw);
}

TRouteHandles TDiagramPolyLine::RouteByStyle(const TRouteHandles& previous, const TRouteRequest& request,
                                             int dragged) {
  // Only the straight style uses the polyline router. Every other style routes like any base line.
  if (LineStyle() != lsLine) return TBaseDiagramLine::RouteByStyle(previous, request, dragged);
  TRouteInput input;
  input.P1 = request.P1;
  input.P2 = request.P2;
  input.Kind = request.Kind;
  input.Dragged = dragged;
  input.Delta = request.Delta;
  return RoutePolyline(previous, input);
}

void TDiagramPolyLine::ControlDrawing(TControlDrawInfo& info) {
  switch (info.Action) {
    // Drawing starts from a single handle at P1. Each step appends P2 and draws the line so far
    // onto the canvas.
    case daStart:
      Handles()->BeginUpdate();
      Handles()->Clear();
      Handles()->Add(info.P1.X, info.P1.Y, crSizeNWSE, 0, hsSize);
      Handles()->EndUpdate();
      break;
    case daStep: {
      Handles()->Add(info.P2.X, info.P2.Y, crSizeNWSE, 0, hsSize);
      TDiagramDrawInfo draw;
      draw.Canvas = info.Canvas;
      DrawLine(draw, Handles(), false);
      break;
    }
    case daDrawCursor: {
      // The rubber band from the last point to the mouse.
      TRouteInput band;
      // The rubber band is a straight two-handle route in the working copy, so the real handles
      // are left alone.
      band.P1 = info.P1;
      band.P2 = info.P2;
      ApplyRoute(*TempHandles(), RouteStraight(band));
      DrawCursor(info.Canvas, TempHandles());
      break;
    }
    case daEraseCursor: DrawCursor(info.Canvas, TempHandles()); break;
    case daInserted:
      EnsureLinkPoints();
      // EnsureLinkPoints comes first, because drawing may have started from an empty collection.
      SourceLinkPoint()->SetAnchorLink(info.AnchorPoint1);
      TargetLinkPoint()->SetAnchorLink(info.AnchorPoint2);
      break;
  }
}

void TDiagramSideLine::AfterConstruction() {
  TBaseDiagramLine::AfterConstruction();
  // The text mode is set before the style, so the rebuild triggered by SetLineStyle runs under
  // segment mode.
  SetTextCellsMode(tmSegments);
  SetLineStyle(lsSideLine);
}

void TDiagramArc::AfterConstruction() {
  TBaseDiagramLine::AfterConstruction();
  // The arc type is set first, so the style rebuild routes with the parabolic kind. A fresh route
  // from (50,50) to (100,100) then replaces the default one.
  FArcType = atParabolic;
  SetLineStyle(lsParabolicArc);
  TRouteRequest request;
  request.P1 = TDot{50, 50};
  request.P2 = TDot{100, 100};
  request.Kind = TRouteKind::Create;
  RouteHandles(Handles(), request);
  SetTextCellsMode(tmSingle);
}

void TDiagramArc::SetArcType(TArcType type) {
  if (type == FArcType) return;
  FArcType = type;
  // The style switches only while the line has an arc style. Otherwise only the stored type
  // changes.
  if (LineStyle() == lsParabolicArc || LineStyle() == lsCircularArc)
    SetLineStyle(type == atCircular ? lsCircularArc : lsParabolicArc);
}

void TDiagramArc::LineStyleChanged() {
  // The arc type follows a style switched between the two arc styles.
  if (LineStyle() == lsParabolicArc) FArcType = atParabolic;
  if (LineStyle() == lsCircularArc) FArcType = atCircular;
  TBaseDiagramLine::LineStyleChanged();
}

void TDiagramBezier::AfterConstruction() {
  TBaseDiagramLine::AfterConstruction();
  SetTextCellsMode(tmSingle);
  SetLineStyle(lsBezier);
}

// The static local is initialised once, so repeated calls register each class only a single time.
void RegisterLineClasses() {
  static const bool registered = [] {
    RegisterClass<TDiagramLine>();
    RegisterClass<TDiagramPolyLine>();
    RegisterClass<TDiagramSideLine>();
    RegisterClass<TDiagramArc>();
    RegisterClass<TDiagramBezier>();
    RegisterClass<TDiagramLineJoin>();
    return true;
  }();
  (void)registered;
}
