#pragma once
// What the diagram control asks of the code that turns mouse and key input into edits.
//
// The diagram (document library) receives the window's input and forwards it here; the
// interaction library implements the interface and drives the document through its public
// operations. The dependency runs one way: interaction uses the document, the document
// knows only this interface. A program installs the implementation once at start-up.

#include "document/vxDiagram.h"

#include <memory>

class IDiagramInteraction {
public:
  virtual ~IDiagramInteraction() = default;

  // Positions are canvas pixels (the client area of the control).
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y) = 0;
  virtual void MouseMove(TShiftState shift, int x, int y) = 0;
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y) = 0;
  // The mouse left the control's window.
  virtual void MouseLeave() = 0;
  // Set key to 0 when handled.
  virtual void KeyDown(int& key, TShiftState shift) = 0;

  // The one way a drag in progress ends without effect: every element is put back, the
  // feedback is removed and the state returns to browsing. Nothing happens without a drag.
  virtual void CancelDrag() = 0;
  virtual bool Dragging() const = 0;
  virtual TMouseState MouseState() const = 0;
  // Canvas point where the current drag started.
  virtual TDot MovingStartPoint() const = 0;

  // Inserting: takes the template (a new element in no diagram) and frees it when it is not
  // placed. The template being placed, or nullptr.
  virtual void StartInserting(TDiagramControl* control, bool keepInserting) = 0;
  virtual void CancelInserting() = 0;
  virtual TDiagramControl* InsertDControl() const = 0;

  // The tools that turn the mouse into a hand (panning) or a magnifier (zooming).
  virtual void StartPanning() = 0;
  virtual void CancelPanning() = 0;
  virtual void StartZooming(TZoomingState state) = 0;
  virtual void CancelZooming() = 0;

  // The in-place text editor.
  virtual void EditTextCell(TTextCell* cell) = 0;
  virtual void CloseEditor(bool update) = 0;
  virtual TTextCell* EditingCell() const = 0;
  enum class TEditorCommand { Copy, Cut, Paste };
  // Runs a clipboard command on the open editor; false when no editor is open.
  virtual bool EditorCommand(TEditorCommand command) = 0;
};

using TDiagramInteractionFactory = std::unique_ptr<IDiagramInteraction> (*)(TvxDiagram& diagram);

// Sets the factory every diagram uses to make its interaction (nullptr: none, the diagram
// then ignores the mouse). Called once at program start, before input arrives.
void InstallDiagramInteraction(TDiagramInteractionFactory factory);
TDiagramInteractionFactory InstalledDiagramInteraction();
