/*
 * Shows one diagram's layers as rows and turns list actions into layer changes. TLayerItemDelegate
 * draws each row as two flag pictures followed by the caption, and sends in-place renames through
 * OnRename instead of writing them into the list model. TDgrLayerManager fills a QListWidget from
 * the diagram's layers, keeps each layer's ID and flags in item data roles, and records a sorted
 * "ID=name" snapshot of what it showed. Selection changes and an idle hook call InitiateAction,
 * which refills the list when the snapshot no longer matches the diagram and then enables the
 * actions. Every layer change goes through Stored, so each one marks the diagram modified and
 * pushes one undo entry.
 */
#include "widgets/LayerPane.h"

#include "document/vxDiagram.h"
#include "elements/DiagramLayers.h"
#include "platform/Exceptions.h"
#include "platform/WindowApplication.h"
#include "widgets/DialogParts.h"
#include "widgets/DiagramPrompts.h"
#include "widgets/PaneIcons.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Item data roles: the layer ID, used to find the layer again, and the two flags the delegate
// paints.
constexpr int kLayerIdRole = Qt::UserRole;
constexpr int kVisibleRole = Qt::UserRole + 1;
constexpr int kEditableRole = Qt::UserRole + 2;
// The strip kept free left of the caption for both marks: with kMarkSize 16 it is 2*16+6 = 38
// pixels. That covers the 2-pixel inset, the two marks, the 2-pixel gap between them and 2 pixels
// after.
constexpr int kMarksWidth = 2 * TLayerItemDelegate::kMarkSize + 6;

}  // namespace

// --- Row painting ---------------------------------------------------------------------------

QRect TLayerItemDelegate::VisibleMarkRect(const QRect& row) {
  // The mark is centred vertically, so a 24-pixel row gives top() + (24-16)/2 = top() + 4. It sits
  // 2 pixels in from the row's left edge.
  return {row.left() + 2, row.top() + (row.height() - kMarkSize) / 2, kMarkSize, kMarkSize};
}

QRect TLayerItemDelegate::EditableMarkRect(const QRect& row) {
  // Same size as the visible mark, shifted one mark plus a 2-pixel gap to the right, so it spans
  // 20..36 pixels into the row.
  return VisibleMarkRect(row).translated(kMarkSize + 2, 0);
}

// The base delegate paints the caption in a rectangle moved right by kMarksWidth, and the two
// marks are then drawn into the reserved strip. The painter device's pixel ratio, or 1 when there
// is no device, is passed to the mark pictures.
void TLayerItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem text = option;
  initStyleOption(&text, index);
  text.rect.setLeft(option.rect.left() + kMarksWidth);
  QStyledItemDelegate::paint(painter, text, index);
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
  painter->drawPixmap(VisibleMarkRect(option.rect), VisibleMark(index.data(kVisibleRole).toBool(), ratio));
  painter->drawPixmap(EditableMarkRect(option.rect), EditableMark(index.data(kEditableRole).toBool(), ratio));
}

// Widens the base hint by the marks strip and keeps the row at least kMarkSize+4 = 20 pixels high,
// so the marks always fit.
QSize TLayerItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  return {size.width() + kMarksWidth, std::max(size.height(), kMarkSize + 4)};
}

// The line editor starts after the marks strip, so an open editor never covers the flag pictures.
void TLayerItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
  editor->setGeometry(option.rect.adjusted(kMarksWidth, 0, 0, 0));
}

// Nothing is written to the model here. The text and row go to OnRename, and the pane either
// accepts them or puts the old name back. Without an OnRename handler the edit is dropped.
void TLayerItemDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (line && OnRename) OnRename(index.row(), line->text());
}

// FOpenEditors counts live editors so Editing() can report an open caption editor. Each editor
// created here must be matched by destroyEditor for the count to return to zero.
QWidget* TLayerItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  ++FOpenEditors;
  return QStyledItemDelegate::createEditor(parent, option, index);
}

void TLayerItemDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  --FOpenEditors;
  QStyledItemDelegate::destroyEditor(editor, index);
}

// --- The pane ---------------------------------------------------------------------------------

TDgrLayerManager::TDgrLayerManager(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Diagram layers"));
  SetDialogFont(this, QStringLiteral("Tahoma"));
  setMinimumSize(120, 100);

  // The key shortcuts of Add (Insert), Remove (Delete) and Rename (F2) get a widget-with-children
  // context in NewAction, so they only fire while focus is inside the pane.
  FAdd = NewAction(QString(), QKeySequence(Qt::Key_Insert), &TDgrLayerManager::AddLayer);
  FAdd->setToolTip(QStringLiteral("Add layer"));
  FAdd->setIcon(PaneIcon(TPaneIcon::Add));
  FRemove = NewAction(QString(), QKeySequence(Qt::Key_Delete), &TDgrLayerManager::RemoveLayer);
  FRemove->setToolTip(QStringLiteral("Remove layer"));
  FRemove->setIcon(PaneIcon(TPaneIcon::Remove));
  FDeleteControls = NewAction(QString(), {}, &TDgrLayerManager::DeleteLayerControls);
  FDeleteControls->setToolTip(QStringLiteral("Delete layer controls"));
  FDeleteControls->setIcon(PaneIcon(TPaneIcon::DeleteContents));
  FMoveUp = NewAction(QString(), {}, &TDgrLayerManager::MoveUp);
  FMoveUp->setToolTip(QStringLiteral("Move up"));
  FMoveUp->setIcon(PaneIcon(TPaneIcon::MoveUp));
  FMoveDown = NewAction(QString(), {}, &TDgrLayerManager::MoveDown);
  FMoveDown->setToolTip(QStringLiteral("Move down"));
  FMoveDown->setIcon(PaneIcon(TPaneIcon::MoveDown));
  FVisible = NewAction(QStringLiteral("Visible"), {}, &TDgrLayerManager::ToggleVisible);
  FEditable = NewAction(QStringLiteral("Editable"), {}, &TDgrLayerManager::ToggleEditable);
  FRename = NewAction(QStringLiteral("Rename"), QKeySequence(Qt::Key_F2), &TDgrLayerManager::StartRename);
  FVisible->setCheckable(true);
  FEditable->setCheckable(true);

  auto* toolBar = new QToolBar(this);
  toolBar->setFixedHeight(28);
  toolBar->addActions({FAdd, FRemove, FDeleteControls});
  toolBar->addSeparator();
  toolBar->addActions({FMoveUp, FMoveDown});

  FList = new QListWidget(this);
  FList->setObjectName(QStringLiteral("lvLayers"));
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  // No edit triggers, so renaming starts only through editItem, from AddLayer or StartRename.
  FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FDelegate = new TLayerItemDelegate(FList);
  // Accepted names reach RenameRow, which checks them against the diagram's layers before storing.
  FDelegate->OnRename = [this](int row, const QString& text) { RenameRow(row, text); };
  FList->setItemDelegate(FDelegate);
  // The viewport filter lets presses on the marks toggle the flags before the list handles them.
  FList->viewport()->installEventFilter(this);
  FList->setContextMenuPolicy(Qt::CustomContextMenu);
  FPopup = new QMenu(this);
  FPopup->addActions({FVisible, FEditable});
  FPopup->addSeparator();
  FPopup->addAction(FRename);
  connect(FList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { FPopup->popup(FList->viewport()->mapToGlobal(at)); });
  connect(FList, &QListWidget::itemSelectionChanged, this, &TDgrLayerManager::InitiateAction);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar);
  layout->addWidget(FList);

  // The idle callback does nothing while the pane is hidden. Otherwise it runs InitiateAction so
  // changes made to the layers elsewhere show up here.
  TIdleHooks::Add(this, [this] {
    if (isVisible()) InitiateAction();
  });
}

TDgrLayerManager::~TDgrLayerManager() = default;

QAction* TDgrLayerManager::NewAction(const QString& text, const QKeySequence& shortcut,
                                     void (TDgrLayerManager::*run)()) {
  auto* action = new QAction(text, this);
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(action);
  // Every action's handler calls its member function inside RunGuarded, so all actions share that
  // wrapper.
  connect(action, &QAction::triggered, this, [this, run] { RunGuarded([this, run] { (this->*run)(); }); });
  return action;
}

void TDgrLayerManager::Execute() {
  if (!FDiagram) throw Exception(QStringLiteral("Diagram not specified."));
  FillList();
  show();
}

void TDgrLayerManager::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Refilling on show also covers a pane shown directly rather than through Execute.
  if (FDiagram) FillList();
}

// Sorted "ID=name" lines. For example, layers 3 "Text" and 1 "Base" give "1=Base", "3=Text".
// Because the lines are sorted, a reorder alone compares equal to the old snapshot. Adds,
// removals, renames and ID changes do not.
QStringList TDgrLayerManager::Snapshot() const {
  QStringList lines;
  if (!FDiagram) return lines;
  TDiagramLayers* layers = FDiagram->Layers();
  for (int i = 0; i < layers->Count(); ++i)
    lines << QString::number(layers->Layer(i)->ID()) + QLatin1Char('=') + layers->Layer(i)->LayerName();
  lines.sort();
  return lines;
}

void TDgrLayerManager::ShowLayer(QListWidgetItem* item, const TDiagramLayer* layer) {
  item->setText(layer->LayerName());
  item->setData(kLayerIdRole, layer->ID());
  item->setData(kVisibleRole, layer->Visible());
  item->setData(kEditableRole, layer->Editable());
}

void TDgrLayerManager::FillList() {
  // Signals are blocked so clearing and refilling does not emit itemSelectionChanged and re-enter
  // InitiateAction midway.
  const QSignalBlocker block(FList);
  FList->clear();
  FLayerList.clear();
  if (FDiagram) {
    TDiagramLayers* layers = FDiagram->Layers();
    for (int i = 0; i < layers->Count(); ++i) {
      auto* item = new QListWidgetItem(FList);
      // Rows must be editable for editItem to open an editor, even though no edit trigger starts
      // one.
      item->setFlags(item->flags() | Qt::ItemIsEditable);
      ShowLayer(item, layers->Layer(i));
    }
    // The snapshot now matches what the list shows, so InitiateAction refills only after a later
    // change.
    FLayerList = Snapshot();
  }
  // A fill always ends with nothing selected; callers that want a row call SelectRow afterwards.
  FList->setCurrentRow(-1);
  FList->clearSelection();
}

TDiagramLayer* TDgrLayerManager::RowLayer(const QListWidgetItem* item) const {
  if (!FDiagram || !item) return nullptr;
  // Finds the layer by the ID stored in the row. The result is nullptr when no item has that ID or
  // the item found is not a TDiagramLayer.
  return qobject_cast<TDiagramLayer*>(FDiagram->Layers()->FindItemID(item->data(kLayerIdRole).toInt()));
}

TDiagramLayer* TDgrLayerManager::SelectedLayer() const {
  const QList<QListWidgetItem*> selected = FList->selectedItems();
  if (!FDiagram || selected.isEmpty()) return nullptr;
  // The caption text is tried first as a layer name; the row's stored ID decides only when no
  // layer has that name.
  if (TDiagramLayer* byName = FDiagram->Layers()->FindByName(selected.first()->text())) return byName;
  return RowLayer(selected.first());
}

bool TDgrLayerManager::EditingCaption() const { return FDelegate->Editing(); }

void TDgrLayerManager::InitiateAction() {
  // The list is refilled only when the snapshot differs and no caption editor is open, because
  // clearing the list would destroy an editor mid-edit.
  if (FDiagram && Snapshot() != FLayerList && !EditingCaption()) FillList();
  TDiagramLayer* layer = SelectedLayer();
  const bool selected = layer != nullptr;
  // Index is -1 without a selection. Up needs index > 0 and Down needs index < Count-1, so with 3
  // layers the one at index 2 can only move up.
  const int index = selected ? layer->Index() : -1;
  FAdd->setEnabled(FDiagram != nullptr);
  FRemove->setEnabled(selected && !EditingCaption());
  FDeleteControls->setEnabled(selected && !EditingCaption());
  FMoveUp->setEnabled(selected && index > 0);
  // FDiagram is dereferenced only when selected is true, and SelectedLayer returns a layer only
  // when a diagram is set.
  FMoveDown->setEnabled(selected && index < FDiagram->Layers()->Count() - 1);
  FVisible->setEnabled(selected);
  FEditable->setEnabled(selected);
  FVisible->setChecked(selected && layer->Visible());
  FEditable->setChecked(selected && layer->Editable());
  FRename->setEnabled(selected);
}

void TDgrLayerManager::SelectRow(int row) {
  FList->setCurrentRow(row);
  // A row outside the list has no item, so nothing gets selected.
  if (QListWidgetItem* item = FList->item(row)) item->setSelected(true);
}

// Called after each layer change: marks the diagram modified, then pushes an undo entry named
// undoLabel.
void TDgrLayerManager::Stored(const QString& undoLabel) {
  FDiagram->Modified();
  FDiagram->PushUndoStack(undoLabel);
}

void TDgrLayerManager::AddLayer() {
  if (!FDiagram) return;
  // The layer is added with an empty name; the user names it in the editor opened below.
  TDiagramLayer* layer = FDiagram->Layers()->Add(QString());
  Stored(QStringLiteral("add layer"));
  // The list holds the new layer before editing starts, so the next idle step finds
  // nothing to refill and the editor stays open.
  FillList();
  // Rows are filled in layer order, so after FillList the new layer's row number equals its layer
  // index.
  SelectRow(layer->Index());
  FList->setFocus();
  FList->editItem(FList->item(layer->Index()));
}

void TDgrLayerManager::RemoveLayer() {
  TDiagramLayer* layer = SelectedLayer();
  if (!layer) return;
  const QString question = QStringLiteral("Remove layer ") + Quoted(layer->LayerName()) + QStringLiteral("?");
  // Only a Yes answer goes on to delete.
  if (DiagramPrompts().Ask(question, TPromptButtons::YesNo) != TPromptAnswer::Yes) return;
  FDiagram->Layers()->Delete(layer->Index());
  Stored(QStringLiteral("remove layer"));
  FillList();
}

void TDgrLayerManager::DeleteLayerControls() {
  TDiagramLayer* layer = SelectedLayer();
  if (!layer) return;
  const QString question = QStringLiteral("Delete layer ") + Quoted(layer->LayerName()) +
                           QStringLiteral(" and all its controls from diagram?");
  if (DiagramPrompts().Ask(question, TPromptButtons::YesNo) != TPromptAnswer::Yes) return;
  // The layer's elements are removed first, while the layer still exists, and then the layer
  // itself.
  FDiagram->DeleteLayerControls(layer);
  FDiagram->Layers()->Delete(layer->Index());
  Stored(QStringLiteral("delete layer controls"));
  FillList();
}

void TDgrLayerManager::MoveLayer(int step) {
  TDiagramLayer* layer = SelectedLayer();
  if (!layer) return;
  // step is -1 or +1. A target outside 0..Count-1 returns without a change: moving the last of 4
  // layers down gives target 4.
  const int target = layer->Index() + step;
  if (target < 0 || target >= FDiagram->Layers()->Count()) return;
  layer->SetIndex(target);
  Stored(QStringLiteral("move layer"));
  FillList();
  // The layer is reselected at its new index because FillList cleared the selection.
  SelectRow(layer->Index());
}

void TDgrLayerManager::ToggleVisible() {
  TDiagramLayer* layer = SelectedLayer();
  if (!layer) return;
  layer->SetVisible(!layer->Visible());
  Stored(QStringLiteral("layer visibility"));
  // Only the current row is redrawn, without a refill; InitiateAction then updates the checked
  // states of the actions.
  if (QListWidgetItem* item = FList->currentItem()) ShowLayer(item, layer);
  InitiateAction();
}

void TDgrLayerManager::ToggleEditable() {
  TDiagramLayer* layer = SelectedLayer();
  if (!layer) return;
  layer->SetEditable(!layer->Editable());
  Stored(QStringLiteral("layer editability"));
  if (QListWidgetItem* item = FList->currentItem()) ShowLayer(item, layer);
  InitiateAction();
}

void TDgrLayerManager::StartRename() {
  if (!SelectedLayer()) return;
  FList->setFocus();
  // SelectedLayer returned a layer, so the selection holds at least one item to edit.
  FList->editItem(FList->selectedItems().first());
}

void TDgrLayerManager::RenameRow(int row, const QString& text) {
  QListWidgetItem* item = FList->item(row);
  TDiagramLayer* layer = RowLayer(item);
  if (!layer) return;
  // Blank text, or a name some layer already has (this layer's own included), puts the old name
  // back into the row. Nothing is stored and no undo entry is pushed.
  if (text.trimmed().isEmpty() || FDiagram->Layers()->FindByName(text)) {
    item->setText(layer->LayerName());
    return;
  }
  layer->SetLayerName(text);
  Stored(QStringLiteral("rename layer"));
  ShowLayer(item, layer);
  // The snapshot is retaken so the next idle step sees the rename as already shown and does not
  // refill.
  FLayerList = Snapshot();
}

// Tests the press against the two mark rectangles of the row under it. On a hit, the row is
// selected first so the toggle's SelectedLayer finds that layer, and then the matching action is
// triggered.
bool TDgrLayerManager::PressOnMark(const QPoint& position) {
  QListWidgetItem* item = FList->itemAt(position);
  if (!item) return false;
  const QRect row = FList->visualItemRect(item);
  const bool onVisible = TLayerItemDelegate::VisibleMarkRect(row).contains(position);
  const bool onEditable = TLayerItemDelegate::EditableMarkRect(row).contains(position);
  if (!onVisible && !onEditable) return false;
  FList->setCurrentItem(item);
  item->setSelected(true);
  FList->setFocus();
  if (onVisible) FVisible->trigger();
  else FEditable->trigger();
  return true;
}

bool TDgrLayerManager::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FList->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Only a plain left press, with no other button or modifier held, is taken. Returning true
    // keeps the list from also handling that press.
    if (mouse->button() == Qt::LeftButton && mouse->buttons() == Qt::LeftButton &&
        mouse->modifiers() == Qt::NoModifier && PressOnMark(mouse->position().toPoint()))
      return true;
  }
  return QWidget::eventFilter(watched, event);
}
