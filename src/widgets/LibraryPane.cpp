/*
 * A pane for browsing and maintaining libraries: a combo of library names, a two-column list of
 * the chosen library's objects (caption and category), and actions to create or remove libraries
 * and to edit or delete objects. Each row holds a pointer to its TDgrLibraryItem in kItemRole, and
 * RefreshObjects rebuilds every row from the selected library. An idle hook compares the combo's
 * count with the manager's library count, and the row count with the library's item count, and
 * refills on a difference. Changes to libraries or items end with RefreshToolbars, which passes
 * the refresh to the attached diagram.
 */
#include "widgets/LibraryPane.h"

#include "document/vxDiagram.h"
#include "library/LibraryManager.h"
#include "platform/Exceptions.h"
#include "platform/WindowApplication.h"
#include "platform/Pictures.h"
#include "widgets/DiagramPrompts.h"
#include "widgets/DialogParts.h"
#include "library/PaletteImages.h"
#include "widgets/ElementGlyphs.h"
#include "widgets/LibraryItemDialog.h"
#include "widgets/PaneIcons.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Icons are 26 pixels square. The category column is hidden at width 0, while the object column
// keeps at least 50 pixels.
constexpr int kIconSide = 26;
constexpr int kItemRole = Qt::UserRole;
constexpr int kObjectColumnMinimum = 50;

// The picture cut or extended to 26 x 26 from its top-left corner, never scaled.
QIcon ObjectIcon(const TDgrLibraryItem* item) {
  // The glyph is painted unscaled at the top-left of a transparent 26x26 image. A larger glyph
  // shows only its top-left corner, and a smaller one leaves the rest transparent.
  const QImage source = item->Glyph()->Empty() ? DefaultObjectImage() : PictureImage(*item->Glyph());
  QImage icon(kIconSide, kIconSide, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.drawImage(0, 0, source);
  painter.end();
  return QIcon(QPixmap::fromImage(icon));
}

}  // namespace

TDgrLibraryManagerEditor::TDgrLibraryManagerEditor(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Library manager"));
  SetDialogFont(this, QStringLiteral("Tahoma"));
  setMinimumSize(180, 200);

  FNewLibrary = NewAction(QStringLiteral("Create new library"), &TDgrLibraryManagerEditor::NewLibrary);
  FNewLibrary->setIcon(PaneIcon(TPaneIcon::Add));
  FRemoveLibrary = NewAction(QStringLiteral("Remove library"), &TDgrLibraryManagerEditor::RemoveLibrary);
  FRemoveLibrary->setIcon(PaneIcon(TPaneIcon::Remove));
  FEditItem = NewAction(QStringLiteral("Edit object"), &TDgrLibraryManagerEditor::EditItem);
  FEditItem->setIcon(PaneIcon(TPaneIcon::Edit));
  FDeleteItem = NewAction(QStringLiteral("Delete object"), &TDgrLibraryManagerEditor::DeleteItem);
  FDeleteItem->setIcon(PaneIcon(TPaneIcon::DeleteContents));
  FShowCategories = NewAction(QStringLiteral("Show/hide categories"), &TDgrLibraryManagerEditor::ShowCategories);
  FShowCategories->setIcon(PaneIcon(TPaneIcon::ShowColumns));
  FShowCategories->setCheckable(true);

  FLibraryBox = new QComboBox(this);
  FLibraryBox->setObjectName(QStringLiteral("cbLibrary"));
  auto* top = new QHBoxLayout;
  top->setContentsMargins(4, 4, 4, 4);
  top->addWidget(FLibraryBox, 1);
  for (QAction* action : {FNewLibrary, FRemoveLibrary}) {
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    top->addWidget(button);
  }
  auto* side = new QToolBar(this);
  side->setOrientation(Qt::Vertical);
  side->addActions({FEditItem, FDeleteItem, FShowCategories});

  FObjects = new QTreeWidget(this);
  FObjects->setObjectName(QStringLiteral("lvObject"));
  FObjects->setColumnCount(2);
  FObjects->setHeaderLabels({QStringLiteral("Object"), QStringLiteral("Category")});
  FObjects->setRootIsDecorated(false);
  FObjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FObjects->setSelectionMode(QAbstractItemView::SingleSelection);
  FObjects->setSelectionBehavior(QAbstractItemView::SelectRows);
  FObjects->setIconSize(QSize(kIconSide, kIconSide));
  // No stretch and a minimum section size of 0 let the category column be set to width 0; it
  // starts hidden that way.
  FObjects->header()->setStretchLastSection(false);
  FObjects->header()->setSectionsClickable(true);
  FObjects->header()->setMinimumSectionSize(0);
  FObjects->setColumnWidth(1, 0);
  // Key presses on the list are filtered so F2 and Delete run the item actions.
  FObjects->installEventFilter(this);
  FPopup = new QMenu(this);
  FPopup->addActions({FEditItem, FDeleteItem});
  FPopup->setDefaultAction(FEditItem);
  FObjects->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FObjects, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { FPopup->popup(FObjects->viewport()->mapToGlobal(at)); });
  // Actions are updated first so the double-clicked row counts as selected; the edit runs only
  // when an item is selected.
  connect(FObjects, &QTreeWidget::itemDoubleClicked, this, [this] {
    UpdateActions();
    if (FEditItem->isEnabled()) FEditItem->trigger();
  });
  // Clicking the category header sorts by category; any other header sorts by caption.
  connect(FObjects->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortObjects(column == 1); });
  connect(FObjects, &QTreeWidget::itemSelectionChanged, this, &TDgrLibraryManagerEditor::UpdateActions);
  connect(FLibraryBox, &QComboBox::currentIndexChanged, this, [this] { RefreshObjects(); });

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(FObjects, 1);
  body->addWidget(side);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addLayout(body, 1);

  TIdleHooks::Add(this, [this] {
    if (isVisible()) InitiateAction();
  });
  UpdateActions();
}

TDgrLibraryManagerEditor::~TDgrLibraryManagerEditor() = default;

QAction* TDgrLibraryManagerEditor::NewAction(const QString& hint, void (TDgrLibraryManagerEditor::*run)()) {
  auto* action = new QAction(this);
  action->setToolTip(hint);
  action->setText(hint);
  // Every action's handler calls its member function inside RunGuarded.
  connect(action, &QAction::triggered, this, [this, run] { RunGuarded([this, run] { (this->*run)(); }); });
  return action;
}

void TDgrLibraryManagerEditor::SetLibraryManager(TDgrLibraryManager* manager) {
  FLibraryManager = manager;
  // The libraries are loaded as soon as a manager is set.
  if (FLibraryManager) FLibraryManager->LoadLibraries();
}

void TDgrLibraryManagerEditor::Execute() {
  if (!FLibraryManager) throw Exception(QStringLiteral("LibraryManager not specified."));
  FillLibraries();
  show();
}

void TDgrLibraryManagerEditor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RefreshObjects();
}

TDgrLibrary* TDgrLibraryManagerEditor::SelectedLibrary() const {
  if (!FLibraryManager || FLibraryBox->currentIndex() < 0) return nullptr;
  return FLibraryManager->LibraryByName(FLibraryBox->currentText());
}

void TDgrLibraryManagerEditor::SetSelectedLibrary(TDgrLibrary* library) {
  // A null or unknown library gives index -1. Signals are blocked and RefreshObjects is called
  // directly, so the rows are rebuilt exactly once.
  const int index = library ? FLibraryBox->findText(library->LibraryName(), Qt::MatchFixedString) : -1;
  const QSignalBlocker block(FLibraryBox);
  FLibraryBox->setCurrentIndex(index);
  RefreshObjects();
}

TDgrLibraryItem* TDgrLibraryManagerEditor::SelectedItem() const {
  const QList<QTreeWidgetItem*> selected = FObjects->selectedItems();
  if (selected.isEmpty()) return nullptr;
  // The row stores the item pointer as void*, set by RefreshObjects.
  return static_cast<TDgrLibraryItem*>(selected.first()->data(0, kItemRole).value<void*>());
}

void TDgrLibraryManagerEditor::SetSelectedItem(TDgrLibraryItem* item) {
  for (int i = 0; i < FObjects->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = FObjects->topLevelItem(i);
    // Rows are matched by pointer; with no match the current row stays as it was.
    if (row->data(0, kItemRole).value<void*>() == item) {
      FObjects->setCurrentItem(row);
      return;
    }
  }
}

void TDgrLibraryManagerEditor::FillLibraries() {
  QStringList names;
  if (FLibraryManager) FLibraryManager->GetLibraryNames(names);
  names.sort(Qt::CaseInsensitive);
  {
    const QSignalBlocker block(FLibraryBox);
    FLibraryBox->clear();
    FLibraryBox->addItems(names);
    // The first library is chosen, or none when the list is empty.
    FLibraryBox->setCurrentIndex(names.isEmpty() ? -1 : 0);
  }
  RefreshObjects();
}

void TDgrLibraryManagerEditor::RefreshObjects() {
  {
    // Signals are blocked while rows are cleared, added and sorted; UpdateActions runs once
    // afterwards.
    const QSignalBlocker block(FObjects);
    FObjects->clear();
    if (TDgrLibrary* library = SelectedLibrary())
      for (int i = 0; i < library->Count(); ++i) {
        TDgrLibraryItem* item = library->Items(i);
        auto* row = new QTreeWidgetItem(FObjects, {item->Caption(), item->Category()});
        row->setIcon(0, ObjectIcon(item));
        row->setData(0, kItemRole, QVariant::fromValue<void*>(item));
      }
    // Every refresh sorts by caption, which drops any earlier sort by category, and makes the
    // first row current.
    SortObjects(false);
    if (FObjects->topLevelItemCount() > 0) FObjects->setCurrentItem(FObjects->topLevelItem(0));
  }
  UpdateActions();
}

void TDgrLibraryManagerEditor::SortObjects(bool byCategory) {
  FSortByCategory = byCategory;
  const int column = byCategory ? 1 : 0;
  QList<QTreeWidgetItem*> rows;
  while (FObjects->topLevelItemCount() > 0) rows << FObjects->takeTopLevelItem(0);
  std::stable_sort(rows.begin(), rows.end(), [column](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return a->text(column).compare(b->text(column), Qt::CaseSensitive) < 0;
  });
  FObjects->addTopLevelItems(rows);
}

void TDgrLibraryManagerEditor::UpdateActions() {
  FRemoveLibrary->setEnabled(SelectedLibrary() != nullptr);
  const bool item = SelectedItem() != nullptr;
  FEditItem->setEnabled(item);
  FDeleteItem->setEnabled(item);
}

void TDgrLibraryManagerEditor::InitiateAction() {
  if (FLibraryManager) {
    // A different library count means libraries were added or removed elsewhere. FillLibraries
    // also rebuilds the rows and updates the actions, so it returns here.
    if (FLibraryBox->count() != FLibraryManager->LibraryCount()) {
      FillLibraries();
      return;
    }
    TDgrLibrary* library = SelectedLibrary();
    // Only the item count is compared with the row count.
    if (library && library->Count() != FObjects->topLevelItemCount()) RefreshObjects();
  }
  UpdateActions();
}

void TDgrLibraryManagerEditor::ShowCategories() {
  // Showing restores the saved category width and gives the object column the rest of the
  // viewport, at least 50 pixels: a viewport of 200 with a saved width of 80 leaves 120. Hiding
  // saves the current category width first.
  const int client = FObjects->viewport()->width();
  if (FShowCategories->isChecked()) {
    FObjects->setColumnWidth(1, FCategoryColumnWidth);
    FObjects->setColumnWidth(0, std::max(kObjectColumnMinimum, client - FCategoryColumnWidth));
  } else {
    FCategoryColumnWidth = FObjects->columnWidth(1);
    FObjects->setColumnWidth(1, 0);
    FObjects->setColumnWidth(0, std::max(kObjectColumnMinimum, client));
  }
}

void TDgrLibraryManagerEditor::RefreshToolbars() {
  if (FDiagram) FDiagram->RefreshToolbars();
}

void TDgrLibraryManagerEditor::NewLibrary() {
  if (!FLibraryManager) return;
  QString answer;
  // Asks again until a usable name is given or the prompt is cancelled; the last typed text is
  // offered again after each error.
  for (;;) {
    const std::optional<QString> typed =
        DiagramPrompts().InputText(QStringLiteral("Create new library"), QStringLiteral("Enter library name:"), answer);
    if (!typed) return;
    answer = *typed;
    // The trimmed name is what gets checked and created.
    const QString name = answer.trimmed();
    if (name.isEmpty()) {
      DiagramPrompts().ShowError(QStringLiteral("Library name cannot be empty."));
      continue;
    }
    if (FLibraryManager->LibraryByName(name)) {
      DiagramPrompts().ShowError(QStringLiteral("Library \"%1\" already exists.").arg(name));
      continue;
    }
    try {
      // A name rejected as a storage name raises EDiagramException, whose message is shown before
      // asking again.
      CheckStorageName(name, QStringLiteral("library"));
    } catch (const EDiagramException& error) {
      // Not usable as one folder name: the user may try again.
      DiagramPrompts().ShowError(error.Message());
      continue;
    }
    TDgrLibrary* library = FLibraryManager->CreateLibrary(name);
    FillLibraries();
    // The new library becomes the selected one and its rows are shown.
    SetSelectedLibrary(library);
    RefreshToolbars();
    return;
  }
}

void TDgrLibraryManagerEditor::RemoveLibrary() {
  TDgrLibrary* library = SelectedLibrary();
  if (!library) return;
  const QString name = library->LibraryName();
  const QString question = QStringLiteral("Remove library ") + Quoted(name) + QStringLiteral("?");
  if (DiagramPrompts().Ask(question, TPromptButtons::YesNo) != TPromptAnswer::Yes) return;
  // The library is deleted by name, then the combo is refilled.
  FLibraryManager->DeleteLibrary(name);
  FillLibraries();
  RefreshToolbars();
}

void TDgrLibraryManagerEditor::EditItem() {
  TDgrLibraryItem* item = SelectedItem();
  if (!item) return;
  TDgrLibrary* library = SelectedLibrary();
  // On Cancel nothing is saved and the list stays as it is. On OK the item is saved, the library
  // is reloaded and the toolbars are refreshed.
  if (!TfmLibItemEditor::EditLibraryItem(item, FLibraryManager, library, this)) return;
  item->Save();
  ReloadAndReselect();
  RefreshToolbars();
}

void TDgrLibraryManagerEditor::DeleteItem() {
  TDgrLibraryItem* item = SelectedItem();
  TDgrLibrary* library = SelectedLibrary();
  if (!item || !library) return;
  const QString question = QStringLiteral("Delete object ") + Quoted(item->Caption()) + QStringLiteral("?");
  if (DiagramPrompts().Ask(question, TPromptButtons::YesNo) != TPromptAnswer::Yes) return;
  library->DeleteItem(item);
  // The item is taken out of its library first and unregistered afterwards.
  item->UnregisterItem();
  ReloadAndReselect();
  RefreshToolbars();
}

void TDgrLibraryManagerEditor::ReloadAndReselect() {
  // The selected row's caption is captured before the reload and refresh. Afterwards the first row
  // with that caption becomes current; without a match, the first row chosen by RefreshObjects
  // stays current.
  const QString caption = SelectedItem() ? SelectedItem()->Caption() : QString();
  if (TDgrLibrary* library = SelectedLibrary()) FLibraryManager->ReloadLibrary(library->LibraryName());
  RefreshObjects();
  for (int i = 0; i < FObjects->topLevelItemCount(); ++i)
    if (FObjects->topLevelItem(i)->text(0) == caption) {
      FObjects->setCurrentItem(FObjects->topLevelItem(i));
      break;
    }
}

bool TDgrLibraryManagerEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FObjects && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // F2 runs Edit and Delete runs Delete. Either key is consumed even when its action is
    // disabled, so the list never handles F2 or Delete itself.
    QAction* action = key == Qt::Key_F2 ? FEditItem : key == Qt::Key_Delete ? FDeleteItem : nullptr;
    if (action) {
      UpdateActions();
      if (action->isEnabled()) action->trigger();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
