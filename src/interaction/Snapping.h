#pragma once
// Grid snapping of drag displacements (client units).

#include "document/vxDiagram.h"

// The displacement in whole grid steps when the grid is active (ties to even), else as it
// is: an element off the grid moves by grid steps and stays off it.
TDot SnapDelta(const TvxDiagram& diagram, const TDot& delta);
// A canvas point snapped in client units (for points of inserting and drawing).
TDot SnapCanvasPoint(const TvxDiagram& diagram, const TDot& point);
// The displacement of a drag from start to (x, y) in canvas pixels, in client units:
// with constrain only its larger component is kept, then it is snapped.
TDot DragDelta(const TvxDiagram& diagram, const TDot& start, double x, double y, bool constrain);
