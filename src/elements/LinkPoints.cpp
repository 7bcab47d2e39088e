/*
 * Link points are anchor spots that an element keeps in a TLinkPoints collection. A line's point
 * anchors to a point of another element through the pair (anchor element, index in its
 * collection). Each target point keeps the points anchored to it in FAnchoreds, and its owner
 * keeps FAnchoredCount. SetAnchor and SetAnchorIndex keep these in step: they leave the old
 * target, change the field, then join the new one. The collection renumbers anchored points'
 * indexes as items come and go. The free functions decide whether a line end may anchor to a
 * point, find a point near a position, and pack collapsed flags into a bitmask.
 */
#include "elements/LinkPoints.h"
#include "elements/CustomDiagram.h"
#include "elements/DiagramControl.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_set>

TLinkPoint::TLinkPoint(TCollection* collection) : TCollectionItem(collection) {
  // Only points owned by a line start able to anchor, both in general and while moving. Points of
  // other elements keep both flags at their defaults.
  if (auto* points = qobject_cast<TLinkPoints*>(collection)) {
    const bool ownerIsLine = points->DControl() && points->DControl()->IsLine();
    FCanAnchor = ownerIsLine;
    FCanAnchorInMove = ownerIsLine;
  }
}

TLinkPoint::~TLinkPoint() {
  // Leaving its own target first, then freeing the points anchored here, means no list is left
  // holding this point.
  SetAnchor(nullptr);
  ReleaseAnchoreds();
}

void TLinkPoint::ReleaseAnchoreds() {
  // Points anchored here must not keep an index that now points elsewhere or nowhere.
  const std::vector<TLinkPoint*> anchoreds = FAnchoreds;
  for (TLinkPoint* other : anchoreds) other->AnchorChanged(acRemoval);
}

void TLinkPoint::RenumberAnchoreds(int index) {
  // Writes FAnchorIndex directly rather than through SetAnchorIndex: the anchored points stay in
  // this point's list and only the number they reach it by changes.
  for (TLinkPoint* other : FAnchoreds) {
    other->FAnchorIndex = index;
    if (TDiagramControl* owner = other->DControl()) owner->ForgetStreamRecord();  // it writes the index
  }
}

TDiagramControl* TLinkPoint::DControl() const {
  auto* points = qobject_cast<TLinkPoints*>(Collection());
  return points ? points->DControl() : nullptr;
}

TLinkPoint* TLinkPoint::AnchorLink() const {
  // Resolved afresh on every call. It is null when there is no anchor, when the index is negative,
  // or when the index is past the end of the anchor's collection.
  if (!FAnchor || FAnchorIndex < 0) return nullptr;
  TLinkPoints* points = FAnchor->LinkPoints();
  if (!points || FAnchorIndex >= points->Count()) return nullptr;
  return points->Point(FAnchorIndex);
}

void TLinkPoint::SetAnchorLink(TLinkPoint* link) {
  // A point outside any element's collection cannot be anchored to.
  if (link && !link->DControl()) link = nullptr;
  if (!link) {
    SetAnchor(nullptr);
    SetAnchorIndex(-1);
    return;
  }
  // The anchor is set before the index. In between, JoinAnchorLink runs with the old index against
  // the new element, and SetAnchorIndex then leaves that point and joins link's own index.
  SetAnchor(link->DControl());
  SetAnchorIndex(link->Index());
}

namespace {

// Bumped each time any point enters or leaves an FAnchoreds list. LinkPointAnchoringRevision
// returns it, so a caller can compare two readings to tell whether anchoring changed.
quint64 AnchoringRevision = 0;

}  // namespace

quint64 LinkPointAnchoringRevision() { return AnchoringRevision; }

void TLinkPoint::LeaveAnchorLink() {
  TLinkPoint* link = AnchorLink();
  if (!link) return;
  auto& list = link->FAnchoreds;
  auto it = std::find(list.begin(), list.end(), this);
  // The list, the revision and FAnchoredCount change only when this point was really in the list.
  // LinkRemoved is still called whenever the owner is a line.
  if (it != list.end()) {
    list.erase(it);
    ++AnchoringRevision;
    if (TDiagramControl* linkOwner = link->DControl()) --linkOwner->FAnchoredCount;
  }
  TDiagramControl* owner = DControl();
  if (owner && owner->IsLine() && link->DControl()) link->DControl()->LinkRemoved(owner, this);
}

void TLinkPoint::JoinAnchorLink() {
  if (!FAnchor || FAnchorIndex < 0) return;
  TLinkPoint* link = AnchorLink();
  // A dangling index is reset to -1, so AnchorLink keeps returning null afterwards. The find keeps
  // at most one entry per point in the list.
  if (!link) {
    FAnchorIndex = -1;
    return;
  }
  auto& list = link->FAnchoreds;
  if (std::find(list.begin(), list.end(), this) == list.end()) {
    list.push_back(this);
    ++AnchoringRevision;
    if (TDiagramControl* linkOwner = link->DControl()) ++linkOwner->FAnchoredCount;
  }
  TDiagramControl* owner = DControl();
  if (owner && owner->IsLine()) FAnchor->LinkAdded(owner, this);
}

void TLinkPoint::SetLinkConstraint(TLinkConstraint constraint) {
  // There is no equality check here, so every call drops the owner's stream record, and the same
  // holds for SetVisible.
  FLinkConstraint = constraint;
  if (TDiagramControl* owner = DControl()) owner->ForgetStreamRecord();
}

void TLinkPoint::SetVisible(bool visible) {
  FVisible = visible;
  if (TDiagramControl* owner = DControl()) owner->ForgetStreamRecord();
}

void TLinkPoint::NotifyOwnerAnchorChanged(bool evenWhileDestroying) {
  TDiagramControl* owner = DControl();
  if (!owner) return;
  // The stream record is dropped even during destruction. AnchorLinkChanged is skipped while the
  // owner is being destroyed unless evenWhileDestroying is set, which SetAnchorIndex passes and
  // SetAnchor does not.
  owner->ForgetStreamRecord();
  if (!evenWhileDestroying && owner->IsDestroying()) return;
  owner->AnchorLinkChanged(this);
}

void TLinkPoint::SetAnchor(TDiagramControl* anchor) {
  // The same anchor again means no leave or join and no notification. The position and orientation
  // setters below also skip unchanged values.
  if (anchor == FAnchor) return;
  LeaveAnchorLink();
  FAnchor = anchor;
  JoinAnchorLink();
  NotifyOwnerAnchorChanged(false);
}

void TLinkPoint::SetAnchorIndex(int index) {
  if (index == FAnchorIndex) return;
  LeaveAnchorLink();
  FAnchorIndex = index;
  JoinAnchorLink();
  NotifyOwnerAnchorChanged(true);
}

void TLinkPoint::SetOrX(double x) {
  if (x == FOrX) return;
  FOrX = x;
  Changed(false);
}

void TLinkPoint::SetOrY(double y) {
  if (y == FOrY) return;
  FOrY = y;
  Changed(false);
}

void TLinkPoint::SetOrPoint(const TDot& point) {
  if (point.X == FOrX && point.Y == FOrY) return;
  FOrX = point.X;
  FOrY = point.Y;
  Changed(false);
}

void TLinkPoint::SetOrientation(TAnchorOrientation orientation) {
  if (orientation == FOrientation) return;
  FOrientation = orientation;
  Changed(false);
}

TAnchorOrientation TLinkPoint::RealOrientation() const {
  TDiagramControl* owner = DControl();
  if (!owner || owner->Angle() == 0) return FOrientation;
  // Rounds the angle to the nearest quarter turn. 100 gives (145)/90, truncated to 1. 30 gives 0,
  // and 315 gives 4; both fall outside 1..3 and return the unrotated orientation.
  const int quarterTurns = Trunc((owner->Angle() + 45) / 90);
  if (quarterTurns < 1 || quarterTurns > 3) return FOrientation;
  static const TAnchorOrientation kClockwise[] = {aoNone, aoVert, aoHorz, aoRight, aoLeft, aoUp, aoDown};
  TAnchorOrientation result = FOrientation;
  // Looks up the table once per quarter turn, indexed by the orientation's enum value.
  for (int i = 0; i < quarterTurns; ++i) result = kClockwise[result];
  return result;
}

void TLinkPoint::SetCollapsable(bool value) {
  if (value == FCollapsable) return;
  FCollapsable = value;
  Changed(false);
}

bool TLinkPoint::IsNode() const {
  // A point with nothing anchored is never a node. Otherwise it is a node when it is collapsable
  // or when the diagram makes nodes automatically.
  if (FAnchoreds.empty()) return false;
  if (FCollapsable) return true;
  TDiagramControl* owner = DControl();
  return owner && owner->Diagram() && owner->Diagram()->AutomaticNodes();
}

void TLinkPoint::SetCollapsed(bool value) {
  TDiagramControl* owner = DControl();
  // Without an owner, or while loading, the flag is stored as read, with no node check and no
  // branch walk.
  if (!owner || owner->IsLoading()) {
    FCollapsed = value;
    return;
  }
  // Only a node collapses. Setting true on a point that is not a node yields false, which expands
  // it if it was collapsed.
  const bool collapse = value && IsNode();
  if (collapse == FCollapsed) return;
  std::vector<TDiagramControl*> branch;
  // A walk that leads back to the owner fails and leaves every element and the flag unchanged.
  if (!CollectBranch(branch)) return;
  for (TDiagramControl* control : branch) {
    control->SetCollapsed(collapse);
    if (collapse) control->SetSelected(false);
  }
  FCollapsed = collapse;
  Changed(false);
}

bool TLinkPoint::CollectBranch(std::vector<TDiagramControl*>& branch) const {
  // Breadth-first walk from the elements anchored at this point. It follows both the points
  // anchored to each reached element and the anchors of its points. seen keeps each element in
  // branch once.
  const TDiagramControl* owner = DControl();
  std::unordered_set<const TDiagramControl*> seen;
  std::deque<TDiagramControl*> pending;
  // False when the walk comes back to the owner.
  auto reach = [&](TDiagramControl* control) {
    if (!control) return true;
    if (control == owner) return false;
    if (seen.insert(control).second) {
      branch.push_back(control);
      pending.push_back(control);
    }
    return true;
  };
  for (TLinkPoint* anchored : FAnchoreds)
    if (!reach(anchored->DControl())) return false;
  while (!pending.empty()) {
    TDiagramControl* control = pending.front();
    pending.pop_front();
    TLinkPoints* points = control->LinkPoints();
    for (int i = 0; points && i < points->Count(); ++i) {
      TLinkPoint* point = points->Point(i);
      // This point and points already collapsed are not crossed, so an inner collapsed branch is
      // left as it is.
      if (point == this || point->Collapsed()) continue;
      for (TLinkPoint* anchored : point->FAnchoreds)
        if (!reach(anchored->DControl())) return false;
      TLinkPoint* anchorLink = point->AnchorLink();
      if (anchorLink && anchorLink != this && !reach(anchorLink->DControl())) return false;
    }
  }
  return true;
}

TLinkPointStyle TLinkPoint::Style() const {
  TDiagramControl* owner = DControl();
  // ptCross is used when there is no owner or the owner has no diagram.
  return owner && owner->Diagram() ? owner->LinkPointStyle() : ptCross;
}

TDot TLinkPoint::DiagramPoint() const {
  TDiagramControl* owner = DControl();
  // Without an owner the raw OrPoint is returned, untransformed.
  return owner ? owner->LinkPointClientPoint(this) : OrPoint();
}

void TLinkPoint::AnchorChanged(TAnchorChange change) {
  TDiagramControl* owner = DControl();
  // On removal the anchor and index are cleared before the owner is told, so the owner sees the
  // point already free.
  if (change == acRemoval) {
    SetAnchor(nullptr);
    SetAnchorIndex(-1);
  }
  if (owner) owner->LinkedAnchorChanged(this, change);
}

void TLinkPoint::Assign(const TPersistent* source) {
  // Only the position is copied. Anchor, orientation and flags stay as they were.
  if (auto* other = qobject_cast<const TLinkPoint*>(source)) {
    FOrX = other->FOrX;
    FOrY = other->FOrY;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(source);
}

TLinkPoints::TLinkPoints(TDiagramControl* control, TItemFactory factory)
    : TCollection(control, std::move(factory)), FDControl(control) {}

TLinkPoint* TLinkPoints::Add(double orX, double orY, TAnchorOrientation orientation) {
  auto* point = static_cast<TLinkPoint*>(TCollection::Add());
  // BeginUpdate/EndUpdate wrap the two setters so the collection updates once rather than twice.
  BeginUpdate();
  point->SetOrPoint({orX, orY});
  point->SetOrientation(orientation);
  EndUpdate();
  return point;
}

void TLinkPoints::Update(TCollectionItem* item) {
  // A null item means a change of the whole collection, so every anchored index is rewritten
  // before the redraw.
  if (!item) RenumberAll();
  if (FDControl) FDControl->Redraw();
}

void TLinkPoints::Notify(TCollectionItem* item, TCollectionNotification action) {
  // The stream record is dropped before the base notification, for additions as well as removals.
  if (FDControl) FDControl->ForgetStreamRecord();  // points added or taken away
  TCollection::Notify(item, action);
  if (action == TCollectionNotification::Added) {
    // Insertions can shift later points, so every point renumbers its anchored points.
    RenumberAll();
    return;
  }
  // Leaving while still at its index, so the points anchored here find it; the points
  // after it move one place down.
  auto* point = static_cast<TLinkPoint*>(item);
  point->ReleaseAnchoreds();
  const int index = IndexOf(point);
  // Removing index 2 out of 5 makes the points at 3 and 4 tell their anchored points to use 2 and
  // 3. An item not found, with index -1, renumbers nothing.
  for (int i = index + 1; index >= 0 && i < Count(); ++i) Point(i)->RenumberAnchoreds(i - 1);
}

void TLinkPoints::RenumberAll() {
  for (int i = 0; i < Count(); ++i) Point(i)->RenumberAnchoreds(i);
}

// --- Linking rules and searches ------------------------------------------------------------

namespace {

// A source-only point admits only index 0 of a line and a target-only point only index 1. Points
// of elements that are not lines pass only lcAll.
bool ConstraintAdmits(TLinkConstraint constraint, const TLinkPoint* lineEnd) {
  const TDiagramControl* owner = lineEnd->DControl();
  const bool ofLine = owner && owner->IsLine();
  switch (constraint) {
    case lcAll: return true;
    case lcSourceOnly: return ofLine && lineEnd->Index() == 0;
    case lcTargetOnly: return ofLine && lineEnd->Index() == 1;
    case lcNone: return false;
  }
  return false;
}

bool Near(const TDot& a, const TDot& b) {
  // An inclusive square window: each axis may differ by up to LinkPointSearchTolerance.
  return std::abs(a.X - b.X) <= LinkPointSearchTolerance && std::abs(a.Y - b.Y) <= LinkPointSearchTolerance;
}

bool SearchesElement(const TDiagramControl* control, const TLinkPointSearch& search) {
  if (!control || control == search.Exclude || !control->IsVisible()) return false;
  return !(search.OnlyUnselected && control->Selected());
}

}  // namespace

// The checks run in order, and any failure refuses. The diagram of the line, or else of the
// target, has the last word through AcceptAnchor. With no diagram the anchor is admitted.
bool CanAnchorTo(const TLinkPoint* lineEnd, const TLinkPoint* target) {
  if (!lineEnd || !target) return false;
  TDiagramControl* lineOwner = lineEnd->DControl();
  TDiagramControl* targetOwner = target->DControl();
  if (!lineEnd->CanAnchor() || !target->AcceptAnchoreds() || !target->Visible()) return false;
  if (target->Style() == ptImplicit || !targetOwner || targetOwner == lineOwner) return false;
  if (!ConstraintAdmits(target->LinkConstraint(), lineEnd)) return false;
  if (!targetOwner->CanLink() || (lineOwner && !lineOwner->CanLink())) return false;
  TCustomDiagram* diagram = lineOwner && lineOwner->Diagram() ? lineOwner->Diagram() : targetOwner->Diagram();
  return !diagram || diagram->AcceptAnchor(const_cast<TLinkPoint*>(lineEnd), const_cast<TLinkPoint*>(target));
}

// Returns the first matching point in collection order, or null.
TLinkPoint* LinkPointNear(const TDiagramControl* control, const TDot& pos, const TLinkPointSearch& search) {
  TLinkPoints* points = control ? control->LinkPoints() : nullptr;
  for (int i = 0; points && i < points->Count(); ++i) {
    TLinkPoint* point = points->Point(i);
    if (!point->Visible() || point->Style() == ptImplicit) continue;
    if (search.OnlyNodes && !point->IsNode()) continue;
    if (search.OnlyAcceptAnchoreds && !point->AcceptAnchoreds()) continue;
    if (Near(point->DiagramPoint(), pos)) return point;
  }
  return nullptr;
}

TLinkPoint* LinkPointAtPos(const TCustomDiagram* diagram, const TDot& pos, const TLinkPointSearch& search) {
  if (!diagram) return nullptr;
  // Blocks are searched first and then every element, so a block's point wins over a line's point
  // at the same spot. Within a pass the last control is tried first.
  for (bool blocksOnly : {true, false}) {
    for (int i = diagram->ControlCount() - 1; i >= 0; --i) {
      const TDiagramControl* control = diagram->ControlAt(i);
      if (blocksOnly && !control->IsBlock()) continue;
      if (!SearchesElement(control, search)) continue;
      if (TLinkPoint* point = LinkPointNear(control, pos, search)) return point;
    }
  }
  return nullptr;
}

quint32 CollapsedNodesMask(const TLinkPoints* points) {
  quint32 mask = 0;
  // Bit i holds point i. Points past index 31 are not recorded, and a null collection gives 0.
  const int count = points ? std::min(points->Count(), 32) : 0;
  for (int i = 0; i < count; ++i)
    if (points->Point(i)->Collapsed()) mask |= quint32(1) << i;
  return mask;
}

void ApplyCollapsedNodesMask(TLinkPoints* points, qint64 mask) {
  const int count = points ? std::min(points->Count(), 32) : 0;
  // Only sets flags, never clears them. Bits above 31 of the 64-bit mask are ignored.
  for (int i = 0; i < count; ++i)
    if (mask & (qint64(1) << i)) points->Point(i)->SetCollapsedFlag(true);
}

bool AnchorHandleLinkPoint(TDiagramControl* control, TStretchHandle* handle, TLinkPoint* anchor) {
  // Returns false when there is no control, no handle or no link point tied to the handle. A null
  // anchor detaches the tied point.
  TLinkPoint* tied = control && handle ? control->HandleLinkPoint(handle) : nullptr;
  if (!tied) return false;
  tied->SetAnchorLink(anchor);
  return true;
}
