#pragma once
// The state of the edited document: its file name, whether it was ever saved or loaded,
// and whether it holds unsaved changes. Modified follows the undo history: the document is
// modified whenever the current undo step is not the one that was current at the last save
// (undoing back to it clears the flag, undoing past it sets it), or a change was reported
// that no undo step holds yet.

#include <QPointer>
#include <QString>
#include <functional>

class TvxDiagram;
class TDiagramUndoItem;

class TDiagramDocumentState {
public:
  explicit TDiagramDocumentState(TvxDiagram* diagram) : FDiagram(diagram) {}

  QString FileName() const { return FFileName; }
  // Fires OnFileNameChanged after every assignment.
  void SetFileName(const QString& fileName);
  bool IsNew() const { return FNew; }
  bool Modified() const;

  // The diagram reported a change (its OnModified).
  void NoteChange();
  // The present content is what the file holds (after saving).
  void MarkSaved();
  // A fresh start: after New (isNew) or after opening a file.
  void Reset(bool isNew);
  // Recomputes Modified and fires OnModifiedChanged when it changed.
  void Refresh();

  std::function<void()> OnModifiedChanged;
  std::function<void()> OnFileNameChanged;

private:
  TDiagramUndoItem* CurrentStep() const;
  // A reported change is in an undo step once another step is current.
  void Settle() const;

  QPointer<TvxDiagram> FDiagram;
  QString FFileName;
  bool FNew = true;
  QPointer<TDiagramUndoItem> FSavedStep;
  // A change reported while this step was current; it counts until another step is current.
  mutable QPointer<TDiagramUndoItem> FChangedStep;
  mutable bool FChanged = false;
  bool FLastModified = false;
};
