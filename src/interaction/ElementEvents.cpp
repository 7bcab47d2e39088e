/*
 * Forwards a diagram element's mouse, click and hover events, first to the element's own handler
 * and then to the matching diagram event when one is set. The control reference is a guarded
 * pointer, so each dispatcher tests it again before the diagram event: if the element's handler
 * freed the element, the diagram event is skipped. Enter and leave reach blocks only.
 */
#include "interaction/ElementEvents.h"

#include "elements/Blocks.h"

void DoDControlMouseDown(TvxDiagram& diagram, const TControlRef& control, TMouseButton button, TShiftState shift,
                         int x, int y) {
  if (control) control->DoMouseDown(button, shift, x, y);
  // Tested again because DoMouseDown may have freed the element, which empties the guarded
  // pointer; the diagram handler then never gets a dangling control.
  if (control && diagram.OnDControlMouseDown) diagram.OnDControlMouseDown(&diagram, control, button, shift, x, y);
}

void DoDControlMouseDownEx(TvxDiagram& diagram, const TControlRef& control, TMouseButton button, TShiftState shift,
                           int x, int y, TStretchHandle*& handle) {
  // The element's handler gets handle by reference first, so a handle it substitutes is the one
  // the diagram event sees and the press later drags.
  if (control) control->DoMouseDownEx(button, shift, x, y, handle);
  if (control && diagram.OnDControlMouseDownEx)
    diagram.OnDControlMouseDownEx(&diagram, control, button, shift, x, y, handle);
}

void DoDControlMouseMove(TvxDiagram& diagram, const TControlRef& control, TShiftState shift, int x, int y) {
  if (control) control->DoMouseMove(shift, x, y);
  if (control && diagram.OnDControlMouseMove) diagram.OnDControlMouseMove(&diagram, control, shift, x, y);
}

void DoDControlMouseUp(TvxDiagram& diagram, const TControlRef& control, TMouseButton button, TShiftState shift,
                       int x, int y) {
  if (control) control->DoMouseUp(button, shift, x, y);
  if (control && diagram.OnDControlMouseUp) diagram.OnDControlMouseUp(&diagram, control, button, shift, x, y);
}

void DoDControlClick(TvxDiagram& diagram, const TControlRef& control) {
  if (control) control->DoClick();
  if (control && diagram.OnDControlClick) diagram.OnDControlClick(&diagram, control);
}

void DoDControlDblClick(TvxDiagram& diagram, const TControlRef& control) {
  if (control) control->DoDblClick();
  if (control && diagram.OnDControlDblClick) diagram.OnDControlDblClick(&diagram, control);
}

void DoBlockMouseEnter(TvxDiagram& diagram, const TControlRef& control) {
  // qobject_cast of a null or non-block element gives null, so lines, other elements and an
  // already freed control return before any handler runs.
  auto* block = qobject_cast<TCustomDiagramBlock*>(control.data());
  if (!block) return;
  block->DoMouseEnter();
  if (control && diagram.OnBlockMouseEnter) diagram.OnBlockMouseEnter(&diagram, control);
}

void DoBlockMouseLeave(TvxDiagram& diagram, const TControlRef& control) {
  auto* block = qobject_cast<TCustomDiagramBlock*>(control.data());
  if (!block) return;
  block->DoMouseLeave();
  if (control && diagram.OnBlockMouseLeave) diagram.OnBlockMouseLeave(&diagram, control);
}
