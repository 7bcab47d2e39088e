#pragma once
// Start-up of the diagram library: registers the drawing engines, the picture formats and
// the element classes that streams may name and the core element kinds of the palette
// (element families register theirs after it, in palette order). Programs call it once before loading diagrams.

void InitializeDiagramLibrary();
