#pragma once
// One mouse gesture from press to release: moving the selection, dragging a handle, the
// rubber band. The state machine holds at most one, steps it on every mouse move, and ends
// it by Finish (release) or Cancel (Escape, lost capture, undo, loading, ...). Cancel leaves
// every element as it was before the press and removes all feedback.

#include "document/vxDiagram.h"

class IDragGesture {
public:
  virtual ~IDragGesture() = default;
  // The mouse state while the gesture runs.
  virtual TMouseState State() const = 0;
  // A mouse move to canvas point (x, y); cursor is the candidate of the element under the
  // mouse, the answer is the cursor to show.
  virtual TCursor Step(TShiftState shift, int x, int y, TCursor cursor) = 0;
  // A press while the gesture runs: true when it ends the gesture (Finish follows).
  virtual bool PressEnds(TMouseButton button, TShiftState shift, int x, int y) { return false; }
  // A release: true when the gesture goes on (a step of a drawing), false to finish it.
  virtual bool ReleaseContinues(TMouseButton button, TShiftState shift, int x, int y) { return false; }
  virtual void Finish(TShiftState shift, int x, int y) = 0;
  virtual void Cancel() = 0;
};
