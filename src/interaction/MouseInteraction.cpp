/*
 * Turns the diagram's mouse and key events into selection, handle drags, element moves,
 * rubber-band selection and linking. At most one IDragGesture runs at a time, held in FGesture.
 * While it exists, moves go to its Step, releases first ask ReleaseContinues and otherwise call
 * Finish, and presses reach it only through PressEnds. Without a gesture, FState decides, and a
 * browsing press tries a handle, a link node, a link start, an element and then empty space, in
 * that order. A gesture is moved out of FGesture before its Finish or Cancel runs, and a watcher
 * cancels a drag when focus, activation or the mouse grab is lost.
 */
#include "interaction/MouseInteraction.h"

#include "document/DiagramSettings.h"
#include "elements/Lines.h"
#include "elements/LinkPoints.h"
#include "elements/StretchHandles.h"
#include "interaction/ClickSelection.h"
#include "interaction/HandleGesture.h"
#include "interaction/MoveGesture.h"
#include "interaction/RubberBand.h"
#include "platform/ControlKeys.h"

#include <QEvent>
#include <QPointer>

namespace {

// The window system gives no notice when a press loses its implicit capture; losing the
// focus or the active window is what the control sees of it (a popup, a dialog, switching
// windows), and a drag cannot go on without its release.
class TCaptureWatcher : public QObject {
public:
  explicit TCaptureWatcher(IDiagramInteraction& interaction) : FInteraction(interaction) {}

protected:
  // A drag is cancelled only if one is running. The base filter is then called, which returns
  // false, so the event still reaches its target.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusOut:
      case QEvent::WindowDeactivate:
      case QEvent::UngrabMouse:
      case QEvent::Hide:
        if (FInteraction.Dragging()) FInteraction.CancelDrag();
        break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  IDiagramInteraction& FInteraction;
};

// Controls that are not lines yield false.
bool RequiresConnections(const TDiagramControl* control) {
  auto* line = qobject_cast<const TCustomDiagramLine*>(control);
  return line && line->RequiresConnections();
}

}  // namespace

TInteractionOptions& DefaultInteractionOptions() {
  // One shared instance, created on the first call.
  static TInteractionOptions options;
  return options;
}

TMouseInteraction::TMouseInteraction(TvxDiagram& diagram)
    : FDiagram(diagram), FCaptureWatcher(std::make_unique<TCaptureWatcher>(*this)) {
  // Both the diagram and its client area are watched; the watcher is owned by the interaction.
  FDiagram.installEventFilter(FCaptureWatcher.get());
  FDiagram.ClientArea()->installEventFilter(FCaptureWatcher.get());
}

TMouseInteraction::~TMouseInteraction() = default;

// While a gesture runs, its state replaces FState.
TMouseState TMouseInteraction::MouseState() const { return FGesture ? FGesture->State() : FState; }

void TMouseInteraction::BeginGesture(std::unique_ptr<IDragGesture> gesture) {
  // Any running gesture is cancelled before it is replaced.
  CancelDrag();
  FGesture = std::move(gesture);
}

void TMouseInteraction::CancelDrag() {
  // A pending node click is reset even when no gesture is running.
  if (FState == msClickingNode) FState = msBrowsing;
  if (!FGesture) return;
  // Detached first: whatever the cancel triggers sees no gesture running.
  std::unique_ptr<IDragGesture> gesture = std::move(FGesture);
  FState = msBrowsing;
  FDControlClicked = nullptr;
  gesture->Cancel();
}

// --- Press -----------------------------------------------------------------------------------------

void TMouseInteraction::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!FDiagram.IsDesigning()) {
    // Outside design mode, a press closes an open cell editor and takes the focus.
    if (FDiagram.EditingCell()) FDiagram.CloseEditor(true);
    FDiagram.SetFocus();
  }
  // Saved before anything else, so any gesture started by this press can restore it.
  FOldScreenCursor = FDiagram.ControlCursor();
  // Presses on a ruler are ignored completely.
  if (FDiagram.OnRuler(TDot{double(x), double(y)})) return;
  const TDot pos = FDiagram.CanvasToClient(TDot{double(x), double(y)});
  if (FGesture) {
    // A second button during a drag changes nothing, unless the gesture takes presses.
    bool handleDrag = false;
    // The handleDrag result is not used here; the element found by FinishGesture is dropped.
    if (FGesture->PressEnds(button, shift, x, y)) FinishGesture(shift, x, y, handleDrag);
    return;
  }
  if (FState == msBrowsing) BrowsingPress(button, shift, x, y, pos);
  else PressInOtherState(button, shift, x, y);
}

TDiagramControl* TMouseInteraction::PressedElement(const TDot& pos) const {
  TDiagramControl* control = nullptr;
  // When lines are painted first, a block under the point wins over lines; otherwise every element
  // is considered.
  if (FDiagram.PaintLinesFirst()) control = FDiagram.DControlAtPos(pos, csmIgnoreLines, cfIgnoreGroups);
  return control ? control : FDiagram.DControlAtPos(pos, csmAll, cfIgnoreGroups);
}

void TMouseInteraction::BrowsingPress(TMouseButton button, TShiftState shift, int x, int y, const TDot& pos) {
  if (button == mbMiddle && MiddlePress(x, y)) return;
  TDiagramControl* control = PressedElement(pos);
  TStretchHandle* handle = FDiagram.HandleAtPos(pos, true);
  TLinkPoint* node = FDiagram.LinkNodeAtPos(pos);
  // A handle wins only for the left button, when it is movable and its element can be selected.
  if (handle && button == mbLeft && handle->DControl() && handle->IsMovable() && handle->DControl()->CanSelect()) {
    PressOnHandle(handle, button, shift, x, y);
    return;
  }
  if (node) {
    // A node press just toggles the node; the matching release returns the state to browsing.
    FState = msClickingNode;
    FDiagram.ToggleNode(node);
    return;
  }
  if (button == mbLeft && StartLinking(pos, shift, x, y)) return;
  if (control) {
    PressOnElement(control, button, shift, x, y);
    return;
  }
  // A press on empty space clears the selection, and with the left button starts a rubber band.
  FDiagram.UnselectAll();
  FDiagram.Repaint();
  if (button == mbLeft) StartRubberBand(x, y);
}

void TMouseInteraction::PressOnHandle(TStretchHandle* pressed, TMouseButton button, TShiftState shift, int x, int y) {
  const TControlRef control = pressed->DControl();
  QPointer<TStretchHandle> guard = pressed;
  // The handle is passed by reference to MouseDownEx, so the handlers may replace it.
  DoDControlMouseDown(FDiagram, control, button, shift, x, y);
  // A double press fires only the double-click; a single press remembers the element so its
  // release can count as a click.
  if (shift.testFlag(ssDouble)) DoDControlDblClick(FDiagram, control);
  else FDControlClicked = control;
  TStretchHandle* handle = guard;
  DoDControlMouseDownEx(FDiagram, control, button, shift, x, y, handle);
  // The handlers may have freed the element or handed another handle: only a live,
  // movable handle of a live element is dragged.
  guard = handle;
  if (guard && guard->DControl() && guard->IsMovable() && control) StartHandleDrag(guard);
}

void TMouseInteraction::PressOnElement(TDiagramControl* pressed, TMouseButton button, TShiftState shift, int x, int y) {
  const TControlRef control = pressed;
  DoDControlMouseDown(FDiagram, control, button, shift, x, y);
  // Only an element that can be selected, pressed without a double-click, is moved or selected.
  bool selectable = false;
  if (shift.testFlag(ssDouble)) {
    DoDControlDblClick(FDiagram, control);
    if (control) ElementDoublePressed(control);
  } else if (control && control->CanSelect()) {
    FDControlClicked = control;
    selectable = true;
  }
  TStretchHandle* handle = nullptr;
  DoDControlMouseDownEx(FDiagram, control, button, shift, x, y, handle);
  if (!selectable || !control) return;
  if (button == mbLeft) {
    StartMove(control, shift, x, y);
  } else if (button == mbRight && !control->Selected()) {
    if (shift.testFlag(ssCtrl)) ApplyCtrlClick(FDiagram, control);
    else ApplyPlainClick(FDiagram, control);
  }
}

void TMouseInteraction::StartMove(TDiagramControl* control, TShiftState shift, int x, int y) {
  if (shift.testFlag(ssShift)) {
    // A Shift press only changes the selection and starts no drag.
    ApplyShiftClick(FDiagram, control);
    return;
  }
  FDragStart = {double(x), double(y)};
  const TControlRef guard = control;
  if (shift.testFlag(ssCtrl)) ApplyCtrlClick(FDiagram, control);
  else ApplyPlainClick(FDiagram, control);
  // Ctrl presses, elements freed by the click handlers, and lines that require connections start
  // no move.
  if (shift.testFlag(ssCtrl) || !guard || RequiresConnections(guard)) return;
  auto gesture = std::make_unique<TMoveGesture>(FDiagram, FDragStart, FOldScreenCursor, FOptions);
  TMoveGesture& move = *gesture;
  BeginGesture(std::move(gesture));
  // Start runs through a reference taken before ownership moved, so the gesture is already in
  // FGesture when it starts.
  move.Start();
}

void TMouseInteraction::StartHandleDrag(TStretchHandle* handle) {
  auto gesture = std::make_unique<THandleGesture>(FDiagram, handle, FOldScreenCursor);
  THandleGesture& drag = *gesture;
  // The drag start comes from the handle gesture itself, not from the press point.
  FDragStart = drag.DragStart();
  BeginGesture(std::move(gesture));
  drag.Start();
}

void TMouseInteraction::StartRubberBand(int x, int y) {
  FDragStart = {double(x), double(y)};
  BeginGesture(std::make_unique<TRubberBandGesture>(FDiagram, FDragStart));
}

// --- Move ------------------------------------------------------------------------------------------

TCursor TMouseInteraction::TrackElementUnderMouse(TShiftState shift, int x, int y, const TDot& pos) {
  const TControlRef control = FDiagram.DControlAtPos(pos, csmAll, cfIgnoreGroups);
  TCursor cursor = crDefault;
  if (control) {
    // Enter fires only when the element under the mouse changes. The control is tested again after
    // the move handler before its cursor is read.
    if (control != FPreviousDControl) DoBlockMouseEnter(FDiagram, control);
    DoDControlMouseMove(FDiagram, control, shift, x, y);
    if (control) cursor = control->Cursor();
  }
  // Leave fires for the previous element once the mouse is over another one or over nothing.
  if (FPreviousDControl && FPreviousDControl != control) DoBlockMouseLeave(FDiagram, FPreviousDControl);
  FPreviousDControl = control;
  return cursor;
}

TCursor TMouseInteraction::BrowsingCursor(const TDot& pos, TCursor cursor) {
  if (CanStartLink(pos)) cursor = FDiagram.LinkCursor();
  TStretchHandle* handle = FDiagram.HandleAtPos(pos, true);
  // The cursor of a movable handle overrides the link cursor.
  if (handle && handle->DControl() && handle->IsMovable()) return handle->Cursor();
  return cursor;
}

void TMouseInteraction::MouseMove(TShiftState shift, int x, int y) {
  const TDot pos = FDiagram.CanvasToClient(TDot{double(x), double(y)});
  // Enter and leave tracking runs on every move, including during gestures.
  TCursor cursor = TrackElementUnderMouse(shift, x, y, pos);
  if (FGesture) cursor = FGesture->Step(shift, x, y, cursor);
  else if (FState == msBrowsing) cursor = BrowsingCursor(pos, cursor);
  else cursor = CursorInOtherState(pos, cursor);
  if (FDiagram.ControlCursor() != cursor) FDiagram.SetControlCursor(cursor);
}

void TMouseInteraction::MouseLeave() { FDiagram.SetControlCursor(crDefault); }

// --- Release ---------------------------------------------------------------------------------------

void TMouseInteraction::ClickAndMouseUp(const TControlRef& control, TMouseButton button, TShiftState shift, int x,
                                        int y) {
  if (!control) return;
  // A click fires only when the release lands on the element that was pressed.
  if (control == FDControlClicked) DoDControlClick(FDiagram, control);
  DoDControlMouseUp(FDiagram, control, button, shift, x, y);
}

void TMouseInteraction::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const TDot pos = FDiagram.CanvasToClient(TDot{double(x), double(y)});
  TControlRef released;
  // For a gesture that continues, the release is reported to the element under the cursor.
  if (FGesture && FGesture->ReleaseContinues(button, shift, x, y)) {
    released = FDiagram.DControlAtPos(pos, csmAll, cfIgnoreGroups);
  } else if (FGesture) {
    bool handleDrag = false;
    released = FinishGesture(shift, x, y, handleDrag);
    // After a handle drag, the release goes to the dragged element; after any other gesture, to
    // the element under the cursor.
    if (!handleDrag) released = FDiagram.DControlAtPos(pos, csmAll, cfIgnoreGroups);
  } else if (FState == msBrowsing) {
    released = FDiagram.DControlAtPos(pos, csmAll, cfIgnoreGroups);
  } else if (FState == msClickingNode) {
    FState = msBrowsing;
  }
  ClickAndMouseUp(released, button, shift, x, y);
  // Cleared on every release, so a click never spans two presses.
  FDControlClicked = nullptr;
}

TControlRef TMouseInteraction::FinishGesture(TShiftState shift, int x, int y, bool& handleDrag) {
  std::unique_ptr<IDragGesture> gesture = std::move(FGesture);
  auto* handleGesture = dynamic_cast<THandleGesture*>(gesture.get());
  handleDrag = handleGesture != nullptr;
  // The dragged element is read before Finish runs, and the state is reset before it as well.
  const TControlRef dragged = handleGesture ? handleGesture->Element() : nullptr;
  FState = msBrowsing;
  gesture->Finish(shift, x, y);
  return dragged;
}

// --- Keys --------------------------------------------------------------------------------------------

void TMouseInteraction::KeyDown(int& key, TShiftState shift) {
  if (!FGesture) {
    BrowsingKeyDown(key, shift);
    return;
  }
  // During a drag only Escape acts (cancelling it); any other key would work on elements
  // the drag is still holding.
  if (key == VK_ESCAPE && FDiagram.KeyActions().testFlag(kaEscape)) {
    // Read before CancelDrag, since the gesture is gone afterwards. Cancelling a selecting gesture
    // also clears the selection.
    const bool selecting = FGesture->State() == msSelecting;
    CancelDrag();
    if (selecting) FDiagram.UnselectAll();
  }
  // During a drag, every key is consumed, whether or not Escape acted.
  key = 0;
}

void TMouseInteraction::BrowsingKeyDown(int& key, TShiftState shift) {
  if (KeyboardMove(key, shift)) key = 0;
}

bool TMouseInteraction::KeyboardMove(int key, TShiftState shift) {
  // Only Ctrl with an arrow key moves elements, and only while browsing with moving enabled in the
  // key actions.
  if (!shift.testFlag(ssCtrl) || !FDiagram.KeyActions().testFlag(kaMove) || FState != msBrowsing) return false;
  const TSnapGrid* grid = FDiagram.SnapGrid();
  // The step is the grid size when the grid is active, or 1 otherwise: with a 10 by 10 grid,
  // Ctrl+Left moves the selection by (-10,0).
  const double stepX = grid->Active() ? grid->SizeX() : 1;
  const double stepY = grid->Active() ? grid->SizeY() : 1;
  TDot delta;
  switch (key) {
    case VK_LEFT: delta = {-stepX, 0}; break;
    case VK_RIGHT: delta = {stepX, 0}; break;
    case VK_UP: delta = {0, -stepY}; break;
    case VK_DOWN: delta = {0, stepY}; break;
    default: return false;
  }
  FDragStart = {0, 0};
  // With nothing selected the arrow key is still consumed, but nothing moves.
  if (FDiagram.SelectedCount() == 0) return true;
  // After the move, the elements are kept in bounds, the extent is recomputed and the diagram is
  // redrawn before the undo step is pushed.
  FDiagram.MoveBlocks(delta.X, delta.Y, true, true);
  FDiagram.KeepInBounds();
  FDiagram.RecalcExtent();
  FDiagram.Redraw();
  // A keyboard move is an edit like a mouse move: the document changed and can be undone.
  FDiagram.Modified();
  FDiagram.PushUndoStack(QStringLiteral("move"));
  return true;
}
