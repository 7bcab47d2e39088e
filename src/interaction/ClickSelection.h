#pragma once
// How clicks and the rubber band change the selection. Each rule runs inside one selection
// update and ends with a redraw; selecting deep means a group together with all its members.

#include "document/vxDiagram.h"

// The element a Ctrl or Shift click on control acts on: climbing from control to its group
// while that group is unselected with nothing selected inside it, or is selected only as a
// member of a selected outer group.
TDiagramControl* ClickTarget(TDiagramControl* control);
// Plain click: a selected element stays (a multi-selection can be dragged); otherwise only
// the element, or its outermost group, ends up selected.
void ApplyPlainClick(TvxDiagram& diagram, TDiagramControl* control);
// Ctrl click: only the click target ends up selected.
void ApplyCtrlClick(TvxDiagram& diagram, TDiagramControl* control);
// Shift click: toggles the click target; a selected member is picked out of its group.
void ApplyShiftClick(TvxDiagram& diagram, TDiagramControl* control);
// Selects every visible block whose outline meets rect (client units) and every visible
// line with a point inside it, or their outermost groups.
void SelectByRect(TvxDiagram& diagram, const TSquare& rect);
