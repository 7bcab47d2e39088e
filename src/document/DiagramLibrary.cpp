/*
 * Runs every start-up registration once, in a fixed order, however often it is called.
 */
#include "document/DiagramLibrary.h"
#include "document/ControlRegistry.h"
#include "drawing/DgrClasses.h"
#include "elements/Blocks.h"
#include "elements/GroupBlocks.h"
#include "elements/Lines.h"

void InitializeDiagramLibrary() {
  // The function-local static runs the lambda only on the first call.
  static const bool initialized = [] {
    RegisterBuiltInEngines();
    RegisterDgrPictureFormats();
    RegisterBlockClasses();
    RegisterLineClasses();
    RegisterGroupBlockClasses();
    RegisterCoreDControls();
    return true;
  }();
  (void)initialized;
}
