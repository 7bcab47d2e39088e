#pragma once
// The full interaction of a diagram: the mouse state machine with inserting and drawing new
// elements, linking from link points, the keyboard actions, the in-place text editor and
// the panning and zoom tools.

#include "interaction/MouseInteraction.h"
#include "interaction/TextEditor.h"

#include <QPointer>
#include <map>

class TCustomDiagramLine;
struct TLinkStart;

class TEditingInteraction : public TMouseInteraction {
public:
  explicit TEditingInteraction(TvxDiagram& diagram);
  ~TEditingInteraction() override;

  void StartInserting(TDiagramControl* control, bool keepInserting) override;
  void CancelInserting() override;
  TDiagramControl* InsertDControl() const override { return FTemplate; }
  void StartPanning() override;
  void CancelPanning() override;
  void StartZooming(TZoomingState state) override;
  void CancelZooming() override;
  void EditTextCell(TTextCell* cell) override { FEditing.EditTextCell(cell); }
  void CloseEditor(bool update) override { FEditing.CloseEditor(update); }
  TTextCell* EditingCell() const override { return FEditing.EditingCell(); }
  bool EditorCommand(TEditorCommand command) override;
  TDiagramMemo* Memo() const { return FEditing.Memo(); }

  // Selects the nearest selectable block in a 90-degree cone from the selection: 0 up,
  // 1 left, 2 down, 3 right. Nothing without a selection.
  void SelectNeighbour(int direction);

  // Space held down while browsing turns the mouse into the hand until it is released (a
  // pan under way ends first).
  void SpacePressed();
  void SpaceReleased();
  bool SpacePanning() const { return FSpacePanning; }

protected:
  bool StartLinking(const TDot& pos, TShiftState shift, int x, int y) override;
  void ElementDoublePressed(TDiagramControl* control) override;
  void PressInOtherState(TMouseButton button, TShiftState shift, int x, int y) override;
  void BrowsingKeyDown(int& key, TShiftState shift) override;
  bool CanStartLink(const TDot& pos) override;
  TCursor CursorInOtherState(const TDot& pos, TCursor cursor) override;
  // The middle button pans the view from the browsing state.
  bool MiddlePress(int x, int y) override;

private:
  // The common start of an insert or a drawing press; false when nothing starts.
  bool PrepareInsertPress(int x, int y, TLinkStart& start);
  void PressToInsert(int x, int y);
  void PressToDraw(int x, int y);
  // The template was placed (completed) or is to be discarded; restart: keep-inserting may
  // start the next one.
  void InsertEnded(bool completed, bool restart);
  void DiscardTemplate();
  // One line of the class, kept for the acceptance tests of every mouse move.
  TCustomDiagramLine* Probe(const QMetaObject* lineClass);
  void EnterTool(TMouseState state, TCursor cursor);
  void LeaveTool(TMouseState waiting, TMouseState dragging);
  // The end of a pan drag: back to the hand, or to browsing once Space was let go meanwhile.
  void PanDragEnded();

  QPointer<TDiagramControl> FTemplate;
  bool FKeepInserting = false;
  QString FRestartId;
  const QMetaObject* FRestartClass = nullptr;
  TZoomingState FZooming = zsZoomIn;
  TTextEditing FEditing;
  std::map<const QMetaObject*, QPointer<TCustomDiagramLine>> FProbes;
  bool FSpacePanning = false;
  bool FSpaceReleasedInDrag = false;
  std::unique_ptr<QObject> FSpaceWatcher;
};
