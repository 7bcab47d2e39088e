#pragma once
// "Diagram layers": a tool pane listing the layers of one diagram, with their visible and
// editable flags drawn in the rows. Layers are added, removed (with or without their
// elements), moved and renamed in place; every change the file keeps marks the diagram
// modified and is one undo step. The pane follows changes made elsewhere on idle.

#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class TDiagramLayer;
class TvxDiagram;

// Paints a layer row: the visible mark, the editable mark, then the caption; renames go to
// the pane instead of into the list.
class TLayerItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  static constexpr int kMarkSize = 16;
  // Where the marks are drawn in a row's rectangle.
  static QRect VisibleMarkRect(const QRect& row);
  static QRect EditableMarkRect(const QRect& row);
  std::function<void(int row, const QString& text)> OnRename;
  bool Editing() const { return FOpenEditors > 0; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

private:
  mutable int FOpenEditors = 0;
};

class TDgrLayerManager : public QWidget {
  Q_OBJECT
public:
  explicit TDgrLayerManager(QWidget* parent = nullptr);
  ~TDgrLayerManager() override;

  TvxDiagram* Diagram() const { return FDiagram; }
  void SetDiagram(TvxDiagram* diagram) { FDiagram = diagram; }
  // The layer of the selected row: the layer of its caption's name, else the row's own.
  TDiagramLayer* SelectedLayer() const;
  // Fills the list and shows the pane; raises without a diagram.
  void Execute();
  // The idle step: refills when layers were added, removed, renamed or re-identified
  // elsewhere, then updates the actions.
  void InitiateAction();
  void FillList();
  QListWidget* List() const { return FList; }
  bool EditingCaption() const;
  // Ends in-place editing of the row with text (what pressing Enter does).
  void RenameRow(int row, const QString& text);

  QAction* AddAction() const { return FAdd; }
  QAction* RemoveAction() const { return FRemove; }
  QAction* DeleteControlsAction() const { return FDeleteControls; }
  QAction* MoveUpAction() const { return FMoveUp; }
  QAction* MoveDownAction() const { return FMoveDown; }
  QAction* VisibleAction() const { return FVisible; }
  QAction* EditableAction() const { return FEditable; }
  QAction* RenameAction() const { return FRename; }
  QMenu* PopupMenu() const { return FPopup; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QAction* NewAction(const QString& text, const QKeySequence& shortcut, void (TDgrLayerManager::*run)());
  QStringList Snapshot() const;
  TDiagramLayer* RowLayer(const QListWidgetItem* item) const;
  void ShowLayer(QListWidgetItem* item, const TDiagramLayer* layer);
  void SelectRow(int row);
  void Stored(const QString& undoLabel);
  bool PressOnMark(const QPoint& position);

  void AddLayer();
  void RemoveLayer();
  void DeleteLayerControls();
  void MoveLayer(int step);
  void MoveUp() { MoveLayer(-1); }
  void MoveDown() { MoveLayer(1); }
  void ToggleVisible();
  void ToggleEditable();
  void StartRename();

  TvxDiagram* FDiagram = nullptr;
  QStringList FLayerList;
  QListWidget* FList;
  TLayerItemDelegate* FDelegate;
  QMenu* FPopup;
  QAction* FAdd;
  QAction* FRemove;
  QAction* FDeleteControls;
  QAction* FMoveUp;
  QAction* FMoveDown;
  QAction* FVisible;
  QAction* FEditable;
  QAction* FRename;
};
