// Selection, groups, paint order and deleting the selection.
#include "document/ElementLists.h"
#include "document/SelectionBlock.h"
#include "document/vxDiagram.h"
#include "elements/GroupBlocks.h"

#include <QPointer>
#include <algorithm>

namespace {

// Runs EndUpdateSel when it goes out of scope, also when an event handler throws.
class TSelectionUpdate {
public:
  // Opens a selection bracket. BeginUpdateSel counts nesting, so the calls here that nest brackets
  // (ControlSelectionChanged → ControlSelected → SelectDeep) fire the changing and changed events
  // once, for the outermost bracket only.
  explicit TSelectionUpdate(TvxDiagram* diagram) : FDiagram(diagram) { FDiagram->BeginUpdateSel(); }
  // Closes the bracket even while the stack unwinds. If an exception raised after construction is
  // in flight, a throw from EndUpdateSel (for example from an OnSelectionChanged handler) is
  // swallowed so that two exceptions never propagate at once. Otherwise it propagates, hence
  // noexcept(false).
  ~TSelectionUpdate() noexcept(false) {
    if (std::uncaught_exceptions() > FExceptions) {
      try {
        FDiagram->EndUpdateSel();
      } catch (...) {
      }
      return;
    }
    FDiagram->EndUpdateSel();
  }
  TSelectionUpdate(const TSelectionUpdate&) = delete;
  TSelectionUpdate& operator=(const TSelectionUpdate&) = delete;

private:
  TvxDiagram* FDiagram;
  // Counted at construction, so a guard built inside a catch handler reacts only to exceptions
  // raised after it was built.
  int FExceptions = std::uncaught_exceptions();
};

}  // namespace

// --- Brackets ---------------------------------------------------------------------------------

void TvxDiagram::BeginUpdateSel() {
  // Post-increment: only the step from 0 to 1 fires OnSelectionChanging and etSelectionChanging.
  // Nested calls only raise the count.
  if (FUpdatingSel++ == 0) {
    if (OnSelectionChanging) OnSelectionChanging(this);
    FireDesignEvent(etSelectionChanging);
  }
}

void TvxDiagram::EndUpdateSel() {
  // An unmatched close is ignored, so the count never goes below zero.
  if (FUpdatingSel <= 0) return;
  if (--FUpdatingSel == 0) {
    // On the outermost close, the frame's angle, members and rectangle are brought up to date
    // before OnSelectionChanged runs, so handlers see the final frame.
    RefreshSelectionBlockAngle();
    if (UsesSelectionBlock()) {
      FSelBlock->UpdateMembers();
      FSelBlock->RecalculateRect();
    }
    if (OnSelectionChanged) OnSelectionChanged(this);
    FireDesignEvent(etSelectionChanged);
  }
}

void TvxDiagram::FireDesignEvent(TDiagramEventType type) {
  if (OnDesignEvent) OnDesignEvent(this, type, 0);
}

// --- Selection flags --------------------------------------------------------------------------

void TvxDiagram::ControlSelectionChanged(TDiagramControl* control, bool selected) {
  TSelectionUpdate update(this);
  if (selected) ControlSelected(control);
  else ControlUnselected(control);
  SelectDeep(control, selected);
  Redraw();
}

void TvxDiagram::ControlSelected(TDiagramControl* control) {
  TSelectionUpdate update(this);
  // SelectDeep can call ControlSelected again for a control this method has already listed. The
  // check keeps FSelecteds free of duplicates.
  if (!Contains(FSelecteds, control)) FSelecteds.push_back(control);
  if (OnSelectDControl) OnSelectDControl(this, control);
  FireDesignEvent(etControlSelected);
}

void TvxDiagram::ControlUnselected(TDiagramControl* control) {
  TSelectionUpdate update(this);
  RemoveFirst(FSelecteds, control);
  if (OnUnselectDControl) OnUnselectDControl(this, control);
  FireDesignEvent(etControlUnselected);
}

void TvxDiagram::SelectDeep(TDiagramControl* control, bool selected) {
  TSelectionUpdate update(this);
  // The list and the select or unselect events are updated only when SetSelectedFlag returns true.
  // Group members are always visited, recursively, skipping the group itself.
  if (control->SetSelectedFlag(selected)) {
    if (selected) ControlSelected(control);
    else ControlUnselected(control);
  }
  if (auto* group = dynamic_cast<TGroupBlock*>(control))
    for (TDiagramControl* member : group->Members()->Controls())
      if (member != control) SelectDeep(member, selected);
}

bool TvxDiagram::UsesSelectionBlock() const {
  // The frame is used only in group selection mode, and only when SelectedCount with
  // cfIgnoreAsMembers exceeds one.
  return FSelectionMode == slmGroup && SelectedCount(cfIgnoreAsMembers) > 1;
}

void TvxDiagram::RefreshSelectionBlockAngle() {
  if (!FSelBlock) return;
  TDiagramControl* single = nullptr;
  int count = 0;
  for (TDiagramControl* control : FSelecteds) {
    if (control->AsMember()) continue;
    single = control;
    ++count;
  }
  // A single selected non-member that is a block lends its angle to the frame. With nothing
  // selected the angle resets. In any other case (several elements, or one that is no block) it is
  // left as it was.
  if (count == 1 && single->IsBlock()) FSelBlock->TakeAngle(single->Angle());
  else if (FSelecteds.empty()) FSelBlock->ResetAngle();
}

void TvxDiagram::SelectAll() {
  TSelectionUpdate update(this);
  // Iterates a copy so that handlers run by SetSelected cannot invalidate the loop. Members are
  // skipped here and are reached through their group by SelectDeep.
  const std::vector<TDiagramControl*> controls = FDControls;
  for (TDiagramControl* control : controls)
    if (control->IsVisible() && !control->Selected() && !control->IsMember()) control->SetSelected(true);
}

void TvxDiagram::UnselectAll() {
  TSelectionUpdate update(this);
  // The selection bracket was opened first, so it closes after EndUpdate and OnSelectionChanged
  // fires once the update has ended. The catch block makes EndUpdate(false) run on every path.
  BeginUpdate();
  try {
    const std::vector<TDiagramControl*> selected = FSelecteds;
    for (TDiagramControl* control : selected)
      if (control->IsVisible() && control->Selected()) control->SetSelected(false);
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate(false);
}

void TvxDiagram::UnselectInvisible() {
  const std::vector<TDiagramControl*> selected = FSelecteds;
  for (TDiagramControl* control : selected)
    if (!control->IsVisible()) control->SetSelected(false);
}

// --- Groups -----------------------------------------------------------------------------------

TGroupBlock* TvxDiagram::AddGroup() {
  RegisterGroupBlockClasses();
  const QMetaObject* groupClass = FCustomGroupBlockClass ? FCustomGroupBlockClass : &TGroupBlock::staticMetaObject;
  const TRegisteredClass* entry = FindClass(QString::fromLatin1(groupClass->className()));
  if (!entry) entry = FindClass(QStringLiteral("TGroupBlock"));
  // Reached with the custom class's registration when one exists, otherwise with the TGroupBlock
  // registration.
  QObject* made = entry->Factory(ChildOwner());
  auto* group = qobject_cast<TGroupBlock*>(made);
  // A made object that is not a TGroupBlock is freed, and no group is returned.
  if (!group) {
    Free(made);
    return nullptr;
  }
  group->SetName(FindCompName(group, QStringLiteral("___dgrGroup___")));
  group->SetDiagram(this);
  return group;
}

TGroupBlock* TvxDiagram::GroupSelectedBlocks() {
  TGroupBlock* group = AddGroup();
  if (!group) return nullptr;
  const std::vector<TDiagramControl*> controls = FDControls;
  // Collects the selected top-level elements, never the new group itself.
  for (TDiagramControl* control : controls)
    if (control != group && control->Selected() && !control->IsMember()) group->Members()->Add(control);
  // With fewer than two members the group is freed and no undo step is recorded. For example, one
  // selected block returns nullptr.
  if (group->Members()->Count() > 1) {
    PushUndoStack(QStringLiteral("group"));
    return group;
  }
  Free(group);
  return nullptr;
}

void TvxDiagram::UngroupSelectedBlocks() {
  // QPointer becomes null if an earlier Free destroys a listed group, so that group is skipped
  // rather than freed twice.
  std::vector<QPointer<TDiagramControl>> groups;
  for (TDiagramControl* control : FSelecteds)
    if (control->IsGroup() && !control->IsMember()) groups.emplace_back(control);
  if (groups.empty()) return;
  for (const QPointer<TDiagramControl>& group : groups)
    if (group) Free(group.data());
  PushUndoStack(QStringLiteral("ungroup"));
}

// --- Paint order ------------------------------------------------------------------------------

void TvxDiagram::BringToFront(TDiagramControl* control) {
  // A group member is moved to the last place among its group's members. A top-level element is
  // moved to the end of FDControls, and the spatial index is told, because paint order and
  // InListOrder follow the list.
  if (auto* group = dynamic_cast<TBaseGroupBlock*>(control ? control->GroupBlock() : nullptr)) {
    const int index = group->Members()->IndexOfControl(control);
    if (index >= 0) group->Members()->Item(index)->SetIndex(group->Members()->Count() - 1);
  } else {
    auto it = std::find(FDControls.begin(), FDControls.end(), control);
    // An element not in the list changes nothing: there is no redraw and Modified is not called.
    if (it == FDControls.end()) return;
    FDControls.erase(it);
    FDControls.push_back(control);
    FSpatialIndex.ListChanged();
  }
  Redraw();
  Modified();
}

void TvxDiagram::SendToBack(TDiagramControl* control) {
  if (auto* group = dynamic_cast<TBaseGroupBlock*>(control ? control->GroupBlock() : nullptr)) {
    const int index = group->Members()->IndexOfControl(control);
    if (index >= 0) group->Members()->Item(index)->SetIndex(0);
  } else {
    auto it = std::find(FDControls.begin(), FDControls.end(), control);
    if (it == FDControls.end()) return;
    FDControls.erase(it);
    FDControls.insert(FDControls.begin(), control);
    FSpatialIndex.ListChanged();
  }
  Redraw();
  Modified();
}

void TvxDiagram::BringToFront() {
  const std::vector<TDiagramControl*> selected = FSelecteds;
  // Moves each selected element in FSelecteds order. With A then B selected, B ends last and is
  // painted on top of A.
  for (TDiagramControl* control : selected)
    if (!control->AsMember()) BringToFront(control);
}

void TvxDiagram::SendToBack() {
  const std::vector<TDiagramControl*> selected = FSelecteds;
  // In FSelecteds order: with A then B selected, B ends first in the list, below A.
  for (TDiagramControl* control : selected)
    if (!control->AsMember()) SendToBack(control);
}

void TvxDiagram::MoveControlIndex(TDiagramControl* control, int newIndex) {
  auto it = std::find(FDControls.begin(), FDControls.end(), control);
  if (it == FDControls.end()) return;
  // An index outside the list is refused rather than clamped: the caller asked for a
  // position that does not exist.
  if (newIndex < 0 || newIndex >= static_cast<int>(FDControls.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(newIndex));
  FDControls.erase(it);
  FDControls.insert(FDControls.begin() + newIndex, control);
  FSpatialIndex.ListChanged();
  Redraw();
  Modified();
}

// --- Deleting ---------------------------------------------------------------------------------

void TvxDiagram::DeleteControls(TControlRestrictions mask) {
  // A non-editable diagram deletes nothing and records no undo step.
  if (FDesignMode == ddmNonEditable) return;
  CancelDrag();  // a drag must not go on with elements that are gone
  // Selected elements whose restrictions share no bit with mask and whose layer, if any, is
  // editable. They are gathered before any Free so the loop never walks FSelecteds while elements
  // are freed.
  std::vector<QPointer<TDiagramControl>> doomed;
  for (TDiagramControl* control : FSelecteds)
    if (!(control->Restrictions() & mask) && (!control->LayerObj() || control->LayerObj()->Editable()))
      doomed.emplace_back(control);
  BeginUpdate();
  try {
    // Freeing a group lets its members go; those that were selected are freed in turn.
    for (const QPointer<TDiagramControl>& control : doomed)
      if (control) Free(control.data());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  PushUndoStack(QStringLiteral("delete"));
}

// Elements restricted by crNoDelete stay.
void TvxDiagram::DeleteSelecteds() { DeleteControls(crNoDelete); }
