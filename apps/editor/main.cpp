// The diagram editor: the designer window run by its host until the user closes it.
#include "editor/EditorHost.h"

int main(int argc, char** argv) { return RunDiagramEditorProgram(argc, argv); }
