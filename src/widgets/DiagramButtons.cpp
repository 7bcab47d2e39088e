/*
 * Builds the palette of insertable element kinds from the control registry. Populate collects the
 * category names and adds Basic and All Objects when their flags are set. It sorts the names and
 * rebuilds one collapsible TDiagramButtonCategory per name, with a checkable button for each
 * matching entry, stacked above a trailing stretch in a scroll area. Arrange fits each group's
 * buttons into as many columns as the viewport width allows and runs again on resize. An idle hook
 * and every click call InitiateAction, which keeps only the button of the kind being inserted
 * checked. Glyphs come from a cache that is rebuilt when the pixel ratio or the library changes.
 */
#include "widgets/DiagramButtons.h"

#include "document/ControlRegistry.h"
#include "document/vxDiagram.h"
#include "library/PaletteImages.h"
#include "platform/WindowApplication.h"
#include "widgets/DiagramNotifier.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QPixmap>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Button side in pixels; Arrange divides the width by the same value to count columns.
constexpr int kButtonSide = 29;

// All category matching ignores case, so "basic" and "Basic" name the same group.
bool SameCategory(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// All Objects takes every entry. Basic takes entries with a blank or whitespace-only category and
// those named Basic. Any other name takes exact matches, ignoring case. One entry can therefore
// appear in several groups.
bool BelongsTo(const TRegDControl& entry, const QString& category) {
  if (SameCategory(category, TDiagramButtons::AllObjectsCategory())) return true;
  if (SameCategory(category, TDiagramButtons::BasicCategory()))
    return entry.Category().trimmed().isEmpty() || SameCategory(entry.Category(), TDiagramButtons::BasicCategory());
  return SameCategory(entry.Category(), category);
}

}  // namespace

TDiagramButtonItem::TDiagramButtonItem(const QString& controlId, QWidget* parent)
    : QToolButton(parent), FDControlID(controlId) {
  setFixedSize(kButtonSide, kButtonSide);
  setIconSize(QSize(kGlyphSize, kGlyphSize));
  setAutoRaise(true);
  // Checkable so that InitiateAction can show the kind being inserted as pressed.
  setCheckable(true);
  setFocusPolicy(Qt::NoFocus);
}

void TDiagramButtonItem::SetGlyph(const QImage& glyph) {
  FGlyph = glyph;
  setIcon(QIcon(QPixmap::fromImage(glyph)));
}

TDiagramButtonCategory::TDiagramButtonCategory(const QString& caption, QWidget* parent)
    : QWidget(parent), FCaption(caption) {
  FHeader = new QToolButton(this);
  FHeader->setText(caption);
  FHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QFont bold = FHeader->font();
  bold.setBold(true);
  FHeader->setFont(bold);
  FHeader->setAutoRaise(true);
  FButtonArea = new QWidget(this);
  new QGridLayout(FButtonArea);
  FButtonArea->layout()->setContentsMargins(2, 2, 2, 2);
  FButtonArea->layout()->setSpacing(0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FHeader);
  layout->addWidget(FButtonArea);
  // Clicking the header toggles the group; groups start collapsed.
  connect(FHeader, &QToolButton::clicked, this, [this] { SetCollapsed(!FCollapsed); });
  SetCollapsed(true);
}

void TDiagramButtonCategory::SetCollapsed(bool collapsed) {
  FCollapsed = collapsed;
  // The arrow points right when collapsed and down when expanded, and the button area is hidden or
  // shown to match.
  FHeader->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
  FButtonArea->setVisible(!collapsed);
}

void TDiagramButtonCategory::AddItem(TDiagramButtonItem* item) {
  // Only reparents and records the item; its grid cell is assigned later by Arrange.
  item->setParent(FButtonArea);
  FItems.push_back(item);
}

void TDiagramButtonCategory::Arrange(int width) {
  auto* grid = static_cast<QGridLayout*>(FButtonArea->layout());
  // The 4 matches the 2-pixel margins on each side. Example: width 120 gives (120 - 4) / 29 = 4
  // columns, and any width under 33 still gives one.
  const int columns = std::max(1, (width - 4) / kButtonSide);
  // Every button is removed and re-added in row-major order, so a new column count reflows them
  // all.
  for (TDiagramButtonItem* item : FItems) grid->removeWidget(item);
  for (size_t i = 0; i < FItems.size(); ++i)
    grid->addWidget(FItems[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns, Qt::AlignLeft);
  // The stretch on the column after the last one takes up spare width, so the buttons stay at the
  // left.
  grid->setColumnStretch(columns, 1);
}

TDiagramButtons::TDiagramButtons(QWidget* parent)
    : QScrollArea(parent), FGlyphs(std::make_unique<TKindGlyphCache>(devicePixelRatioF())) {
  FContent = new QWidget(this);
  FLayout = new QVBoxLayout(FContent);
  FLayout->setContentsMargins(0, 0, 0, 0);
  FLayout->setSpacing(1);
  // The trailing stretch keeps the groups at the top; Populate inserts each group just before it.
  FLayout->addStretch(1);
  setWidget(FContent);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Pressed states are refreshed on idle only while the palette is visible.
  TIdleHooks::Add(this, [this] {
    if (isVisible()) InitiateAction();
  });
}

TDiagramButtons::~TDiagramButtons() = default;

void TDiagramButtons::SetDiagram(TvxDiagram* diagram) {
  // The old connection is dropped first, so a previous diagram's library changes no longer
  // repopulate this palette.
  if (FNotification) disconnect(FNotification);
  FDiagram = diagram;
  // A null diagram still populates from the registry, but InitiateAction then leaves every button
  // up.
  if (diagram)
    FNotification = connect(TDiagramNotifier::Of(diagram), &TDiagramNotifier::LibraryChanged, this, [this] {
      FGlyphs->Clear();
      Populate();
    });
  Populate();
}

QImage TDiagramButtons::ItemGlyph(const TRegDControl& entry) {
  // The cache is rebuilt when the widget's pixel ratio differs from the one it was built for, so
  // glyphs match the current screen scale.
  if (!qFuzzyCompare(FGlyphs->Scale(), devicePixelRatioF()))
    FGlyphs = std::make_unique<TKindGlyphCache>(devicePixelRatioF());
  return FGlyphs->Glyph(entry);
}

void TDiagramButtons::ClearCategories() {
  // Deleting a group also deletes its buttons, which are children of its button area.
  for (TDiagramButtonCategory* category : FCategories) delete category;
  FCategories.clear();
}

void TDiagramButtons::Populate() {
  const TRegDControls& registry = DControlRegistry();
  FCatList.clear();
  auto addName = [this](const QString& name) {
    // Empty names are skipped. Names that differ only in case collapse to the first spelling met.
    if (!name.isEmpty() && !FCatList.contains(name, Qt::CaseInsensitive)) FCatList << name;
  };
  for (int i = 0; i < registry.Count(); ++i) addName(registry.Items(i)->Category());
  if (FShowEmptyCategory) addName(BasicCategory());
  if (FShowAll) addName(AllObjectsCategory());
  FCatList.sort(Qt::CaseInsensitive);

  ClearCategories();
  for (const QString& name : FCatList) {
    auto* category = new TDiagramButtonCategory(name, FContent);
    for (int i = 0; i < registry.Count(); ++i) {
      const TRegDControl& entry = *registry.Items(i);
      if (!BelongsTo(entry, name)) continue;
      auto* item = new TDiagramButtonItem(entry.DControlID());
      item->SetCaption(entry.Caption());
      item->setToolTip(entry.Caption());
      item->SetGlyph(ItemGlyph(entry));
      connect(item, &QToolButton::clicked, this, [this, item] { ItemClicked(item); });
      category->AddItem(item);
    }
    // count() - 1 is the position of the trailing stretch.
    FLayout->insertWidget(FLayout->count() - 1, category);
    FCategories.push_back(category);
  }
  ArrangeAll();
  // The new buttons start unchecked, so the pressed state of the kind being inserted is restored
  // here.
  InitiateAction();
}

TDiagramButtonCategory* TDiagramButtons::FindCategory(const QString& caption) const {
  for (TDiagramButtonCategory* category : FCategories)
    if (SameCategory(category->Caption(), caption)) return category;
  return nullptr;
}

void TDiagramButtons::ExpandAll() {
  for (TDiagramButtonCategory* category : FCategories) category->SetCollapsed(false);
}

void TDiagramButtons::ArrangeAll() {
  for (TDiagramButtonCategory* category : FCategories) category->Arrange(viewport()->width());
}

void TDiagramButtons::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  ArrangeAll();
}

TDiagramButtonItem* TDiagramButtons::SelectedItem() const {
  for (TDiagramButtonCategory* category : FCategories)
    for (TDiagramButtonItem* item : category->Items())
      if (item->isChecked()) return item;
  return nullptr;
}

void TDiagramButtons::InitiateAction() {
  // With no diagram or nothing being inserted, selected stays null and the second pass unchecks
  // every button.
  const TDiagramControl* inserting = FDiagram ? FDiagram->InsertDControl() : nullptr;
  const QString id = inserting ? inserting->DControlID() : QString();
  // When the kind shows in several categories, the last one found is the pressed one.
  TDiagramButtonItem* selected = nullptr;
  for (TDiagramButtonCategory* category : FCategories)
    for (TDiagramButtonItem* item : category->Items())
      if (inserting && item->DControlID().compare(id, Qt::CaseInsensitive) == 0) selected = item;
  // Clicking a checkable button toggles it, so this pass also resets any button the click checked.
  for (TDiagramButtonCategory* category : FCategories)
    for (TDiagramButtonItem* item : category->Items()) item->setChecked(item == selected);
}

void TDiagramButtons::ItemClicked(TDiagramButtonItem* item) {
  // An attached action takes precedence over inserting the button's kind.
  if (item->ItemAction) {
    item->ItemAction->trigger();
  } else if (FDiagram) {
    // The current Shift state is read at click time: dkmAlways always keeps inserting,
    // dkmOnShiftPressed only with Shift held, and dkmNever never does.
    const bool shift = QApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    const bool keep = FKeepInsertingMode == dkmAlways || (FKeepInsertingMode == dkmOnShiftPressed && shift);
    FDiagram->StartInsertingControl(item->DControlID(), keep);
  }
  InitiateAction();
}
