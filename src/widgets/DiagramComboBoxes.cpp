/*
 * Provides a combo box made of a line edit, a drop-down button and a popup list, plus
 * diagram-bound subclasses that pick font name, font size, zoom and layer. TDgrCustomComboBox
 * holds the items, the current index and a list of recent choices. Enter, list choices and
 * SetItemIndex all end in SelectStep, which resolves the index from the text, records the choice
 * and calls the subclass's Apply unless Updating() is set. Subclasses read the diagram in
 * DiagramChanged or UpdateFromDiagram using SetText, which does not reach Apply, or inside a
 * TSilentUpdate scope. Each Apply writes to the diagram and commits one named change.
 */
#include "widgets/DiagramComboBoxes.h"

#include "document/vxDiagram.h"
#include "elements/DiagramLayers.h"
#include "elements/TextCells.h"
#include "widgets/DiagramActions.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lower bound for a popup row's height when the popup height is computed.
constexpr int RowHeight = 14;

// Controls completion and type-to-select only; IndexOfText always ignores case.
Qt::CaseSensitivity Sensitivity(bool matchCase) { return matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive; }

}  // namespace

// --- The combo --------------------------------------------------------------------------------

TDgrCustomComboBox::TDgrCustomComboBox(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FEdit = new QLineEdit(this);
  // The edit's key presses go through eventFilter before the edit sees them.
  FEdit->installEventFilter(this);
  FButton = new QToolButton(this);
  FButton->setArrowType(Qt::DownArrow);
  FButton->setAutoRaise(true);
  FButton->setFocusPolicy(Qt::NoFocus);
  FButton->setFixedWidth(14);
  layout->addWidget(FEdit, 1);
  layout->addWidget(FButton);
  setFocusProxy(FEdit);
  connect(FButton, &QToolButton::clicked, this, [this] { DropDown(); });
  // textEdited fires only for user edits. FCompleteNext is armed by the key filter, so completion
  // runs once per typed character and not after Backspace or Delete.
  connect(FEdit, &QLineEdit::textEdited, this, [this] {
    if (FCompleteNext) Complete();
  });

  // As a Qt::Popup window, the frame closes when the user clicks outside it.
  FPopup = new QFrame(this, Qt::Popup);
  FPopup->setFrameShape(QFrame::Box);
  auto* popupLayout = new QVBoxLayout(FPopup);
  popupLayout->setContentsMargins(1, 1, 1, 1);
  FList = new QListWidget(FPopup);
  FList->setFrameShape(QFrame::NoFrame);
  FList->setUniformItemSizes(false);
  popupLayout->addWidget(FList);
  FList->installEventFilter(this);
  connect(FList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ChooseListItem(item); });
  connect(FList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { ChooseListItem(item); });
}

TDgrCustomComboBox::~TDgrCustomComboBox() = default;

QString TDgrCustomComboBox::Text() const { return FEdit->text(); }

void TDgrCustomComboBox::SetText(const QString& text) {
  // Leaves an unchanged text alone, so its cursor and selection stay put.
  if (FEdit->text() != text) FEdit->setText(text);
}

void TDgrCustomComboBox::SetItems(const QStringList& items) {
  FItems = items;
  // The index is re-resolved against the current text and becomes -1 when the text is not among
  // the new items.
  FItemIndex = IndexOfText(Text());
}

void TDgrCustomComboBox::SetStyle(TComboStyle style) {
  FStyle = style;
  // In list-only style the edit is read-only, and printable keys go to TypeToSelect instead.
  FEdit->setReadOnly(style == csDropDownList);
}

int TDgrCustomComboBox::IndexOfText(const QString& text) const {
  for (int i = 0; i < FItems.size(); ++i)
    if (FItems[i].compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TDgrCustomComboBox::SetItemIndex(int index) {
  // An empty list forces -1. Any other out-of-range index is ignored: the text does not change and
  // Apply does not run. -1 clears the text.
  if (FItems.isEmpty()) index = -1;
  else if (index < -1 || index >= FItems.size()) return;
  FItemIndex = index;
  SetText(index >= 0 ? FItems[index] : QString());
  // The loop does not break, so the last matching row becomes current: the row in the full item
  // list rather than its copy among the recent rows.
  if (DroppedDown())
    for (int row = 0; row < FList->count(); ++row)
      if (FList->item(row)->text() == Text()) FList->setCurrentRow(row);
  SelectStep();
}

void TDgrCustomComboBox::SetItemIndexSilently(int index) {
  // Same as SetItemIndex, but inside a TSilentUpdate scope.
  TSilentUpdate silent(*this);
  SetItemIndex(index);
}

void TDgrCustomComboBox::SelectStep() {
  const QString text = Text();
  // The index is stored here directly: going through the setter would run this step again.
  if (FItemIndex < 0 || FItemIndex >= FItems.size() || FItems[FItemIndex].compare(text, Qt::CaseInsensitive) != 0)
    FItemIndex = IndexOfText(text);
  if (FItemIndex >= 0 && !Updating()) {
    // Any older copy is removed, and the oldest entries are dropped until DropDownCount - 2
    // remain; after the append the list holds at most DropDownCount - 1 entries, newest last. With
    // DropDownCount 8, it keeps 6 and appends the seventh.
    FRecentSelection.removeAll(FItems[FItemIndex]);
    while (!FRecentSelection.isEmpty() && FRecentSelection.size() > DropDownCount - 2) FRecentSelection.removeFirst();
    FRecentSelection.append(FItems[FItemIndex]);
  }
  if (!Updating()) Apply();
}

bool TDgrCustomComboBox::DroppedDown() const { return FPopup->isVisible(); }

void TDgrCustomComboBox::DropDown() {
  // The button and F4 toggle the popup, so a second press closes it.
  if (DroppedDown()) {
    CloseUp();
    return;
  }
  if (OnBeforeDropDown) OnBeforeDropDown(this);
  FList->clear();
  QStringList rows;
  // Recent choices come first, newest first and at most DropDownCount of them; the full item list
  // follows, so a recent item appears twice.
  if (DisplayRecentSelection)
    for (int i = static_cast<int>(FRecentSelection.size()) - 1; i >= 0 && rows.size() < DropDownCount; --i)
      rows << FRecentSelection[i];
  const int recentRows = static_cast<int>(rows.size());
  rows << FItems;
  QFont listFont = font();
  listFont.setPointSize(FontHeight);
  FList->setFont(listFont);
  int widest = 0;
  for (int i = 0; i < rows.size(); ++i) {
    auto* item = new QListWidgetItem(rows[i], FList);
    // Stores the item's index in FItems, or -1 for a recent row, which ChooseListItem then
    // resolves by text.
    item->setData(Qt::UserRole, i < recentRows ? -1 : i - recentRows);
    DecorateRow(*item);
    // Rows with an icon get 20 extra pixels.
    widest = std::max(widest, QFontMetrics(item->font()).horizontalAdvance(rows[i]) + (item->icon().isNull() ? 0 : 20));
  }
  const int rowHeight = std::max(RowHeight, FList->sizeHintForRow(0));
  // Shows at most DropDownCount rows plus 4 pixels of frame, and never less than 16. Example: a
  // row height of 14 with DropDownCount 8 and 20 rows gives 14 * 8 + 4 = 116.
  const int height = std::max(16, rowHeight * std::min(static_cast<int>(rows.size()), DropDownCount) + 4);
  int width = std::max(this->width(), widest);
  // The popup is at least as wide as the combo; when the widest row exceeds that by more than one
  // pixel, it is widened to that row plus 24.
  if (widest > this->width() + 1) width = widest + 24;
  const QPoint bottomLeft = mapToGlobal(QPoint(0, this->height()));
  const QScreen* screen = QGuiApplication::screenAt(bottomLeft);
  if (!screen) screen = this->screen();
  // Without any screen, a very large rectangle is used, so the popup is never flipped.
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
  QPoint at = bottomLeft;
  // When the popup would reach the bottom of the work area, it opens above the combo instead, with
  // its bottom at the combo's top.
  if (height + bottomLeft.y() + 4 >= work.y() + work.height()) at.setY(bottomLeft.y() - this->height() - height);
  // The current row is the first row whose text equals the edit's exactly, or row 0 if none does.
  int current = 0;
  for (int row = 0; row < FList->count(); ++row)
    if (FList->item(row)->text() == Text()) {
      current = row;
      break;
    }
  if (FList->count() > 0) FList->setCurrentRow(current);
  FPopup->setGeometry(QRect(at, QSize(width, height)));
  FPopup->show();
  FList->setFocus();
  if (OnDropDown) OnDropDown(this);
  FEdit->selectAll();
}

void TDgrCustomComboBox::CloseUp() {
  // OnCloseUp is called only when the popup was actually open.
  if (!DroppedDown()) return;
  FPopup->hide();
  if (OnCloseUp) OnCloseUp(this);
}

void TDgrCustomComboBox::ClickRow(int row) {
  if (row >= 0 && row < FList->count()) ChooseListItem(FList->item(row));
}

void TDgrCustomComboBox::ChooseListItem(QListWidgetItem* item) {
  // The popup closes and focus returns to the edit even when item is null.
  CloseUp();
  FEdit->setFocus();
  if (!item) return;
  const int itemIndex = item->data(Qt::UserRole).toInt();
  // Recent rows carry -1 and are resolved by their text. OnSelect runs after SetItemIndex, which
  // may already have applied the choice.
  SetItemIndex(itemIndex >= 0 ? itemIndex : IndexOfText(item->text()));
  if (OnSelect) OnSelect(this);
}

void TDgrCustomComboBox::EnterPressed() {
  // When AppliesTypedText() is true, the text is applied as typed.
  if (AppliesTypedText()) {
    SelectStep();
    CloseUp();
    return;
  }
  const int index = IndexOfText(Text());
  // Otherwise the text must match an item, ignoring case. With no match nothing happens and the
  // popup stays open; with a match the text takes the item's spelling before it is applied.
  if (index < 0) return;
  SetText(FItems[index]);
  FEdit->setCursorPosition(0);
  FItemIndex = index;
  SelectStep();
  CloseUp();
}

void TDgrCustomComboBox::Complete() {
  FCompleteNext = false;
  // Only the text before the cursor counts. Example: items "Arial" and "Arial Black" with "ar"
  // typed give "arial", with "ial" selected, so the next key replaces the suggestion.
  const QString typed = FEdit->text().left(FEdit->cursorPosition());
  if (typed.isEmpty()) return;
  for (const QString& item : FItems)
    if (item.startsWith(typed, Sensitivity(MatchCase))) {
      const QString rest = item.mid(typed.size());
      FEdit->setText(typed + rest);
      FEdit->setSelection(static_cast<int>(typed.size()), static_cast<int>(rest.size()));
      return;
    }
}

// Each key is matched on its own against item starts. Only the text changes, so nothing is applied
// until Enter or a list choice.
void TDgrCustomComboBox::TypeToSelect(const QString& typed) {
  for (int i = 0; i < FItems.size(); ++i)
    if (FItems[i].startsWith(typed, Sensitivity(MatchCase))) {
      SetText(FItems[i]);
      FEdit->selectAll();
      return;
    }
}

bool TDgrCustomComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == FList) {
    // In the popup list, Escape closes it and returns focus to the edit; other keys go on to the
    // list.
    if (key->key() == Qt::Key_Escape) {
      CloseUp();
      FEdit->setFocus();
      return true;
    }
    return false;
  }
  if (watched != FEdit) return false;
  switch (key->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter: EnterPressed(); return true;
  case Qt::Key_F4: DropDown(); return true;
  case Qt::Key_Down:
    if (key->modifiers() & Qt::AltModifier) {
      DropDown();
      return true;
    }
    return false;
  case Qt::Key_Backspace:
  // Deleting disarms completion, so the removed text is not filled in again.
  case Qt::Key_Delete: FCompleteNext = false; return false;
  default: break;
  }
  // In list-only style a printable key is consumed here and jumps to a matching item.
  if (FStyle == csDropDownList && !key->text().isEmpty() && key->text().at(0).isPrint()) {
    TypeToSelect(key->text());
    return true;
  }
  // Completion is armed for the next textEdited only when LookUp is set and the key produces text.
  FCompleteNext = LookUp && !key->text().isEmpty();
  return false;
}

// --- Bound to a diagram -----------------------------------------------------------------------

TDgrBaseComboBox::TDgrBaseComboBox(QWidget* parent) : TDgrCustomComboBox(parent) {}

void TDgrBaseComboBox::SetDiagram(TvxDiagram* diagram) {
  // Setting the same diagram again does not reload.
  if (diagram == FDiagram) return;
  FDiagram = diagram;
  DiagramChanged();
}

namespace {

// The edited text cell, or every selected non-group element with its cells that have their
// own font; answers whether anything was a target.
bool ForEachFontTarget(TvxDiagram& diagram, const std::function<void(TFont&)>& change) {
  // An edited text cell takes precedence, and it alone is changed. Each target's font is copied,
  // changed and set back.
  if (TTextCell* cell = diagram.EditingCell()) {
    TFont font;
    font.Assign(cell->Font());
    change(font);
    cell->SetFont(&font);
    return true;
  }
  const auto selected = DiagramSelection::Selected(diagram);
  for (TDiagramControl* control : selected) {
    if (control->IsGroup()) continue;
    TFont font;
    font.Assign(control->Font());
    change(font);
    control->SetFont(&font);
    // Cells with their own font, those whose DControlFont() is false, get the same change.
    if (TTextCells* cells = control->TextCells())
      for (int i = 0; i < cells->Count(); ++i)
        if (TTextCell* cell = cells->Cell(i); !cell->DControlFont()) {
          TFont own;
          own.Assign(cell->Font());
          change(own);
          cell->SetFont(&own);
        }
  }
  return !selected.empty();
}

// The row glyph tells the font's outlines: a blue "T" for TrueType, a red "P" for PostScript,
// a green "D" for a printer's device font, a grey "B" for bitmaps.
QImage FontGlyph(TDgrFontTypes types, qreal ratio) {
  const int side = 12;
  // The image is sized in device pixels and tagged with the ratio, so it stays 12 logical pixels
  // on scaled screens.
  QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font(QStringLiteral("DejaVu Serif"));
  font.setPixelSize(11);
  font.setBold(true);
  painter.setFont(font);
  struct TMark {
    TDgrFontType Type;
    QColor Color;
    QString Letter;
  };
  static const TMark marks[] = {{aftTrueType, QColor(30, 90, 200), QStringLiteral("T")},
                                {aftPostScript, QColor(190, 40, 40), QStringLiteral("P")},
                                {aftPrinter, QColor(40, 140, 60), QStringLiteral("D")},
                                {aftBitmap, QColor(120, 120, 120), QStringLiteral("B")}};
  // Only the first type found, in the order T, P, D, B, is drawn; with none of them the glyph
  // stays transparent.
  for (const TMark& mark : marks) {
    if (!types.testFlag(mark.Type)) continue;
    painter.setPen(mark.Color);
    painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, mark.Letter);
    break;
  }
  return image;
}

// Outline fonts without TrueType outlines are PostScript: OpenType with CFF outlines says so
// in the version of its small "maxp" table (0.5), a Type 1 font has no such table at all.
bool HasPostScriptOutlines(const QString& family) {
  QFont font(family);
  // Without merging, the raw font is the family itself and not a fallback for missing glyphs.
  font.setStyleStrategy(QFont::NoFontMerging);
  const QRawFont raw = QRawFont::fromFont(font);
  // The engine names the family with its foundry ("Nimbus Sans [urw]").
  QString found = raw.familyName();
  if (const qsizetype foundry = found.indexOf(QStringLiteral(" [")); foundry > 0 && found.endsWith(QLatin1Char(']')))
    found.truncate(foundry);
  // If the engine resolved another family, the answer is false, so the font counts as TrueType.
  if (!raw.isValid() || found.compare(family, Qt::CaseInsensitive) != 0) return false;
  const QByteArray maxp = raw.fontTable("maxp");
  // fontTable returns an empty array for a missing table, so any table shorter than four bytes
  // counts as PostScript.
  if (maxp.size() < 4) return true;
  return static_cast<unsigned char>(maxp[0]) == 0 && static_cast<unsigned char>(maxp[1]) == 0 &&
         static_cast<unsigned char>(maxp[2]) == 0x50 && static_cast<unsigned char>(maxp[3]) == 0;
}

}  // namespace

// --- Font name --------------------------------------------------------------------------------

TDgrFontSelector::TDgrFontSelector(QWidget* parent) : TDgrBaseComboBox(parent) {
  // Point size used for the font previews in the popup.
  FontHeight = 12;
  setMinimumWidth(140);
  LoadFontNames();
}

TDgrFontTypes FontTypesOf(const QString& family) {
  // An unknown family reports TrueType and proportional, and this answer is not cached.
  if (!QFontDatabase::hasFamily(family)) return aftTrueType | aftProportional;
  // The answer does not change while the program runs, and reading a font's tables costs.
  static QHash<QString, TDgrFontTypes> known;
  if (const auto found = known.constFind(family); found != known.constEnd()) return *found;
  // Example: a scalable fixed-pitch family without PostScript outlines gives aftFixedPitch |
  // aftTrueType.
  TDgrFontTypes types = QFontDatabase::isFixedPitch(family) ? aftFixedPitch : aftProportional;
  if (!QFontDatabase::isScalable(family)) types |= aftBitmap;
  else types |= HasPostScriptOutlines(family) ? aftPostScript : aftTrueType;
  known.insert(family, types);
  return types;
}

void TDgrFontSelector::LoadFontNames() { LoadFontNames(QFontDatabase::families()); }

void TDgrFontSelector::LoadFontNames(const QStringList& families) {
  TSilentUpdate silent(*this);
  // The families are kept, so a change of allowed types refilters without asking the font database
  // again.
  FFamilies = families;
  QStringList names;
  // Telling a font's types reads its files: not needed while every type is allowed (at start).
  const bool filtering = FAllowedFontTypes != AllFontTypes;
  for (const QString& family : families) {
    if (QFontDatabase::isPrivateFamily(family)) continue;
    // A family passes only when none of its types lies outside the allowed set. Allowing TrueType
    // and Proportional drops a fixed-pitch TrueType font.
    if (!filtering || (FontTypesOf(family) & ~FAllowedFontTypes) == TDgrFontTypes()) names << family;
  }
  SetItems(names);
  // Reselects the diagram's font in the new list.
  DiagramChanged();
}

void TDgrFontSelector::SetAllowedFontTypes(TDgrFontTypes types) {
  if (types == FAllowedFontTypes) return;
  FAllowedFontTypes = types;
  LoadFontNames(FFamilies);
}

void TDgrFontSelector::DiagramChanged() {
  TSilentUpdate silent(*this);
  if (!Diagram()) return;
  const QString name = Diagram()->Font()->Name();
  // The lookup is exact, so a name whose case differs from the list is only shown as text.
  const int index = Items().indexOf(name);
  if (index >= 0) SetItemIndex(index);
  else SetText(name);
}

void TDgrFontSelector::Apply() {
  const QString name = Text().trimmed();
  // An empty name, or one no installed font answers to, is never applied.
  if (!Diagram() || name.isEmpty() || ItemIndex() < 0) return;
  // ItemIndex comes from the case-insensitive lookup in SelectStep, so the list's spelling is
  // applied: "arial" is applied as "Arial".
  const QString exact = Items()[ItemIndex()];
  if (ForEachFontTarget(*Diagram(), [&](TFont& font) { font.SetName(exact); })) CommitDiagramChange(*Diagram(), QStringLiteral("font"));
}

void TDgrFontSelector::DecorateRow(QListWidgetItem& item) {
  const QString family = item.text();
  // Each row is previewed in its own face at FontHeight, and the icon shows the font type.
  if (ShowFontStyle) {
    QFont face(family);
    face.setPointSize(FontHeight);
    item.setFont(face);
  }
  if (ShowFontGlyph)
    item.setIcon(QIcon(QPixmap::fromImage(
        FontGlyph(FontTypesOf(family), devicePixelRatioF()))));
}

// --- Font size --------------------------------------------------------------------------------

TDgrFontSizeSelector::TDgrFontSizeSelector(QWidget* parent) : TDgrBaseComboBox(parent) {
  LookUp = false;
  DisplayRecentSelection = false;
  SetItems({"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"});
  SetText(QStringLiteral("8"));
  setFixedWidth(46);
}

int TDgrFontSizeSelector::GetFontSize() const {
  bool ok = false;
  const int size = Text().trimmed().toInt(&ok);
  // Sizes below 1 are refused like any other text that is no size.
  if (ok && size >= 1) return size;
  return Diagram() ? Diagram()->Font()->Size() : 8;
}

void TDgrFontSizeSelector::DiagramChanged() {
  if (Diagram()) SetText(QString::number(Diagram()->Font()->Size()));
}

void TDgrFontSizeSelector::Apply() {
  const int size = GetFontSize();
  if (Diagram() && ForEachFontTarget(*Diagram(), [size](TFont& font) { font.SetSize(size); }))
    CommitDiagramChange(*Diagram(), QStringLiteral("font size"));
  // The shown text becomes the applied number, so " 012 " turns into "12".
  if (Text() != QString::number(size)) SetText(QString::number(size));
}

// --- Zoom -------------------------------------------------------------------------------------

TDgrZoomSelector::TDgrZoomSelector(QWidget* parent) : TDgrBaseComboBox(parent) {
  LookUp = false;
  DisplayRecentSelection = false;
  SetItems({"500%", "200%", "150%", "100%", "75%", "50%", "25%", "10%"});
  SetText(QStringLiteral("100%"));
  setFixedWidth(58);
}

int TDgrZoomSelector::GetZoom() const {
  QString text = Text().trimmed();
  if (text.endsWith(QLatin1Char('%'))) text.chop(1);
  bool ok = false;
  const int zoom = text.trimmed().toInt(&ok);
  // Example: "150 %" trims and chops to "150", giving 150; text that is not a number yields the
  // current zoom.
  if (ok && zoom >= 1) return zoom;
  return Diagram() ? Diagram()->Zoom() : 100;
}

void TDgrZoomSelector::DiagramChanged() {
  if (Diagram()) SetText(QStringLiteral("%1%").arg(Diagram()->Zoom()));
}

void TDgrZoomSelector::UpdateFromDiagram() {
  // Skipped while the edit has focus or the list is open, so an edit in progress is not
  // overwritten.
  if (Diagram() && !Edit()->hasFocus() && !DroppedDown()) DiagramChanged();
}

void TDgrZoomSelector::Apply() {
  const int zoom = GetZoom();
  if (Diagram()) {
    Diagram()->SetZoom(zoom);
    CommitDiagramChange(*Diagram(), QStringLiteral("zoom"));
  }
  // Shows the zoom the diagram reports after SetZoom, not the typed value.
  const QString shown = QStringLiteral("%1%").arg(Diagram() ? Diagram()->Zoom() : zoom);
  if (Text() != shown) SetText(shown);
}

// --- Layer ------------------------------------------------------------------------------------

TDgrLayerSelector::TDgrLayerSelector(QWidget* parent) : TDgrBaseComboBox(parent) {
  LookUp = false;
  DisplayRecentSelection = false;
  SetStyle(csDropDownList);
  // FLayerNames runs parallel to the items. Row 0 holds the empty name and is shown as
  // NoLayerCaption.
  FLayerNames = {QString()};
  SetItems({NoLayerCaption()});
  SetText(NoLayerCaption());
  setFixedWidth(121);
}

QString TDgrLayerSelector::LayerName() const {
  const int index = ItemIndex();
  // Row 0, -1 and out-of-range rows all give the empty name.
  return index > 0 && index < FLayerNames.size() ? FLayerNames[index] : QString();
}

void TDgrLayerSelector::SetLayerName(const QString& name) {
  TSilentUpdate silent(*this);
  // An unknown name gives -1, which max turns into row 0; the silent scope keeps this from being
  // applied.
  const int index = name.isEmpty() ? 0 : static_cast<int>(FLayerNames.indexOf(name));
  SetItemIndex(std::max(index, 0));
}

void TDgrLayerSelector::UpdateFromDiagram() {
  if (!Diagram()) return;
  QStringList names{QString()};
  const TDiagramLayers* layers = Diagram()->Layers();
  for (int i = 0; layers && i < layers->Count(); ++i) names << layers->Layer(i)->LayerName();
  // Items are rebuilt only when the layer names changed, and the selection then resets to row 0
  // silently.
  if (names != FLayerNames) {
    FLayerNames = names;
    QStringList captions = names;
    captions[0] = NoLayerCaption();
    TSilentUpdate silent(*this);
    SetItems(captions);
    SetItemIndex(0);
  }
  // The display is left alone while the user is choosing. The combo is disabled with nothing
  // selected and otherwise shows the first selected control's layer.
  if (Edit()->hasFocus() || DroppedDown()) return;
  const int count = Diagram()->SelectedCount(cfAll);
  setEnabled(count > 0);
  SetLayerName(count > 0 ? Diagram()->Selecteds(0)->LayerName() : QString());
}

void TDgrLayerSelector::Apply() {
  TvxDiagram* diagram = Diagram();
  if (!diagram) return;
  const auto selected = DiagramSelection::Selected(*diagram);
  if (selected.empty()) return;
  const QString name = LayerName();
  // Every selected control gets the chosen name, including the empty name of row 0.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) (*it)->SetLayerName(name);
  CommitDiagramChange(*diagram, QStringLiteral("layer"));
}
