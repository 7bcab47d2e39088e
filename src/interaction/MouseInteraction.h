#pragma once
// The mouse state machine of a diagram: what a press, a move and a release do in each
// state, which element, handle or node is under the mouse, the click rules, the cursor and
// the element mouse events. Drags are gesture objects (DragGesture.h); the machine holds
// at most one and ends it through one cancel path.
//
// Inserting, drawing, linking from link points, keyboard actions, panning and zooming are
// added by deriving: the protected hooks below are where they plug in.

#include "document/DiagramInteraction.h"
#include "interaction/DragGesture.h"
#include "interaction/ElementEvents.h"

#include <memory>

class QObject;

// Editing aids beyond the classic behaviour, off unless a program turns them on.
struct TInteractionOptions {
  bool LinesFollowDrags = false;  // lines attached to a moved selection follow it live
  bool AlignmentGuides = false;   // a moved selection's edges and centres snap to other blocks'
};
// The options every interaction created from now on starts with.
TInteractionOptions& DefaultInteractionOptions();

class TMouseInteraction : public IDiagramInteraction {
public:
  explicit TMouseInteraction(TvxDiagram& diagram);
  ~TMouseInteraction() override;

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseLeave() override;
  void KeyDown(int& key, TShiftState shift) override;
  void CancelDrag() override;
  bool Dragging() const override { return FGesture != nullptr; }
  TMouseState MouseState() const override;
  TDot MovingStartPoint() const override { return FDragStart; }

  IDragGesture* Gesture() const { return FGesture.get(); }
  TInteractionOptions& Options() { return FOptions; }

protected:
  TvxDiagram& Diagram() const { return FDiagram; }
  // Runs gesture from now on (started by the caller); any running one is cancelled first.
  void BeginGesture(std::unique_ptr<IDragGesture> gesture);
  void SetState(TMouseState state) { FState = state; }
  void SetDragStart(const TDot& point) { FDragStart = point; }

  // A left press on a link point from which a connection line may start: true when a
  // linking gesture took over. None here.
  virtual bool StartLinking(const TDot& pos, TShiftState shift, int x, int y) { return false; }
  // A double press on an element (after its events): in-place text editing plugs in here.
  virtual void ElementDoublePressed(TDiagramControl* control) {}
  // A press in a state other than browsing (inserting, drawing, panning, zooming).
  virtual void PressInOtherState(TMouseButton button, TShiftState shift, int x, int y) {}
  // A key while no gesture runs; set key to 0 when handled.
  virtual void BrowsingKeyDown(int& key, TShiftState shift);
  // A middle press in the browsing state: true when a gesture (panning) took over.
  virtual bool MiddlePress(int x, int y) { return false; }
  // Whether a left press at pos (client) would pull a connection line out of a link point.
  virtual bool CanStartLink(const TDot& pos) { return false; }
  // The cursor of a mouse move in a state other than browsing while no gesture runs.
  virtual TCursor CursorInOtherState(const TDot& pos, TCursor cursor) { return cursor; }
  TCursor OldScreenCursor() const { return FOldScreenCursor; }

private:
  void BrowsingPress(TMouseButton button, TShiftState shift, int x, int y, const TDot& pos);
  void PressOnHandle(TStretchHandle* handle, TMouseButton button, TShiftState shift, int x, int y);
  void PressOnElement(TDiagramControl* control, TMouseButton button, TShiftState shift, int x, int y);
  void StartMove(TDiagramControl* control, TShiftState shift, int x, int y);
  void StartHandleDrag(TStretchHandle* handle);
  void StartRubberBand(int x, int y);
  // The element under pos as a press finds it (lines behind blocks with PaintLinesFirst).
  TDiagramControl* PressedElement(const TDot& pos) const;
  // Fires enter, move and leave for the element under the mouse; answers its cursor.
  TCursor TrackElementUnderMouse(TShiftState shift, int x, int y, const TDot& pos);
  TCursor BrowsingCursor(const TDot& pos, TCursor cursor);
  // Ends the running gesture by its Finish; answers the element of a handle drag.
  TControlRef FinishGesture(TShiftState shift, int x, int y, bool& handleDrag);
  void ClickAndMouseUp(const TControlRef& control, TMouseButton button, TShiftState shift, int x, int y);
  // Moves the selection by a key (Ctrl+arrows): one undo step.
  bool KeyboardMove(int key, TShiftState shift);

  TvxDiagram& FDiagram;
  TMouseState FState = msBrowsing;
  std::unique_ptr<IDragGesture> FGesture;
  TDot FDragStart;
  TControlRef FDControlClicked;
  TControlRef FPreviousDControl;
  TCursor FOldScreenCursor = crDefault;
  TInteractionOptions FOptions = DefaultInteractionOptions();
  // Cancels a drag when the control loses the mouse (focus taken away, window deactivated).
  std::unique_ptr<QObject> FCaptureWatcher;
};

// The factory InstallDiagramInteraction takes.
std::unique_ptr<IDiagramInteraction> CreateMouseInteraction(TvxDiagram& diagram);
// Installs the mouse state machine for every diagram (program start).
void InstallMouseInteraction();
