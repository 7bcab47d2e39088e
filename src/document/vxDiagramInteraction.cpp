// The diagram's side of mouse and key interaction: forwarding input to the installed
// interaction, the hit tests it relies on, and the few public operations that move
// elements or toggle nodes without a drag.

#include "document/DiagramInteraction.h"
#include "document/ControlRegistry.h"
#include "document/SelectionBlock.h"
#include "elements/GroupBlocks.h"
#include "elements/TextCells.h"
#include "elements/HandlesAppearance.h"
#include "elements/Lines.h"
#include "elements/LinkPoints.h"
#include "elements/StretchHandles.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// A function-local static holds the one installed factory for every diagram; it stays null until
// InstallDiagramInteraction sets it, and Interaction() reads it each time it has no interaction
// yet.
TDiagramInteractionFactory& InteractionFactory() {
  static TDiagramInteractionFactory factory = nullptr;
  return factory;
}

// Whether the handle's grip shows in the present handle style (what is not drawn cannot be grabbed).
bool GripShown(TDiagramControl& control, TStretchHandle& handle, TDiagramHandlesStyle style) {
  // The appearance is reset for the given style and for whether the control is a member before any
  // visibility is read, so the flags match that style rather than whatever was set last.
  THandlesAppearance& looks = *control.HandlesAppearance();
  looks.ResetForStyle(style, control.IsMember());
  // Rotate and rotation-centre grips also need CanRotate; a custom grip needs only its own
  // visibility; a size grip falls through to the size visibility.
  switch (handle.Style()) {
    case hsRotate: return control.CanRotate() && looks.Rotate()->Visible();
    case hsRotCenter: return control.CanRotate() && looks.RotCenter()->Visible();
    case hsCustom: return looks.Custom()->Visible();
    case hsSize: break;
  }
  return looks.Size()->Visible();
}

// The element whose text a double press edits: the element itself, or for a group its first
// editable member with a text cell, depth first in member order.
TDiagramControl* TextEditTarget(TDiagramControl* control) {
  // A group never returns itself: it yields its first matching member or null. Skipping a member
  // equal to the control stops a group listed among its own members from recursing into itself,
  // and members that cannot be edited are skipped along with everything nested in them.
  if (auto* group = dynamic_cast<TBaseGroupBlock*>(control)) {
    for (TDiagramControl* member : group->Members()->Controls()) {
      if (member == control || !member->CanEdit()) continue;
      if (TDiagramControl* target = TextEditTarget(member)) return target;
    }
    return nullptr;
  }
  return control->HasDefaultTextCell() ? control : nullptr;
}

// The default cell, or the first visible one after it when it is hidden.
TTextCell* FirstVisibleCell(TDiagramControl& control) {
  // The scan starts at index 0 and returns null when no cell is visible, including when there are
  // no cells, so EditControlText then does nothing.
  TTextCells& cells = *control.TextCells();
  for (int i = 0; i < cells.Count(); ++i)
    if (cells.Cell(i)->Visible()) return cells.Cell(i);
  return nullptr;
}

// A square, inclusive test on each axis: with tolerance 5 an offset of (5, 5) is near, although
// its straight distance is about 7.1.
bool Near(const TDot& a, const TDot& b, double tolerance) {
  return std::abs(a.X - b.X) <= tolerance && std::abs(a.Y - b.Y) <= tolerance;
}

}  // namespace

void InstallDiagramInteraction(TDiagramInteractionFactory factory) { InteractionFactory() = factory; }

TDiagramInteractionFactory InstalledDiagramInteraction() { return InteractionFactory(); }

// --- Forwarding ---------------------------------------------------------------------------------

IDiagramInteraction* TvxDiagram::Interaction() {
  // Created only once, on first need, and only while a factory is installed and the diagram is not
  // being destroyed; without a factory this stays null and every forwarder below does nothing.
  if (!FInteraction && InteractionFactory() && !IsDestroying()) FInteraction = InteractionFactory()(*this);
  return FInteraction.get();
}

void TvxDiagram::SetInteraction(std::unique_ptr<IDiagramInteraction> interaction) {
  // The running drag is cancelled while the old interaction still exists; the move assignment then
  // destroys it.
  CancelDrag();
  FInteraction = std::move(interaction);
}

void TvxDiagram::CancelDrag() {
  // Reads the field rather than Interaction(), so cancelling never creates an interaction.
  if (FInteraction) FInteraction->CancelDrag();
}

// Without an interaction the diagram reports browsing.
TMouseState TvxDiagram::MouseState() const { return FInteraction ? FInteraction->MouseState() : msBrowsing; }

TDot TvxDiagram::MovingStartPoint() const { return FInteraction ? FInteraction->MovingStartPoint() : TDot{}; }

void TvxDiagram::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The interaction sees the press before the base handler runs; the other mouse forwarders keep
  // the same order.
  if (IDiagramInteraction* interaction = Interaction()) interaction->MouseDown(button, shift, x, y);
  TDgrCustomControl::MouseDown(button, shift, x, y);
}

void TvxDiagram::MouseMove(TShiftState shift, int x, int y) {
  if (IDiagramInteraction* interaction = Interaction()) interaction->MouseMove(shift, x, y);
  TDgrCustomControl::MouseMove(shift, x, y);
}

void TvxDiagram::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (IDiagramInteraction* interaction = Interaction()) interaction->MouseUp(button, shift, x, y);
  TDgrCustomControl::MouseUp(button, shift, x, y);
}

void TvxDiagram::MouseLeave() {
  if (IDiagramInteraction* interaction = Interaction()) interaction->MouseLeave();
  TDgrCustomControl::MouseLeave();
}

void TvxDiagram::KeyDown(int& key, TShiftState shift) {
  TDgrCustomControl::KeyDown(key, shift);
  // Keys go the other way round: the base handler runs first, and a key it sets to 0 never reaches
  // the interaction.
  if (key == 0) return;
  if (IDiagramInteraction* interaction = Interaction()) interaction->KeyDown(key, shift);
}

bool TvxDiagram::MouseWheel(TShiftState shift, int wheelDelta, TPoint pos) {
  // Scrolling or zooming under a drag would leave its feedback and start point behind.
  CancelDrag();
  return TDgrCustomControl::MouseWheel(shift, wheelDelta, pos);
}

// --- Hit tests ------------------------------------------------------------------------------------

bool TvxDiagram::OnRuler(const TDot& canvasPoint) const {
  const int top = TopRulerHeight();
  // Each ruler counts only when it has a size, and its edge belongs to it: a point with Y equal to
  // the top ruler height is on the ruler.
  if (top > 0 && canvasPoint.Y <= top) return true;
  const int left = LeftRulerWidth();
  return left > 0 && canvasPoint.X <= left;
}

TStretchHandle* TvxDiagram::HandleAtPos(const TDot& pos, bool ignoreZoom) {
  if (OnRuler(ClientToCanvas(pos))) return nullptr;
  // Five screen pixels at every zoom: not rounded, which would give 0 at high zooms.
  const double tolerance = ignoreZoom ? 5 / FZoomRatio : 5;
  auto search = [&](TDiagramControl& control) -> TStretchHandle* {
    TStretchHandles& handles = *control.Handles();
    for (int i = 0; i < handles.Count(); ++i) {
      TStretchHandle* handle = handles.Handle(i);
      if (handle->Visible() && Near(handle->DiagramPoint(), pos, tolerance) &&
          GripShown(control, *handle, FHandlesStyle))
        return handle;
    }
    return nullptr;
  };
  // Handles of the selection block are tried before those of the individually selected elements,
  // and the first match wins.
  if (UsesSelectionBlock())
    if (TStretchHandle* handle = search(*FSelBlock)) return handle;
  // Selection and visibility are checked again on each element taken from the index.
  for (TDiagramControl* control : FSpatialIndex.InListOrder(FSelecteds))
    if (control->Selected() && control->IsVisible())
      if (TStretchHandle* handle = search(*control)) return handle;
  return nullptr;
}

TLinkPoint* TvxDiagram::LinkPointAtPos(const TDot& pos, TDiagramControl* control, bool onlyUnselected,
                                       bool onlyNodes, bool onlyAcceptAnchoreds) {
  if (OnRuler(ClientToCanvas(pos))) return nullptr;
  const TLinkPointSearch search{control, onlyUnselected, onlyNodes, onlyAcceptAnchoreds};
  // The query box extends one unit beyond the search tolerance on each side; with a tolerance of 4
  // it spans pos ± 5.
  const double reach = LinkPointSearchTolerance + 1;
  const std::vector<TDiagramControl*> candidates =
      FSpatialIndex.MarkerCandidates({pos.X - reach, pos.Y - reach, pos.X + reach, pos.Y + reach});
  // Blocks are tried in a first pass, so a block's point wins over a line's point in the same
  // spot; the second pass takes every kind. Each pass runs from the last candidate to the first.
  for (bool blocksOnly : {true, false}) {
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
      TDiagramControl* element = *it;
      if (blocksOnly && !element->IsBlock()) continue;
      if (element == control || !element->IsVisible() || (onlyUnselected && element->Selected())) continue;
      if (TLinkPoint* point = LinkPointNear(element, pos, search)) return point;
    }
  }
  return nullptr;
}

bool TvxDiagram::DoAcceptAnchor(TLinkPoint* link, TLinkPoint* anchor) {
  bool accept = true;
  // With either point missing the answer is yes, and the handler is not asked.
  if (!link || !anchor) return accept;
  TDiagramControl* linkOwner = link->DControl();
  TDiagramControl* anchorOwner = anchor->DControl();
  // Link constraints apply only when the linking point belongs to a line; for other owners the
  // answer stays yes until the handler.
  if (auto* line = qobject_cast<TCustomDiagramLine*>(linkOwner)) {
    switch (anchor->LinkConstraint()) {
      case lcAll: break;
      case lcSourceOnly: accept = link == line->SourceLinkPoint(); break;
      case lcTargetOnly: accept = link == line->TargetLinkPoint(); break;
      case lcNone: accept = false; break;
    }
    // Both owners must also allow linking, and the anchor must have an owner.
    accept = accept && anchorOwner && linkOwner->CanLink() && anchorOwner->CanLink();
  }
  // The handler receives the computed answer and may change it.
  if (OnAcceptAnchor) OnAcceptAnchor(this, link, anchor, accept);
  return accept;
}

bool TvxDiagram::DoAcceptLink(TDiagramControl* line, TLinkPoint* anchor1, TLinkPoint* anchor2) {
  bool accept = true;
  // The handler is asked only for an existing line with at least one anchor; otherwise the answer
  // is yes.
  if (OnAcceptLink && line && (anchor1 || anchor2)) OnAcceptLink(this, line, anchor1, anchor2, accept);
  return accept;
}

// --- Moves and nodes without a drag -----------------------------------------------------------------

void TvxDiagram::MoveBlocks(double deltaX, double deltaY, bool onlySelected, bool onlyMovable) {
  // A zero move returns before any update bracket opens, so nothing is notified.
  if (deltaX == 0 && deltaY == 0) return;
  // Works on a copy of the element list, so moves that change the list do not disturb the loops.
  const std::vector<TDiagramControl*> controls = FDControls;
  std::unordered_set<const TDiagramControl*> chosen;
  for (TDiagramControl* control : controls)
    if ((!onlySelected || control->Selected()) && (!onlyMovable || control->CanMove()) && !control->AsMember())
      chosen.insert(control);
  // A group moves its members: a member whose group moves as well is not moved again.
  auto groupMoves = [&](const TDiagramControl* control) {
    // Walks every enclosing group, not only the direct one.
    for (const TDiagramControl* group = control->GroupBlock(); group; group = group->GroupBlock())
      if (chosen.contains(group)) return true;
    return false;
  };
  BeginInternalUpdate();
  BeginUpdatePos();
  // Closes both brackets in reverse order of opening, then notifies every element in the copy,
  // moved or not; it runs on success and on failure alike.
  auto close = [&] {
    EndUpdatePos();
    EndInternalUpdate();
    for (TDiagramControl* control : controls) control->NotifyAnchoreds(acPosition);
  };
  try {
    for (TDiagramControl* control : controls)
      if (chosen.contains(control) && !groupMoves(control)) control->MoveBy(deltaX, deltaY);
    // The selection frame follows what it holds rather than moving it a second time.
    if (UsesSelectionBlock()) FSelBlock->UpdateMembers();
  } catch (...) {
    close();
    throw;
  }
  close();
}

void TvxDiagram::ToggleNode(TLinkPoint* node) {
  // Null pointers and points that are not nodes are ignored.
  if (!node || !node->IsNode()) return;
  CancelDrag();
  const bool before = node->Collapsed();
  node->SetCollapsed(!before);
  if (node->Collapsed() == before) return;  // refused: the branch leads back
  // Elements hidden by a collapse are unselected; the undo entry is named after the new state, so
  // collapsing an open node records "collapse".
  UnselectInvisible();
  Modified();
  PushUndoStack(before ? QStringLiteral("expand") : QStringLiteral("collapse"));
}

// --- Inserting, text editing and tools --------------------------------------------------------------

void TvxDiagram::StartInsertingControl(const QString& controlId, bool keepInserting) {
  // Both creating overloads hand the new element to the third overload, which owns it from then
  // on.
  StartInsertingControl(CreateDControlByID(this, controlId), keepInserting);
}

void TvxDiagram::StartInsertingControl(const QMetaObject* controlClass, bool keepInserting) {
  StartInsertingControl(CreateControl(controlClass, QString()), keepInserting);
}

// Once handed over, the element belongs to the interaction.
void TvxDiagram::StartInsertingControl(TDiagramControl* control, bool keepInserting) {
  if (IDiagramInteraction* interaction = Interaction()) {
    interaction->StartInserting(control, keepInserting);
    return;
  }
  // Nothing could ever place it.
  if (control) Free(control);
}

void TvxDiagram::CancelInsertingBlock() {
  if (FInteraction) FInteraction->CancelInserting();
}

TDiagramControl* TvxDiagram::InsertDControl() const { return FInteraction ? FInteraction->InsertDControl() : nullptr; }

// Starting uses Interaction() and may create an interaction; each Cancel here reads the field and
// never does.
void TvxDiagram::StartPanning() {
  if (IDiagramInteraction* interaction = Interaction()) interaction->StartPanning();
}

void TvxDiagram::CancelPanning() {
  if (FInteraction) FInteraction->CancelPanning();
}

void TvxDiagram::StartZooming(TZoomingState state) {
  if (IDiagramInteraction* interaction = Interaction()) interaction->StartZooming(state);
}

void TvxDiagram::CancelZooming() {
  if (FInteraction) FInteraction->CancelZooming();
}

void TvxDiagram::EditControlText(TDiagramControl* control) {
  // Nothing is edited when the control is missing or not editable, when it has no target, or when
  // the target has no visible cell.
  if (!control || !control->CanEdit()) return;
  TDiagramControl* target = TextEditTarget(control);
  if (!target) return;
  if (TTextCell* cell = FirstVisibleCell(*target)) EditTextCell(cell);
}

void TvxDiagram::EditTextCell(TTextCell* cell) {
  // Blocks an existing interaction as well during destruction; Interaction() alone only refuses to
  // create one then.
  if (IsDestroying()) return;
  if (IDiagramInteraction* interaction = Interaction()) interaction->EditTextCell(cell);
}

TTextCell* TvxDiagram::EditingCell() const { return FInteraction ? FInteraction->EditingCell() : nullptr; }

void TvxDiagram::CloseEditor(bool update) {
  if (FInteraction) FInteraction->CloseEditor(update);
}

bool TvxDiagram::EditorCopy() {
  // Each editor command is false without an interaction; otherwise it returns the interaction's
  // answer.
  return FInteraction && FInteraction->EditorCommand(IDiagramInteraction::TEditorCommand::Copy);
}

bool TvxDiagram::EditorCut() {
  return FInteraction && FInteraction->EditorCommand(IDiagramInteraction::TEditorCommand::Cut);
}

bool TvxDiagram::EditorPaste() {
  return FInteraction && FInteraction->EditorCommand(IDiagramInteraction::TEditorCommand::Paste);
}
