#pragma once
// The element mouse events: each runs the element's own handler first, then the diagram's
// event. A handler may free the element, so every dispatcher checks it is still there
// before going on; positions are canvas pixels.

#include "document/vxDiagram.h"

#include <QPointer>

using TControlRef = QPointer<TDiagramControl>;

void DoDControlMouseDown(TvxDiagram& diagram, const TControlRef& control, TMouseButton button, TShiftState shift,
                         int x, int y);
// handle: in/out, the handler may replace the handle the press will drag.
void DoDControlMouseDownEx(TvxDiagram& diagram, const TControlRef& control, TMouseButton button, TShiftState shift,
                           int x, int y, TStretchHandle*& handle);
void DoDControlMouseMove(TvxDiagram& diagram, const TControlRef& control, TShiftState shift, int x, int y);
void DoDControlMouseUp(TvxDiagram& diagram, const TControlRef& control, TMouseButton button, TShiftState shift,
                       int x, int y);
void DoDControlClick(TvxDiagram& diagram, const TControlRef& control);
void DoDControlDblClick(TvxDiagram& diagram, const TControlRef& control);
// Blocks only; nothing happens for other elements.
void DoBlockMouseEnter(TvxDiagram& diagram, const TControlRef& control);
void DoBlockMouseLeave(TvxDiagram& diagram, const TControlRef& control);
