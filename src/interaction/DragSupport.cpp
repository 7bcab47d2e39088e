/*
 * Ends drags for the gestures: CompleteDrag repaints, raises the after-event and pushes undo for a
 * drag that changed something, while AbandonDrag only repaints; both restore the cursor saved at
 * the press.
 */
#include "interaction/DragSupport.h"

#include "elements/LinkPoints.h"

// True as soon as any link point can anchor.
bool HasAnchoringPoint(const TDiagramControl* control) {
  TLinkPoints& points = *control->LinkPoints();
  for (int i = 0; i < points.Count(); ++i)
    if (points.Point(i)->CanAnchor()) return true;
  return false;
}

void CompleteDrag(TvxDiagram& diagram, bool done, const TDiagramNotifyEvent& afterEvent, const QString& undoLabel,
                  TCursor savedCursor) {
  diagram.Redraw();
  if (done) {
    // The after-event runs before the undo step is pushed, so its changes go into that step.
    if (afterEvent) afterEvent(&diagram);
    diagram.Modified();
    // After KeepInBounds and RecalcExtent: redo brings back exactly what undo left.
    diagram.PushUndoStack(undoLabel);
  }
  diagram.SetControlCursor(savedCursor);
}

void AbandonDrag(TvxDiagram& diagram, TCursor savedCursor) {
  diagram.Redraw();
  diagram.SetControlCursor(savedCursor);
}
