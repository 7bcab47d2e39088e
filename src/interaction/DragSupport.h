#pragma once
// Pieces the drag gestures share.

#include "document/vxDiagram.h"

// Whether control owns a link point that may anchor to others.
bool HasAnchoringPoint(const TDiagramControl* control);
// The end of a drag once elements are in place: repaint, and for a drag that changed
// something its after-event, the modified notice and one undo step; then the screen cursor
// saved at the press comes back.
void CompleteDrag(TvxDiagram& diagram, bool done, const TDiagramNotifyEvent& afterEvent, const QString& undoLabel,
                  TCursor savedCursor);
// The end of a drag that failed half-way: repaint and the saved cursor back.
void AbandonDrag(TvxDiagram& diagram, TCursor savedCursor);
