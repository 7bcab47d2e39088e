#include "families/DiagramFamilies.h"

#include "document/DiagramLibrary.h"
#include "families/DfdBlocks.h"
#include "families/FlowchartBlocks.h"

void RegisterDiagramFamilies() {
  static const bool registered = [] {
    InitializeDiagramLibrary();
    RegisterFlowchartDControls();
    RegisterDataFlowDControls();
    return true;
  }();
  (void)registered;
}
