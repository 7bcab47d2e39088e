/*
 * Initialises the core library and then registers each element family's kinds in palette order,
 * doing the whole sequence only on the first call.
 */
#include "families/DiagramFamilies.h"

#include "document/DiagramLibrary.h"
#include "families/ArrowBlocks.h"
#include "families/DfdBlocks.h"
#include "families/ElectricBlocks.h"
#include "families/FamilyGlyphs.h"
#include "families/FlowchartBlocks.h"
#include "families/UmlShapes.h"

void RegisterDiagramFamilies() {
  // A function-local static initialiser runs its lambda exactly once, so later calls return at
  // once without registering anything again.
  static const bool registered = [] {
    InitializeDiagramLibrary();
    RegisterFlowchartDControls();
    RegisterElectricDControls();
    RegisterArrowDControls();
    RegisterSecondElectricDControls();
    RegisterDataFlowDControls();
    RegisterUMLDControls();
    RegisterFamilyGlyphs();
    return true;
  }();
  (void)registered;
}
