/*
 * Tracks unsaved changes by comparing undo-stack items: the step that was current at the last save
 * or reset against the step current now, plus a pending-change flag tied to the step that was
 * current when the change was reported. Settle drops that flag once another step becomes current.
 * Refresh fires OnModifiedChanged only when Modified flips.
 */
#include "editor/DocumentState.h"

#include "document/UndoStack.h"
#include "document/vxDiagram.h"

void TDiagramDocumentState::SetFileName(const QString& fileName) {
  FFileName = fileName;
  if (OnFileNameChanged) OnFileNameChanged();
}

TDiagramUndoItem* TDiagramDocumentState::CurrentStep() const {
  if (!FDiagram) return nullptr;
  const TDiagramUndoStack* stack = FDiagram->UndoStack();
  const int current = stack->Current();
  // Yields nullptr for an empty history or a Current of -1. An empty history saved empty therefore
  // compares equal and reads as unmodified.
  return current >= 0 && current < stack->Count() ? stack->Item(current) : nullptr;
}

void TDiagramDocumentState::Settle() const {
  // Example: a change reported at step A sets FChanged. Once the change is pushed as step B, B is
  // current, the flag clears, and B differing from the saved step keeps Modified true.
  if (FChanged && CurrentStep() != FChangedStep.data()) FChanged = false;
}

bool TDiagramDocumentState::Modified() const {
  Settle();
  return FChanged || CurrentStep() != FSavedStep.data();
}

void TDiagramDocumentState::NoteChange() {
  Settle();
  if (!FChanged) {
    FChanged = true;
    FChangedStep = CurrentStep();
  }
  Refresh();
}

void TDiagramDocumentState::MarkSaved() {
  FNew = false;
  FChanged = false;
  FSavedStep = CurrentStep();
  Refresh();
}

void TDiagramDocumentState::Reset(bool isNew) {
  FChanged = false;
  // The saved step becomes the current step, so the document reads as unmodified until the history
  // moves.
  FSavedStep = CurrentStep();
  FNew = isNew;
  Refresh();
}

void TDiagramDocumentState::Refresh() {
  const bool modified = Modified();
  if (modified == FLastModified) return;
  FLastModified = modified;
  if (OnModifiedChanged) OnModifiedChanged();
}
