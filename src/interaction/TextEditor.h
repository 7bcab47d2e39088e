#pragma once
// The in-place text editor: a transparent plain-text edit laid over an element's text cell,
// in the cell's font scaled by the zoom, placed and aligned as the cell. Tab and Shift+Tab
// move through the element's cells, Ctrl+Enter keeps the text, Escape discards it.

#include "document/vxDiagram.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <memory>

class TTextCell;

class TDiagramMemo : public QPlainTextEdit {
public:
  enum class TKey { NextCell, PreviousCell, Commit, Discard };

  TDiagramMemo(TvxDiagram& diagram, QWidget* parent);
  TTextCell* Cell() const { return FCell; }
  void SetCell(TTextCell* cell) { FCell = cell; }
  // Takes the cell's text, wrapping, alignment and zoomed font; then placed, shown and focused.
  void Open(TTextCell* cell);
  // Lays the editor over its cell: as wide as the cell, as high as its lines.
  void Reposition();
  std::function<void(TKey)> OnKey;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  TvxDiagram& FDiagram;
  QPointer<TTextCell> FCell;
  bool FKeepPosition = false;
};

// Opens, moves and closes the diagram's one editor (made on first use).
class TTextEditing {
public:
  explicit TTextEditing(TvxDiagram& diagram);
  ~TTextEditing();

  void EditTextCell(TTextCell* cell);
  void CloseEditor(bool update);
  TTextCell* EditingCell() const;
  TDiagramMemo* Memo() const { return FMemo; }

private:
  void Key(TDiagramMemo::TKey key);

  TvxDiagram& FDiagram;
  // A child of the diagram's client area; freed here if that has not gone first.
  QPointer<TDiagramMemo> FMemo;
  std::unique_ptr<QObject> FPaintWatcher;
};
