/*
 * Tracks the visible lines anchored to dragged elements and previews where they will run. Collect
 * builds the set of moving elements and the list of lines to follow. Route must follow it for each
 * new drag delta, filling every line's temporary handles, which DrawOutlines then shows. Lines are
 * held by guarded pointers, so one freed during the drag is skipped.
 */
#include "interaction/FollowingLines.h"

#include "elements/Lines.h"
#include "elements/LinkPoints.h"
#include "elements/StretchHandles.h"
#include "geometry/DiagramUtils.h"

void TFollowingLines::Collect(const std::vector<TDiagramControl*>& moving) {
  FMoving.clear();
  FLines.clear();
  std::vector<TDiagramControl*> all;
  for (TDiagramControl* control : moving) {
    all.push_back(control);
    // Groups are expanded to their leaf members, so a line anchored to a member also follows.
    if (control->IsGroup()) control->CollectLeafMembers(all);
  }
  FMoving.insert(all.begin(), all.end());
  std::unordered_set<const TCustomDiagramLine*> seen;
  for (TDiagramControl* control : all) {
    const TLinkPoints* points = control->LinkPoints();
    for (int i = 0; points && i < points->Count(); ++i)
      for (TLinkPoint* anchored : points->Point(i)->Anchoreds()) {
        auto* line = qobject_cast<TCustomDiagramLine*>(anchored->DControl());
        // A line that is itself moving travels with the drag and is skipped; seen keeps a line
        // anchored to two moving elements, or twice to one, in the list once.
        if (!line || FMoving.count(line) || !line->IsVisible() || !seen.insert(line).second) continue;
        FLines.emplace_back(line);
      }
  }
}

bool TFollowingLines::Moves(const TLinkPoint* anchor) const { return anchor && FMoving.count(anchor->DControl()); }

void TFollowingLines::Route(const TDot& delta) {
  for (const QPointer<TCustomDiagramLine>& line : FLines) {
    // A line needs a first and a last handle to have two ends to route.
    if (!line || line->Handles()->Count() < 2) continue;
    const TStretchHandles& handles = *line->Handles();
    TRouteRequest request;
    request.Kind = TRouteKind::Reroute;
    request.P1 = handles.Handle(0)->OrPoint();
    request.P2 = handles.Handle(handles.Count() - 1)->OrPoint();
    request.SourceAnchor = line->SourceLinkPoint() ? line->SourceLinkPoint()->AnchorLink() : nullptr;
    request.TargetAnchor = line->TargetLinkPoint() ? line->TargetLinkPoint()->AnchorLink() : nullptr;
    // An anchored end takes its anchor's current diagram point, shifted by delta when the anchor's
    // element moves: an anchor at (40,20) with delta (5,-3) gives (45,17). A free end keeps its
    // handle's position.
    auto follow = [&](const TLinkPoint* anchor, TDot& end) {
      if (!anchor) return;
      end = anchor->DiagramPoint();
      if (Moves(anchor)) end = AddDots(end, delta);
    };
    follow(request.SourceAnchor, request.P1);
    follow(request.TargetAnchor, request.P2);
    line->StartMoving();  // the temporary handles start from the line's own route
    line->RouteHandles(line->TempHandles(), request);
  }
}

void TFollowingLines::DrawOutlines(TCanvas* canvas) const {
  for (const QPointer<TCustomDiagramLine>& line : FLines)
    if (line) line->DrawCursor(canvas, line->TempHandles());
}

void TFollowingLines::SetPaintMode(TDControlPaintMode mode) const {
  for (const QPointer<TCustomDiagramLine>& line : FLines)
    if (line) line->SetIntPaintMode(mode);
}
