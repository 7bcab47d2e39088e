#pragma once
// Start-up of the element families: registers each family's kinds after the core kinds,
// in palette order (flowchart, electric, arrows, second electric, data flow, UML). Programs
// call it once, after InitializeDiagramLibrary() and before loading diagrams; calling it
// again registers nothing twice.

void RegisterDiagramFamilies();
