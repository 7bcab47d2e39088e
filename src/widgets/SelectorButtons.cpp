/*
 * Implements the tool bar's selector buttons: a small button that opens a popup panel of choices
 * and applies the chosen one to the selected blocks and lines of a diagram. TDgrSelectorPanel lays
 * out, paints and hit-tests a copy of the button's items and reports hover, choice and hide
 * requests through callbacks that the button wires up in ButtonPanel. A choice runs Choose, then
 * RunSelectStep, which calls the subclass hook PrepareChoice (it may open a dialog and veto), then
 * ApplyToDiagram, which calls the subclass ApplyTo on each non-group selected control and commits
 * one undo step under FUndoLabel. The colour, pen, brush, transparency, shadow and gradient
 * selectors differ in their items, their PreparePanel drawing hooks, their glyph and their
 * ApplyTo; colour selectors can show a hexagon cube or a spectrum panel instead of the item grid.
 */
#include "widgets/SelectorButtons.h"

#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/Lines.h"
#include "platform/Canvas.h"
#include "platform/ColorMaps.h"
#include "platform/QtStyles.h"
#include "widgets/DiagramActions.h"
#include "widgets/DiagramPrompts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

// --- Items ------------------------------------------------------------------------------------

TDgrSelectorItem& TDgrSelectorItems::Insert(int index) {
  // The index is clamped into 0..Count, so a position out of range inserts at the front or the
  // end; the new item is default-constructed and returned by reference for the caller to fill in.
  return *FItems.insert(FItems.begin() + std::clamp(index, 0, Count()), TDgrSelectorItem{});
}

// Linear search on Value: duplicates resolve to the lowest index, and -1 means no item carries
// that value.
int TDgrSelectorItems::IndexOfValue(const QString& value) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)].Value == value) return i;
  return -1;
}

// Places the popup under the button, one pixel up so it overlaps the button's lower edge. It flips
// above the button when it would come within 2 pixels of the work area's bottom, and aligns its
// right edge with the button's right edge when it would spill past the work area's right side.
// Example: bottom at 1080, button bottom at 1000 and 23 high, window 100 high: 100 + 1000 + 2 >=
// 1080, so y = 1000 - 23 - 100 + 1 = 878.
QPoint DropDownPosition(const QRect& workArea, const QPoint& bottomLeft, const QSize& buttonSize,
                        const QSize& windowSize) {
  QPoint result(bottomLeft.x(), bottomLeft.y() - 1);
  const int workBottom = workArea.y() + workArea.height();
  const int workRight = workArea.x() + workArea.width();
  if (windowSize.height() + bottomLeft.y() + 2 >= workBottom)
    result.setY(bottomLeft.y() - buttonSize.height() - windowSize.height() + 1);
  if (workRight < result.x() + windowSize.width()) result.setX(bottomLeft.x() + buttonSize.width() - windowSize.width());
  return result;
}

namespace {

// Colours of the hot, pressed and chosen faces, from the application palette.
QColor HotColor(const QPalette& palette) {
  // Hover uses the highlight colour at alpha 70 and pressed at alpha 150, so a pressed face reads
  // darker in the same hue; the chosen face uses the Mid colour at 110.
  QColor color = palette.color(QPalette::Highlight);
  color.setAlpha(70);
  return color;
}
QColor DownColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::Highlight);
  color.setAlpha(150);
  return color;
}
QColor ChosenColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::Mid);
  color.setAlpha(110);
  return color;
}

// Blocks and lines of the selection take pens; others (groups) do not.
TPen* ControlPen(TDiagramControl& control) {
  // qobject_cast gives null for other classes, so a control that is neither block nor line yields
  // no pen and the pen selectors leave it as it is.
  if (auto* block = qobject_cast<TCustomDiagramBlock*>(&control)) return block->Pen();
  if (auto* line = qobject_cast<TCustomDiagramLine*>(&control)) return line->Pen();
  return nullptr;
}
// Only lines carry a separate selection pen; blocks and everything else give null here.
TPen* ControlSelPen(TDiagramControl& control) {
  if (auto* line = qobject_cast<TCustomDiagramLine*>(&control)) return line->SelPen();
  return nullptr;
}

// Applies change to the normal pen and, for lines, also to the selection pen, so both looks stay
// alike.
template <class F>
void ForEachPen(TDiagramControl& control, F change) {
  if (TPen* pen = ControlPen(control)) change(*pen);
  if (TPen* pen = ControlSelPen(control)) change(*pen);
}

// Insets every side by 'by': a 20 x 20 rect with by = 3 becomes 14 x 14.
QRect Shrunk(const QRect& rect, int by) { return rect.adjusted(by, by, -by, -by); }

}  // namespace

// --- Panels -----------------------------------------------------------------------------------

TDgrCustomSelectorPanel::TDgrCustomSelectorPanel(QWidget* parent) : QWidget(parent) {
  // Mouse tracking makes mouseMoveEvent arrive without a pressed button, which hover highlighting
  // needs; strong focus lets the arrow keys, Enter and Escape reach keyPressEvent.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

// The panel never hides itself; the owner decides through OnShouldHide, and with no handler the
// request does nothing.
void TDgrCustomSelectorPanel::RequestHide() {
  if (OnShouldHide) OnShouldHide();
}

void TDgrCustomSelectorPanel::PaintBackground(QPainter& painter) {
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Mid));
  // The rect shrinks by one on the right and bottom because a one-pixel outline drawn on the full
  // rect would fall outside the widget there.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

TDgrSelectorPanel::TDgrSelectorPanel(QWidget* parent) : TDgrCustomSelectorPanel(parent) {}

void TDgrSelectorPanel::SetItemIndex(int index) {
  // -1 is accepted as "nothing chosen"; indices out of range or equal to the current one are
  // ignored without a repaint.
  if (index < -1 || index >= FItems.Count() || index == FItemIndex) return;
  FItemIndex = index;
  update();
}

// The tooltip changes only for a real item, so moving to -1 keeps the last hint; OnHotTool is told
// of -1 too, so the owner can clear anything it shows.
void TDgrSelectorPanel::SetHotItemIndex(int index) {
  if (index == FHotItemIndex) return;
  FHotItemIndex = index;
  if (index >= 0) setToolTip(FItems[index].Hint);
  if (OnHotTool) OnHotTool(index);
  update();
}

// Lays the items out in three passes: the first finds one button size w x h from the widest and
// tallest auto-size item, the second the panel width from full-width items and from at most
// ButtonsPerRow buttons, the third stores each ItemRect. Buttons flow left to right and wrap after
// ButtonsPerRow; each full-width item takes a whole row. It must run after items, ImageSize and
// minimum sizes are set, since painting and hit-testing read the stored rects.
void TDgrSelectorPanel::Layout() {
  const QFontMetrics metrics = fontMetrics();
  int w = MinButtonWidth;
  int h = MinButtonHeight;
  for (int i = 0; i < FItems.Count(); ++i) {
    const TDgrSelectorItem& item = FItems[i];
    if (item.ItemType != itAutoSizeButton) continue;
    const int captionWidth = metrics.horizontalAdvance(item.Caption);
    // An image only counts when the item has one and ImageSize is set; it sits beside the caption,
    // so the widths add while the height takes the taller of text and image.
    if (item.ImageIndex >= 0 && !ImageSize.isEmpty()) {
      w = std::max(w, captionWidth + ImageSize.width() + 2 * ButtonMargin);
      h = std::max(h, std::max(metrics.height(), ImageSize.height()) + ButtonMargin);
    } else {
      w = std::max(w, captionWidth + 2 * ButtonMargin);
      h = std::max(h, metrics.height() + ButtonMargin);
    }
  }
  int autoCount = 0;
  int panelWidth = 2 * LeftOffset + MinButtonWidth;
  for (int i = 0; i < FItems.Count(); ++i) {
    const TDgrSelectorItem& item = FItems[i];
    if (item.ItemType == itAutoSizeButton) {
      ++autoCount;
      continue;
    }
    const int image = item.ImageIndex >= 0 ? ImageSize.width() : 0;
    panelWidth = std::max(panelWidth, metrics.horizontalAdvance(item.Caption) + image + 2 * ButtonMargin + 2 * LeftOffset);
  }
  // The button rows need min(ButtonsPerRow, count) buttons side by side: with 8 per row and 40
  // swatches of 18 pixels that is 144 plus both offsets, and a list shorter than a row needs only
  // its own count.
  panelWidth = std::max(panelWidth, std::min(ButtonsPerRow, autoCount) * w + 2 * LeftOffset);

  int x = LeftOffset;
  int y = TopOffset;
  int inRow = 0;
  int bottom = TopOffset;
  for (int i = 0; i < FItems.Count(); ++i) {
    TDgrSelectorItem& item = FItems[i];
    if (item.ItemType == itAutoSizeButton) {
      // A ButtonsPerRow of zero or less wraps after every button, as one per row.
      if (inRow == std::max(1, ButtonsPerRow)) {
        y += h;
        x = LeftOffset;
        inRow = 0;
      }
      item.ItemRect = QRect(x, y, w, h);
      x += w;
      ++inRow;
    } else {
      // A full-width item after a partly filled button row first moves below that row with a
      // 2-pixel gap; after it the next button starts a fresh row at the left.
      if (inRow > 0) y += h + 2;
      item.ItemRect = QRect(LeftOffset, y, panelWidth - 2 * LeftOffset, FullWidthHeight);
      y += FullWidthHeight + 2;
      x = LeftOffset;
      inRow = 0;
    }
    // QRect::bottom is inclusive, hence the + 1; the final height adds TopOffset again as the
    // bottom margin.
    bottom = item.ItemRect.bottom() + 1;
  }
  resize(panelWidth, bottom + TopOffset);
  update();
}

// The first item whose rect holds pos wins; gaps and margins give -1.
int TDgrSelectorPanel::ItemAt(const QPoint& pos) const {
  for (int i = 0; i < FItems.Count(); ++i)
    if (FItems[i].ItemRect.contains(pos)) return i;
  return -1;
}

// The hot index is read first and the hide request goes out before the choice is reported, so
// OnSelect runs after the popup was asked to close; a missing or disabled hot item closes it
// without choosing.
void TDgrSelectorPanel::ChooseHotItem() {
  const int chosen = FHotItemIndex;
  RequestHide();
  if (chosen < 0 || !FItems[chosen].Enable) return;
  FItemIndex = chosen;
  if (OnSelect) OnSelect();
}

void TDgrSelectorPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintBackground(painter);
  for (int i = 0; i < FItems.Count(); ++i) DrawItem(painter, i);
}

void TDgrSelectorPanel::DrawItem(QPainter& painter, int index) {
  const TDgrSelectorItem& item = FItems[index];
  const QRect rect = item.ItemRect;
  const QPalette& colours = palette();
  // The pressed face shows only while the pointer is still on the pressed item; otherwise hover
  // wins over chosen. Hot and chosen items also get a highlight frame.
  if (index == FDownItemIndex && index == FHotItemIndex) painter.fillRect(rect, DownColor(colours));
  else if (index == FHotItemIndex) painter.fillRect(rect, HotColor(colours));
  else if (index == FItemIndex) painter.fillRect(rect, ChosenColor(colours));
  if (index == FHotItemIndex || index == FItemIndex) {
    painter.setPen(colours.color(QPalette::Highlight));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  }
  QRect content = rect.adjusted(ButtonMargin, 0, -ButtonMargin, 0);
  // OnDrawItem paints only auto-size buttons, between save and restore so its pen and brush don't
  // leak into the caption; with an image the caption then starts right of ImageSize.
  if (OnDrawItem && item.ItemType == itAutoSizeButton) {
    painter.save();
    OnDrawItem(painter, index, rect);
    painter.restore();
    if (item.Caption.isEmpty()) return;
    if (item.ImageIndex >= 0) content.setLeft(content.left() + ImageSize.width());
  }
  if (item.Caption.isEmpty()) return;
  painter.setPen(item.Enable ? colours.color(QPalette::Text) : colours.color(QPalette::Disabled, QPalette::Text));
  painter.drawText(content, static_cast<int>(item.CaptionAlignment | Qt::AlignVCenter), item.Caption);
}

// Dragging with the left button held moves the pressed mark to the item under the pointer, so a
// release there still chooses it; leaving every item drops the mark.
void TDgrSelectorPanel::mouseMoveEvent(QMouseEvent* event) {
  const int hot = ItemAt(event->position().toPoint());
  SetHotItemIndex(hot);
  if (hot < 0) FDownItemIndex = -1;
  else if (event->buttons() & Qt::LeftButton) FDownItemIndex = hot;
}

void TDgrSelectorPanel::mousePressEvent(QMouseEvent* event) {
  const int hit = ItemAt(event->position().toPoint());
  SetHotItemIndex(hit);
  FDownItemIndex = hit;
  update();
}

void TDgrSelectorPanel::mouseReleaseEvent(QMouseEvent* event) {
  const int hot = ItemAt(event->position().toPoint());
  // A choice needs the release on the very item marked pressed; releasing over a gap or on another
  // item cancels.
  const bool chosen = FDownItemIndex >= 0 && hot >= 0 && FDownItemIndex == hot;
  FDownItemIndex = -1;
  if (chosen) {
    FHotItemIndex = hot;
    ChooseHotItem();
  }
  // The hover mark is cleared directly rather than through SetHotItemIndex, so no OnHotTool call
  // and no tooltip change follow a release.
  FHotItemIndex = -1;
  update();
}

void TDgrSelectorPanel::leaveEvent(QEvent*) {
  FDownItemIndex = -1;
  SetHotItemIndex(-1);
}

// Returns the nearest item in direction (dx, dy) from the hot item, or from the chosen one when
// none is hot, or item 0 when neither exists. Only items strictly ahead count, scored as distance
// ahead plus four times the sideways offset. Example: moving right from (10, 10), an item at (30,
// 10) scores 20 and one at (15, 30) scores 5 + 80 = 85, so the same row wins. With nothing ahead
// the start item comes back unchanged.
int TDgrSelectorPanel::Neighbour(int dx, int dy) const {
  const int from = FHotItemIndex >= 0 ? FHotItemIndex : FItemIndex;
  if (from < 0) return FItems.Count() > 0 ? 0 : -1;
  const QPoint origin = FItems[from].ItemRect.center();
  int best = from;
  double bestDistance = 0;
  for (int i = 0; i < FItems.Count(); ++i) {
    if (i == from) continue;
    const QPoint delta = FItems[i].ItemRect.center() - origin;
    const int along = delta.x() * dx + delta.y() * dy;
    if (along <= 0) continue;
    const int across = dx != 0 ? std::abs(delta.y()) : std::abs(delta.x());
    // Stay in the row (or column) before moving across it.
    const double distance = along + 4.0 * across;
    // The first candidate always replaces the start item; later ones must score lower.
    if (best == from || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

void TDgrSelectorPanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Left: SetHotItemIndex(Neighbour(-1, 0)); break;
  case Qt::Key_Right: SetHotItemIndex(Neighbour(1, 0)); break;
  case Qt::Key_Up: SetHotItemIndex(Neighbour(0, -1)); break;
  case Qt::Key_Down: SetHotItemIndex(Neighbour(0, 1)); break;
  case Qt::Key_Home: SetHotItemIndex(FItems.Count() > 0 ? 0 : -1); break;
  // On an empty list End gives -1, the same as Home.
  case Qt::Key_End: SetHotItemIndex(FItems.Count() - 1); break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Space: ChooseHotItem(); break;
  case Qt::Key_Escape:
  case Qt::Key_F2: RequestHide(); break;
  // Unhandled keys go to QWidget and return before accept, so the parent can still take them.
  default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

// --- Drop-down window -------------------------------------------------------------------------

TSelectorDropDownWindow::TSelectorDropDownWindow(QWidget* owner)
    : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // Closing the popup only hides it; the button owns it through a unique_ptr and shows it again on
  // the next opening.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

// Switching panels hides the previous one but keeps it as a child, so a colour selector can move
// between its cube, spectrum and item panels. The window takes the panel's current size, so the
// panel must be laid out before this call.
void TSelectorDropDownWindow::SetPanel(QWidget* panel) {
  if (FPanel && FPanel != panel) FPanel->hide();
  FPanel = panel;
  panel->setParent(this);
  panel->move(0, 0);
  panel->show();
  resize(panel->size());
}

// OnHide lets the button repaint its face however the popup closed: a choice, Escape or a click
// outside.
void TSelectorDropDownWindow::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  if (OnHide) OnHide();
}

// --- The button -------------------------------------------------------------------------------

TDgrCustomSelector::TDgrCustomSelector(QWidget* parent) : QWidget(parent) {
  // 22 x 23 is the face alone; SetDropDownButton widens it by DropDownBtnWidth for the arrow
  // strip.
  setFixedSize(22, 23);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
}

TDgrCustomSelector::~TDgrCustomSelector() = default;

void TDgrCustomSelector::SetSelectedIndex(int index) {
  if (index < -1 || index >= FTools.Count()) return;
  FSelectedIndex = index;
  update();
}

void TDgrCustomSelector::SetDropDownButton(bool value) {
  FDropDownButton = value;
  setFixedSize(value ? 22 + DropDownBtnWidth : 22, 23);
  update();
}

// Created once, on first use, as a child of the drop-down window, which ShowDropDown makes before
// asking for content; its callbacks route hiding, choosing and hover back to this button.
TDgrSelectorPanel& TDgrCustomSelector::ButtonPanel() {
  if (!FSelectorPanel) {
    FSelectorPanel = new TDgrSelectorPanel(FDropDownWindow.get());
    FSelectorPanel->OnShouldHide = [this] { HideDropDown(); };
    FSelectorPanel->OnSelect = [this] { PanelChose(); };
    FSelectorPanel->OnHotTool = [this](int hot) {
      if (OnHotTool) OnHotTool(this, hot);
    };
  }
  return *FSelectorPanel;
}

// ButtonsPerRow is reset to one so each opening starts from a single column before PreparePanel
// changes it. Clearing the index to -1 first drops one left from an earlier opening, which the
// next call would refuse to replace if the selection is -1.
QWidget* TDgrCustomSelector::PrepareDropDownContent() {
  TDgrSelectorPanel& panel = ButtonPanel();
  panel.SetItems(FTools);
  panel.ButtonsPerRow = 1;
  panel.SetItemIndex(-1);
  panel.SetItemIndex(FSelectedIndex);
  panel.SetHotItemIndex(FSelectedIndex);
  // Layout runs again after PreparePanel because subclasses change columns, minimum sizes and
  // ImageSize there, and SetPanel sizes the window from the final layout.
  panel.Layout();
  PreparePanel(panel);
  panel.Layout();
  return &panel;
}

// The default hook keeps one plain button per row.
void TDgrCustomSelector::PreparePanel(TDgrSelectorPanel&) {}

bool TDgrCustomSelector::DroppedDown() const { return FDropDownWindow && FDropDownWindow->isVisible(); }

void TDgrCustomSelector::ShowDropDown() {
  // Pressing while the list is open closes it, so the button toggles.
  if (DroppedDown()) {
    HideDropDown();
    return;
  }
  if (!FDropDownWindow) {
    FDropDownWindow = std::make_unique<TSelectorDropDownWindow>(this);
    FDropDownWindow->OnHide = [this] { update(); };
  }
  QWidget* content = PrepareDropDownContent();
  FDropDownWindow->SetPanel(content);
  const QPoint bottomLeft = mapToGlobal(QPoint(0, height()));
  const QScreen* screen = QGuiApplication::screenAt(bottomLeft);
  if (!screen) screen = this->screen();
  // With no screen found, a huge work area keeps the popup below the button and left-aligned.
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
  const QPoint at = DropDownPosition(work, bottomLeft, size(), FDropDownWindow->size());
  // ShowAbove and ShowLeft record which way DropDownPosition flipped, by comparing with the
  // unflipped spot (bottomLeft.x, bottomLeft.y - 1).
  FDropDownWindow->ShowAbove = at.y() < bottomLeft.y() - 1;
  FDropDownWindow->ShowLeft = at.x() != bottomLeft.x();
  FDropDownWindow->move(at);
  FDropDownWindow->show();
  // Focus goes to the content so the panel's keys work at once.
  content->setFocus();
  update();
}

void TDgrCustomSelector::HideDropDown() {
  if (FDropDownWindow) FDropDownWindow->hide();
  update();
}

void TDgrCustomSelector::PanelChose() {
  if (!FSelectorPanel) return;
  Choose(FSelectorPanel->ItemIndex());
}

// The new index is set first so PrepareChoice and ApplyTo read it.
void TDgrCustomSelector::Choose(int index) {
  const int previous = FSelectedIndex;
  SetSelectedIndex(index);
  // A cancelled dialog leaves the button as it was.
  if (!RunSelectStep()) SetSelectedIndex(previous);
}

// Applies the current choice again, as a click on the face of a split button does, without opening
// the list; a vetoed step changes nothing.
void TDgrCustomSelector::RepeatChoice() {
  RunSelectStep();
  update();
}

// PrepareChoice runs first and can veto; only then is the diagram changed and OnSelect told.
// OnSelect gets a null item when the index is -1, as after a colour picked from the cube.
bool TDgrCustomSelector::RunSelectStep() {
  if (!PrepareChoice(FSelectedIndex)) return false;
  if (FDiagram) ApplyToDiagram(*FDiagram);
  const int index = FSelectedIndex;
  if (OnSelect) OnSelect(this, index, index >= 0 && index < FTools.Count() ? &FTools[index] : nullptr);
  return true;
}

bool TDgrCustomSelector::PrepareChoice(int) { return true; }

// Groups are skipped; the undo step is committed only when something was selected, so an empty
// selection leaves the history alone.
void TDgrCustomSelector::ApplyToDiagram(TvxDiagram& diagram) {
  const auto selected = DiagramSelection::Selected(diagram);
  for (TDiagramControl* control : selected)
    if (!control->IsGroup()) ApplyTo(*control);
  if (!selected.empty()) CommitDiagramChange(diagram, FUndoLabel);
}

void TDgrCustomSelector::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  const bool down = DroppedDown();
  if (!isEnabled()) painter.setOpacity(0.4);
  // An open, hovered or focused button gets the tinted face and frame; a disabled one paints
  // everything at 40 % opacity.
  if (down || FHot || hasFocus()) {
    painter.fillRect(rect(), down ? DownColor(colours) : HotColor(colours));
    painter.setPen(colours.color(QPalette::Highlight));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  const int arrowWidth = FDropDownButton ? DropDownBtnWidth : 0;
  const QRect face(0, 0, width() - arrowWidth, height());
  painter.save();
  // The 16 x 16 glyph is centred on the face, left of the arrow strip; save and restore keep the
  // glyph's pen and brush away from the arrow.
  DrawGlyph(painter, QRect(face.center().x() - 7, face.center().y() - 8, 16, 16));
  painter.restore();
  if (FDropDownButton) {
    const int x = width() - arrowWidth;
    if (FHot) {
      painter.setPen(colours.color(QPalette::Mid));
      painter.drawLine(x, 2, x, height() - 3);
    }
    // A 6 x 3 downward triangle centred in the arrow strip, one pixel below mid-height; the
    // divider line left of it shows only while hovered.
    const QPointF centre(x + arrowWidth / 2.0, height() / 2.0 + 1);
    QPainterPath arrow;
    arrow.moveTo(centre + QPointF(-3, -1.5));
    arrow.lineTo(centre + QPointF(3, -1.5));
    arrow.lineTo(centre + QPointF(0, 1.5));
    arrow.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(arrow, colours.color(QPalette::ButtonText));
  }
}

void TDgrCustomSelector::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Without an arrow strip the whole button opens the list; with one, only presses in the strip
  // do, and presses on the face repeat the last choice.
  if (!FDropDownButton || event->position().x() >= width() - DropDownBtnWidth) ShowDropDown();
  else RepeatChoice();
}

void TDgrCustomSelector::mouseReleaseEvent(QMouseEvent* event) {
  // OnClick fires for a left release on the face of a split button, inside the widget.
  if (event->button() == Qt::LeftButton && FDropDownButton && event->position().x() < width() - 8 &&
      rect().contains(event->position().toPoint()) && OnClick)
    OnClick(this);
}

void TDgrCustomSelector::keyPressEvent(QKeyEvent* event) {
  // F2, or Alt with Down, opens the list from the keyboard.
  if (event->key() == Qt::Key_F2 || ((event->modifiers() & Qt::AltModifier) && event->key() == Qt::Key_Down)) {
    ShowDropDown();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TDgrCustomSelector::event(QEvent* event) {
  // F2 on a focused selector opens it rather than starting text editing in the diagram.
  if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
    // Accepting ShortcutOverride makes Qt deliver F2 to keyPressEvent instead of to any shortcut
    // bound to it.
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void TDgrCustomSelector::enterEvent(QEnterEvent* event) {
  // FHot drives the hover face and the divider before the arrow strip.
  FHot = true;
  update();
  QWidget::enterEvent(event);
}

void TDgrCustomSelector::leaveEvent(QEvent* event) {
  FHot = false;
  update();
  QWidget::leaveEvent(event);
}

// --- Colours ----------------------------------------------------------------------------------

const std::array<TColor, 40>& SelectorSwatchColors() {
  // A function-local static, built on the first call from 40 packed values through MakeColor; the
  // constructor of the colour selector turns them into swatch items in this order.
  static const std::array<TColor, 40> colours = [] {
    const int32_t values[40] = {
        0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x353333, 0x333333,  //
        0x000080, 0x0066FF, 0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080,  //
        0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633, 0x800080, 0x999999,  //
        0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0,  //
        0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF};
    std::array<TColor, 40> result{};
    for (size_t i = 0; i < result.size(); ++i) result[i] = MakeColor(values[i]);
    return result;
  }();
  return colours;
}

namespace {

QColor ToQt(TColor color) { return ColorToQColor(color); }

// The cube's cells: rings of hexagons around white, hues around the ring, darker outwards.
std::vector<std::pair<QPointF, TColor>> CubeCellCentres(double radius) {
  std::vector<std::pair<QPointF, TColor>> cells;
  const double step = radius * std::sqrt(3.0);
  // Centring at 6.5 steps shifts every cell into positive coordinates with half a step of margin.
  const QPointF centre(step * 6.5, step * 6.5);
  for (int q = -6; q <= 6; ++q)
    for (int r = -6; r <= 6; ++r) {
      const int s = -q - r;
      const int ring = std::max({std::abs(q), std::abs(r), std::abs(s)});
      if (ring > 6) continue;
      // Each r row shifts right by half a step and down by 1.5 radius, the spacing of pointy-top
      // hexagons that touch.
      const QPointF at = centre + QPointF(step * (q + r / 2.0), radius * 1.5 * r);
      const double angle = std::atan2(at.y() - centre.y(), at.x() - centre.x());
      // atan2 gives -pi..pi with y growing downwards; adding 1 and taking fmod maps it to 0..1, so
      // straight up (-pi/2) gives hue 0.75.
      const double hue = std::fmod(angle / (2 * M_PI) + 1.0, 1.0);
      // Ring 0 is white; outer rings saturate, the outermost darkens.
      const double saturation = std::min(1.0, ring / 5.0);
      const double value = ring == 6 ? 0.65 : 1.0;
      const QColor colour = QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(saturation), static_cast<float>(value));
      cells.emplace_back(at, QColorToColor(colour));
    }
  return cells;
}

}  // namespace

// Corners at 30 + k x 60 degrees give pointy-top hexagons matching the step of radius x sqrt(3)
// used for the centres.
TDgrColorCubePanel::TDgrColorCubePanel(QWidget* parent) : TDgrCustomSelectorPanel(parent) {
  const double radius = 8;
  for (const auto& [centre, colour] : CubeCellCentres(radius)) {
    QPolygonF hexagon;
    for (int k = 0; k < 6; ++k) {
      const double angle = M_PI / 6 + k * M_PI / 3;
      hexagon << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    FCells.push_back({hexagon, colour});
  }
  // Grey steps under the honeycomb.
  const double step = radius * std::sqrt(3.0);
  // The grey row starts 4 pixels below 13 steps. Grey k is 255 - k x 255 / 12 in integer steps: k
  // 0 is 255, k 6 is 128, k 12 is 0; each square is one pixel narrower than the step, leaving
  // gaps.
  const double top = step * 13 + 4;
  for (int k = 0; k < 13; ++k) {
    const int level = 255 - k * 255 / 12;
    const QRectF cell(4 + k * step, top, step - 1, step - 1);
    FCells.push_back({QPolygonF(cell), RGBColor(level, level, level)});
  }
  // Wide enough for 13 steps plus margins, tall enough for the grey row plus 4 pixels.
  resize(static_cast<int>(step * 13 + 8), static_cast<int>(top + step + 4));
}

// The first shape holding the point wins; background and gaps give clNone.
TColor TDgrColorCubePanel::ColorAt(const QPoint& pos) const {
  for (const TCell& cell : FCells)
    if (cell.Shape.containsPoint(pos, Qt::OddEvenFill)) return cell.Color;
  return clNone;
}

void TDgrColorCubePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintBackground(painter);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::Mid), 0.5));
  for (const TCell& cell : FCells) {
    painter.setBrush(ToQt(cell.Color));
    painter.drawPolygon(cell.Shape);
  }
}

void TDgrColorCubePanel::mouseMoveEvent(QMouseEvent* event) {
  const TColor colour = ColorAt(event->position().toPoint());
  // Without ShowRGBHint, or off every cell, the tooltip is cleared.
  if (!ShowRGBHint || colour == clNone) return setToolTip({});
  setToolTip(QStringLiteral("Red: %1,  Green: %2,  Blue: %3")
                 .arg(GetRValue(colour))
                 .arg(GetGValue(colour))
                 .arg(GetBValue(colour)));
}

void TDgrColorCubePanel::mouseReleaseEvent(QMouseEvent* event) {
  const TColor colour = ColorAt(event->position().toPoint());
  // Only a release on a cell picks; the popup is asked to hide before OnPick reports the colour.
  if (colour == clNone) return;
  RequestHide();
  if (OnPick) OnPick(colour);
}

TDgrColorSpectrumPanel::TDgrColorSpectrumPanel(QWidget* parent) : TDgrCustomSelectorPanel(parent) {
  // Built once here: hue runs across x from 0 towards 1, lightness from 1 on the top row to 0 on
  // the bottom row, at full saturation, so the top is white, the bottom black and mid-rows pure
  // hues.
  FSpectrum = QImage(180, 120, QImage::Format_RGB32);
  for (int y = 0; y < FSpectrum.height(); ++y)
    for (int x = 0; x < FSpectrum.width(); ++x) {
      const double hue = x / static_cast<double>(FSpectrum.width());
      const double lightness = 1.0 - y / static_cast<double>(FSpectrum.height() - 1);
      FSpectrum.setPixelColor(x, y, QColor::fromHslF(static_cast<float>(hue), 1.0f, static_cast<float>(lightness)));
    }
  setCursor(Qt::CrossCursor);
  resize(FSpectrum.width() + 8, FSpectrum.height() + 8);
}

TColor TDgrColorSpectrumPanel::ColorAt(const QPoint& pos) const {
  // The 4-pixel offset matches where paintEvent draws the image, so the point maps onto the same
  // pixel.
  const QPoint inImage = pos - QPoint(4, 4);
  if (!FSpectrum.rect().contains(inImage)) return clNone;
  return QColorToColor(FSpectrum.pixelColor(inImage));
}

void TDgrColorSpectrumPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintBackground(painter);
  painter.drawImage(4, 4, FSpectrum);
}

void TDgrColorSpectrumPanel::mouseReleaseEvent(QMouseEvent* event) {
  const TColor colour = ColorAt(event->position().toPoint());
  if (colour == clNone) return;
  RequestHide();
  if (OnPick) OnPick(colour);
}

// Item 0 is the full-width "Automatic" entry carrying black, items 1 to 40 are the swatches, and
// SetShowMoreColors appends "More Colors..." last. Swatches have no caption, so only OnDrawItem
// shows them; their hint is the colour's #RRGGBB name in capitals.
TDgrCustomColorSelector::TDgrCustomColorSelector(QWidget* parent) : TDgrCustomSelector(parent) {
  TDgrSelectorItem& automatic = Tools().Add();
  automatic.Caption = QStringLiteral("Automatic");
  automatic.ItemType = itFullWidthButton;
  automatic.BackGroundColor = clBlack;
  for (TColor colour : SelectorSwatchColors()) {
    TDgrSelectorItem& swatch = Tools().Add();
    swatch.BackGroundColor = colour;
    const QColor qt = ToQt(colour);
    swatch.Hint = qt.name(QColor::HexRgb).toUpper();
  }
  SetShowMoreColors(true);
  SetDropDownButton(true);
}

void TDgrCustomColorSelector::SetSelectedColor(TColor color) {
  // clNone is ignored, so the button keeps its colour. In the discrete style the first item,
  // "Automatic" included, whose colour matches becomes selected; with no match the index stays as
  // it was.
  if (color == clNone) return;
  FSelectedColor = color;
  if (FSelectionStyle == csDiscrete) {
    for (int i = 0; i < Tools().Count(); ++i)
      if (Tools()[i].BackGroundColor == color) {
        SetSelectedIndex(i);
        break;
      }
  }
  update();
}

void TDgrCustomColorSelector::SetShowSelectedColor(bool show) {
  FShowSelectedColor = show;
  update();
}

void TDgrCustomColorSelector::SetShowMoreColors(bool show) {
  // Adding and removing key on MoreColorsValue, so repeated calls don't duplicate or remove twice;
  // a selection left past the end is cleared.
  const int existing = Tools().IndexOfValue(MoreColorsValue);
  FShowMoreColors = show;
  if (show && existing < 0) {
    TDgrSelectorItem& more = Tools().Add();
    more.Caption = QStringLiteral("More Colors...");
    more.Hint = QStringLiteral("More Colors");
    more.Value = MoreColorsValue;
    more.ItemType = itFullWidthButton;
  } else if (!show && existing >= 0) {
    Tools().Delete(existing);
    if (SelectedIndex() >= Tools().Count()) SetSelectedIndex(-1);
  }
}

void TDgrCustomColorSelector::SetSelectionStyle(TColorSelectionStyle style) { FSelectionStyle = style; }

bool TDgrCustomColorSelector::PrepareChoice(int index) {
  // With nothing chosen the step succeeds only if a colour is already held, so RepeatChoice before
  // any choice does nothing.
  if (index < 0 || index >= Tools().Count()) return FSelectedColor != clNone;
  const TDgrSelectorItem& item = Tools()[index];
  if (item.Value == MoreColorsValue) {
    // The dialog, or OnMoreColorsOption when set, starts from the current colour or black; a
    // cancel returns false and Choose restores the previous index.
    TColor colour = FSelectedColor == clNone ? clBlack : FSelectedColor;
    bool apply = true;
    if (OnMoreColorsOption) {
      OnMoreColorsOption(this, colour, apply);
    } else {
      const std::optional<TColor> chosen = DiagramPrompts().ChooseColor(colour);
      apply = chosen.has_value();
      if (chosen) colour = *chosen;
    }
    if (!apply) return false;
    FSelectedColor = colour;
    // Clearing the index first lets SetSelectedColor reselect a matching swatch in the discrete
    // style; otherwise nothing stays chosen.
    SetSelectedIndex(-1);
    SetSelectedColor(colour);
    return true;
  }
  // Items without a colour, such as "More Colors...", keep the current colour.
  if (item.BackGroundColor != clNone) SetSelectedColor(item.BackGroundColor);
  return FSelectedColor != clNone;
}

// The cube and spectrum panels call this instead of Choose, skipping PrepareChoice because the
// colour is already final; OnSelect gets index -1 and no item.
void TDgrCustomColorSelector::PickColor(TColor color) {
  if (color == clNone) return;
  FSelectedColor = color;
  SetSelectedIndex(-1);
  update();
  if (Diagram()) ApplyToDiagram(*Diagram());
  if (OnSelect) OnSelect(this, -1, nullptr);
}

// Eight columns of 18 x 18 swatches; the swatch matching the current colour is marked chosen. The
// lambda holds the panel by reference and is stored in that panel, so it never outlives it.
void TDgrCustomColorSelector::PreparePanel(TDgrSelectorPanel& panel) {
  panel.ButtonsPerRow = 8;
  panel.MinButtonWidth = 18;
  panel.MinButtonHeight = 18;
  if (FSelectedColor != clNone)
    for (int i = 0; i < Tools().Count(); ++i)
      if (Tools()[i].ItemType == itAutoSizeButton && Tools()[i].BackGroundColor == FSelectedColor) {
        panel.SetItemIndex(i);
        break;
      }
  panel.OnDrawItem = [&panel](QPainter& painter, int index, const QRect& rect) {
    const TDgrSelectorItem& item = panel.Items()[index];
    if (item.BackGroundColor == clNone) return;
    const QRect swatch = Shrunk(rect, 3);
    painter.fillRect(swatch, ToQt(item.BackGroundColor));
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
  };
}

// The cube and spectrum panels are made once and kept in the drop-down window; ShowRGBHint is
// copied at each opening, so a change takes effect the next time. The discrete style uses the item
// grid.
QWidget* TDgrCustomColorSelector::PrepareDropDownContent() {
  const auto pick = [this](TColor colour) { PickColor(colour); };
  const auto hide = [this] { HideDropDown(); };
  if (FSelectionStyle == csColorCube) {
    if (!FCubePanel) {
      FCubePanel = new TDgrColorCubePanel(DropDownWindow());
      FCubePanel->OnPick = pick;
      FCubePanel->OnShouldHide = hide;
    }
    FCubePanel->ShowRGBHint = ShowRGBHint;
    return FCubePanel;
  }
  if (FSelectionStyle == csSpectrum) {
    if (!FSpectrumPanel) {
      FSpectrumPanel = new TDgrColorSpectrumPanel(DropDownWindow());
      FSpectrumPanel->OnPick = pick;
      FSpectrumPanel->OnShouldHide = hide;
    }
    return FSpectrumPanel;
  }
  return TDgrCustomSelector::PrepareDropDownContent();
}

void TDgrCustomColorSelector::DrawGlyph(QPainter& painter, const QRect& rect) {
  painter.setRenderHint(QPainter::Antialiasing);
  // With the colour strip shown, the symbol takes the upper part and the bottom 4 pixels show the
  // colour, or an empty frame when none is held.
  DrawSymbol(painter, FShowSelectedColor ? rect.adjusted(0, 0, 0, -4) : rect);
  if (!FShowSelectedColor) return;
  const QRect strip(rect.left(), rect.bottom() - 3, rect.width(), 4);
  if (FSelectedColor == clNone) {
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(strip.adjusted(0, 0, -1, -1));
  } else {
    painter.fillRect(strip, ToQt(FSelectedColor));
  }
}

TDgrColorSelector::TDgrColorSelector(QWidget* parent) : TDgrCustomColorSelector(parent) {
  SetUndoLabel(QStringLiteral("color"));
}

// Only blocks take a fill colour; the normal and the selected colour both change.
void TDgrColorSelector::ApplyTo(TDiagramControl& control) {
  auto* block = qobject_cast<TCustomDiagramBlock*>(&control);
  if (!block || SelectedColor() == clNone) return;
  block->SetColor(SelectedColor());
  block->SetSelColor(SelectedColor());
}

void TDgrColorSelector::DrawSymbol(QPainter& painter, const QRect& rect) {
  // A paint bucket: a tilted box with a drop.
  const QColor ink = palette().color(QPalette::ButtonText);
  painter.setPen(QPen(ink, 1.2));
  painter.setBrush(Qt::NoBrush);
  QPolygonF bucket;
  bucket << QPointF(rect.left() + 3, rect.top() + 6) << QPointF(rect.left() + 8, rect.top() + 1)
         << QPointF(rect.left() + 13, rect.top() + 6) << QPointF(rect.left() + 8, rect.top() + 11);
  painter.drawPolygon(bucket);
  painter.setBrush(ink);
  painter.drawEllipse(QPointF(rect.left() + 14, rect.top() + 9), 1.5, 1.5);
}

TDgrTextColorSelector::TDgrTextColorSelector(QWidget* parent) : TDgrCustomColorSelector(parent) {
  SetUndoLabel(QStringLiteral("text color"));
}

void TDgrTextColorSelector::ApplyTo(TDiagramControl& control) {
  // The font is copied and only its colour changed before SetFont, so face, size and style stay;
  // this runs for every non-group selected control.
  if (SelectedColor() == clNone) return;
  TFont font;
  font.Assign(control.Font());
  font.SetColor(SelectedColor());
  control.SetFont(&font);
}

void TDgrTextColorSelector::DrawSymbol(QPainter& painter, const QRect& rect) {
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(rect.height() - 1);
  painter.setFont(font);
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(rect, Qt::AlignCenter, QStringLiteral("A"));
}

TDgrPenColorSelector::TDgrPenColorSelector(QWidget* parent) : TDgrCustomColorSelector(parent) {
  SetUndoLabel(QStringLiteral("pen color"));
}

void TDgrPenColorSelector::ApplyTo(TDiagramControl& control) {
  if (SelectedColor() == clNone) return;
  ForEachPen(control, [this](TPen& pen) { pen.SetColor(SelectedColor()); });
}

void TDgrPenColorSelector::DrawSymbol(QPainter& painter, const QRect& rect) {
  // A pencil.
  const QColor ink = palette().color(QPalette::ButtonText);
  painter.setPen(QPen(ink, 1.2));
  painter.setBrush(Qt::NoBrush);
  QPolygonF pencil;
  pencil << QPointF(rect.left() + 3, rect.bottom() - 5) << QPointF(rect.left() + 11, rect.top() + 1)
         << QPointF(rect.left() + 14, rect.top() + 4) << QPointF(rect.left() + 6, rect.bottom() - 2)
         << QPointF(rect.left() + 2, rect.bottom() - 1);
  painter.drawPolygon(pencil);
}

// --- Pen style and width ----------------------------------------------------------------------

namespace {

// Same order as the constructor's items; PenStyle maps the selected index through this table.
const std::array<TPenStyle, 5> PenStyles = {psSolid, psDot, psDash, psDashDot, psDashDotDot};

// psClear gives no pen; any other unlisted style falls back to a solid line.
Qt::PenStyle QtPenStyle(TPenStyle style) {
  switch (style) {
  case psDash: return Qt::DashLine;
  case psDot: return Qt::DotLine;
  case psDashDot: return Qt::DashDotLine;
  case psDashDotDot: return Qt::DashDotDotLine;
  case psClear: return Qt::NoPen;
  default: return Qt::SolidLine;
  }
}

// A flat cap keeps the line within the rect's ends; the half-pixel offset centres a thin line on a
// pixel row.
void DrawPenSample(QPainter& painter, const QRect& rect, const QColor& ink, Qt::PenStyle style, double width) {
  QPen pen(ink, width, style, Qt::FlatCap);
  painter.setPen(pen);
  const double y = rect.center().y() + 0.5;
  painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right() + 1, y));
}

}  // namespace

TDgrPenStyleSelector::TDgrPenStyleSelector(QWidget* parent) : TDgrCustomSelector(parent) {
  SetUndoLabel(QStringLiteral("pen style"));
  const QStringList hints{QStringLiteral("Solid"), QStringLiteral("Dot"), QStringLiteral("Dash"),
                          QStringLiteral("Dash Dot"), QStringLiteral("Dash Dot Dot")};
  // Here ImageIndex is only tested for being non-negative, which makes Layout reserve ImageSize
  // beside the empty caption for the sample line.
  const int images[] = {0, 3, 5, 6, 7};
  for (int i = 0; i < hints.size(); ++i) {
    TDgrSelectorItem& item = Tools().Add();
    item.Hint = hints[i];
    item.ImageIndex = images[i];
  }
}

TPenStyle TDgrPenStyleSelector::PenStyle() const {
  const int index = SelectedIndex();
  // No selection gives a solid pen.
  return index >= 0 && index < static_cast<int>(PenStyles.size()) ? PenStyles[static_cast<size_t>(index)] : psSolid;
}

void TDgrPenStyleSelector::ApplyTo(TDiagramControl& control) {
  ForEachPen(control, [this](TPen& pen) { pen.SetStyle(PenStyle()); });
}

void TDgrPenStyleSelector::PreparePanel(TDgrSelectorPanel& panel) {
  // With no captions, the 99 x 9 ImageSize alone sets the button width, room for the sample line.
  panel.ImageSize = QSize(99, 9);
  panel.OnDrawItem = [&panel](QPainter& painter, int index, const QRect& rect) {
    const QRect line = Shrunk(rect, TDgrSelectorPanel::ButtonMargin + 1);
    DrawPenSample(painter, line, panel.palette().color(QPalette::Text), QtPenStyle(PenStyles[static_cast<size_t>(index)]), 2);
  };
}

void TDgrPenStyleSelector::DrawGlyph(QPainter& painter, const QRect& rect) {
  const QColor ink = palette().color(QPalette::ButtonText);
  const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
  for (int i = 0; i < 3; ++i)
    DrawPenSample(painter, QRect(rect.left() + 1, rect.top() + 3 + i * 5, rect.width() - 2, 1), ink, styles[i], 1.5);
}

TDgrPenWidthSelector::TDgrPenWidthSelector(QWidget* parent) : TDgrCustomSelector(parent) {
  SetUndoLabel(QStringLiteral("pen width"));
  // Value holds the width as text; PenWidth parses it back and falls back to 1 when nothing is
  // chosen or parsing fails.
  for (int width = 1; width <= 9; ++width) {
    TDgrSelectorItem& item = Tools().Add();
    item.Caption = QStringLiteral("%1 pt").arg(width);
    item.Value = QString::number(width);
    item.CaptionAlignment = Qt::AlignLeft;
  }
}

int TDgrPenWidthSelector::PenWidth() const {
  const int index = SelectedIndex();
  if (index < 0) return 1;
  bool ok = false;
  const int width = Tools()[index].Value.toInt(&ok);
  return ok ? width : 1;
}

void TDgrPenWidthSelector::ApplyTo(TDiagramControl& control) {
  ForEachPen(control, [this](TPen& pen) { pen.SetWidth(PenWidth()); });
}

void TDgrPenWidthSelector::PreparePanel(TDgrSelectorPanel& panel) {
  // The caption on the left, a line of that width after it.
  panel.MinButtonWidth = 110;
  panel.OnDrawItem = [&panel](QPainter& painter, int index, const QRect& rect) {
    // The sample starts 44 pixels in, after the caption, and ends 6 short of the right edge; index
    // + 1 equals the caption's width because the items start at 1.
    const QRect line(rect.left() + 44, rect.top(), rect.width() - 50, rect.height());
    DrawPenSample(painter, line, panel.palette().color(QPalette::Text), Qt::SolidLine, index + 1);
  };
}

void TDgrPenWidthSelector::DrawGlyph(QPainter& painter, const QRect& rect) {
  const QColor ink = palette().color(QPalette::ButtonText);
  for (int i = 0; i < 3; ++i)
    DrawPenSample(painter, QRect(rect.left() + 1, rect.top() + 3 + i * 5, rect.width() - 2, 1), ink, Qt::SolidLine, i + 1);
}

// --- Brush style and transparency -------------------------------------------------------------

TDgrBrushStyleSelector::TDgrBrushStyleSelector(QWidget* parent) : TDgrCustomSelector(parent) {
  SetUndoLabel(QStringLiteral("brush style"));
  const QStringList hints{QStringLiteral("Solid"),      QStringLiteral("Clear"),    QStringLiteral("Horizontal"),
                          QStringLiteral("Vertical"),   QStringLiteral("Diagonal"), QStringLiteral("Cross"),
                          QStringLiteral("Diagonal Cross")};
  // Value holds the brush style number as text; BrushStyle casts it back after a range check,
  // falling back to solid.
  const int values[] = {0, 1, 2, 3, 4, 6, 7};
  for (int i = 0; i < hints.size(); ++i) {
    TDgrSelectorItem& item = Tools().Add();
    item.Hint = hints[i];
    item.Value = QString::number(values[i]);
  }
}

TBrushStyle TDgrBrushStyleSelector::BrushStyle() const {
  const int index = SelectedIndex();
  if (index < 0) return bsSolid;
  bool ok = false;
  const int value = Tools()[index].Value.toInt(&ok);
  return ok && value >= bsSolid && value <= bsDiagCross ? static_cast<TBrushStyle>(value) : bsSolid;
}

void TDgrBrushStyleSelector::ApplyTo(TDiagramControl& control) {
  auto* block = qobject_cast<TCustomDiagramBlock*>(&control);
  if (!block) return;
  // The normal and selected brushes change together; with BrushAutoColor they also take the
  // block's pen colour.
  for (TBrush* brush : {block->Brush(), block->SelBrush()}) {
    if (BrushAutoColor) brush->SetColor(block->Pen()->Color());
    brush->SetStyle(BrushStyle());
  }
}

void TDgrBrushStyleSelector::PreparePanel(TDgrSelectorPanel& panel) {
  panel.MinButtonWidth = 100;
  panel.MinButtonHeight = 20;
  // The sample is a black fill in the item's pattern, inset 4 pixels; items whose Value doesn't
  // parse draw nothing.
  panel.OnDrawItem = [this](QPainter& painter, int index, const QRect& rect) {
    bool ok = false;
    const int value = Tools()[index].Value.toInt(&ok);
    if (!ok) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::black, QtBrushStyle(static_cast<TBrushStyle>(value))));
    painter.drawRect(Shrunk(rect, 4));
  };
}

void TDgrBrushStyleSelector::DrawGlyph(QPainter& painter, const QRect& rect) {
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.setBrush(QBrush(palette().color(QPalette::ButtonText), Qt::DiagCrossPattern));
  painter.drawRect(rect.adjusted(1, 2, -2, -2));
}

TDgrTransparencySelector::TDgrTransparencySelector(QWidget* parent) : TDgrCustomSelector(parent) {
  SetUndoLabel(QStringLiteral("transparency"));
  for (int k = 0; k < 10; ++k) {
    TDgrSelectorItem& item = Tools().Add();
    item.Value = QString::number((k + 1) * 10);
    // The hint names what choosing the item applies.
    item.Hint = QStringLiteral("%1%").arg(k * 10);
  }
}

int TDgrTransparencySelector::Transparency() const {
  const int index = SelectedIndex();
  // Taken from the index in steps of 10, from 0 for item 0 to 90 for item 9, as the hints show; no
  // selection gives 0.
  return index >= 0 && index < 10 ? index * 10 : 0;
}

void TDgrTransparencySelector::ApplyTo(TDiagramControl& control) {
  // Only blocks and lines receive the transparency.
  if (qobject_cast<TCustomDiagramBlock*>(&control) || qobject_cast<TCustomDiagramLine*>(&control))
    control.SetTransparency(Transparency());
}

void TDgrTransparencySelector::PreparePanel(TDgrSelectorPanel& panel) {
  panel.MinButtonWidth = 100;
  panel.MinButtonHeight = 20;
  panel.OnDrawItem = [](QPainter& painter, int index, const QRect& rect) {
    // The grey deepens with the index: item 0 is black and item 9 is 9 x 25.5 = 229.5, rounded to
    // 230.
    const int level = static_cast<int>(std::nearbyint(index * 25.5));
    painter.setPen(Qt::black);
    painter.setBrush(QColor(level, level, level));
    painter.drawRect(Shrunk(rect, 4).adjusted(0, 0, -1, -1));
  };
}

void TDgrTransparencySelector::DrawGlyph(QPainter& painter, const QRect& rect) {
  painter.setPen(palette().color(QPalette::ButtonText));
  // Fades from the button text colour on the left to clear on the right.
  QLinearGradient fade(rect.topLeft(), rect.topRight());
  fade.setColorAt(0, palette().color(QPalette::ButtonText));
  fade.setColorAt(1, Qt::transparent);
  painter.setBrush(fade);
  painter.drawRect(rect.adjusted(1, 3, -2, -3));
}

// --- Shadow -----------------------------------------------------------------------------------

TDgrShadowSelector::TDgrShadowSelector(QWidget* parent)
    : TDgrCustomSelector(parent), FShadow(std::make_unique<TBlockShadow>()) {
  SetUndoLabel(QStringLiteral("shadow"));
  // Item 0 is "No Shadow", items 1 to 4 the four offset directions, and SetShowSettingsOption
  // appends the settings entry as item 5; PrepareChoice switches on these positions.
  TDgrSelectorItem& none = Tools().Add();
  none.Caption = QStringLiteral("No Shadow");
  none.ItemType = itFullWidthButton;
  const QStringList hints{QStringLiteral("Shadow Style 1"), QStringLiteral("Shadow Style 2"),
                          QStringLiteral("Shadow Style 5"), QStringLiteral("Shadow Style 6")};
  for (int i = 0; i < hints.size(); ++i) {
    TDgrSelectorItem& item = Tools().Add();
    item.Hint = hints[i];
    item.ImageIndex = i;
  }
  SetShowSettingsOption(true);
}

TDgrShadowSelector::~TDgrShadowSelector() = default;

void TDgrShadowSelector::SetShowSettingsOption(bool show) {
  if (show == FShowSettingsOption) return;
  FShowSettingsOption = show;
  if (show) {
    TDgrSelectorItem& settings = Tools().Add();
    settings.Caption = QStringLiteral("Shadow Settings");
    settings.ItemType = itFullWidthButton;
  } else {
    // Relies on the settings entry being the last item, as the constructor and the branch above
    // leave it.
    Tools().Delete(Tools().Count() - 1);
    if (SelectedIndex() >= Tools().Count()) SetSelectedIndex(-1);
  }
}

// Directions keep the offset sizes and change only their signs: 1 up-left, 2 up-right, 3
// down-left, 4 down-right. Example: offsets 4 and -3, choosing 3, become -4 and 3.
bool TDgrShadowSelector::PrepareChoice(int index) {
  const int h = std::abs(FShadow->HOffset());
  const int v = std::abs(FShadow->VOffset());
  switch (index) {
  // Only visibility changes, so the offsets survive for the next direction chosen.
  case 0: FShadow->SetVisible(false); return true;
  case 1: FShadow->SetHOffset(-h); FShadow->SetVOffset(-v); break;
  case 2: FShadow->SetHOffset(h); FShadow->SetVOffset(-v); break;
  case 3: FShadow->SetHOffset(-h); FShadow->SetVOffset(v); break;
  case 4: FShadow->SetHOffset(h); FShadow->SetVOffset(v); break;
  case 5: {
    // The dialog edits a copy, so a cancel leaves FShadow untouched and Choose restores the
    // previous index.
    TBlockShadow edited;
    edited.Assign(FShadow.get());
    if (!DiagramPrompts().EditShadow(edited)) return false;
    FShadow->Assign(&edited);
    const int hOffset = FShadow->HOffset();
    const int vOffset = FShadow->VOffset();
    // The selection follows the edited shadow: hidden picks 0, else the signs pick 1 to 4, with a
    // zero offset counted as negative.
    SetSelectedIndex(!FShadow->Visible() ? 0 : vOffset <= 0 ? (hOffset <= 0 ? 1 : 2) : (hOffset <= 0 ? 3 : 4));
    return true;
  }
  default: return true;
  }
  // Only the four direction cases reach this line.
  FShadow->SetVisible(true);
  return true;
}

void TDgrShadowSelector::ApplyTo(TDiagramControl& control) {
  if (auto* block = qobject_cast<TCustomDiagramBlock*>(&control)) block->SetShadow(FShadow.get());
}

void TDgrShadowSelector::PreparePanel(TDgrSelectorPanel& panel) {
  panel.ButtonsPerRow = 4;
  panel.ImageSize = QSize(20, 20);
  panel.MinButtonWidth = 26;
  panel.MinButtonHeight = 26;
  panel.OnDrawItem = [&panel](QPainter& painter, int index, const QRect& rect) {
    const int signs[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // OnDrawItem runs only for auto-size buttons, items 1 to 4 here, so index - 1 picks their sign
    // pair; the grey copy sits 3 pixels that way behind the framed box.
    const int* sign = signs[std::clamp(index - 1, 0, 3)];
    const QRect box(rect.center().x() - 6, rect.center().y() - 6, 11, 11);
    painter.fillRect(box.translated(3 * sign[0], 3 * sign[1]), QColor(128, 128, 128));
    painter.setPen(panel.palette().color(QPalette::Text));
    painter.setBrush(panel.palette().color(QPalette::Base));
    painter.drawRect(box);
  };
}

void TDgrShadowSelector::DrawGlyph(QPainter& painter, const QRect& rect) {
  const QRect box = rect.adjusted(1, 1, -5, -5);
  painter.fillRect(box.translated(3, 3), QColor(128, 128, 128));
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.setBrush(palette().color(QPalette::Button));
  painter.drawRect(box);
}

// --- Gradient ---------------------------------------------------------------------------------

namespace {

void DrawGradientSample(QPainter& painter, const TDiagramGradient& gradient, TGradientDirection direction,
                        const QRect& rect) {
  // The sample is a copy with its own direction, so drawing never changes the selector's gradient;
  // the canvas sits in an inner scope so it is gone before restore, and right and bottom get + 1
  // to turn QRect's inclusive edges into the square's far edges.
  TDiagramGradient sample;
  sample.Assign(&gradient);
  sample.SetDirection(direction);
  painter.save();
  {
    TCanvas canvas(&painter);
    sample.DrawGradient(&canvas, TSquare{static_cast<double>(rect.left()), static_cast<double>(rect.top()),
                                         static_cast<double>(rect.right() + 1), static_cast<double>(rect.bottom() + 1)},
                        0);
  }
  painter.restore();
}

}  // namespace

TDgrGradientDirectionSelector::TDgrGradientDirectionSelector(QWidget* parent)
    : TDgrCustomSelector(parent), FGradient(std::make_unique<TDiagramGradient>()) {
  // Starts as a visible white-to-grey gradient from top to bottom. Values are "no", each direction
  // number up to grVertOutIn, then "start" and "end".
  SetUndoLabel(QStringLiteral("gradient"));
  FGradient->SetStartColor(clWhite);
  FGradient->SetEndColor(MakeColor(0x808080));
  FGradient->SetVisible(true);
  FGradient->SetDirection(grTopBottom);
  TDgrSelectorItem& none = Tools().Add();
  none.Caption = QStringLiteral("No Gradient");
  none.Value = QStringLiteral("no");
  none.ItemType = itFullWidthButton;
  for (int direction = 0; direction <= grVertOutIn; ++direction) {
    TDgrSelectorItem& item = Tools().Add();
    item.Value = QString::number(direction);
  }
  for (const auto& [caption, value] : {std::pair{QStringLiteral("Choose Start Color"), QStringLiteral("start")},
                                       std::pair{QStringLiteral("Choose End Color"), QStringLiteral("end")}}) {
    TDgrSelectorItem& item = Tools().Add();
    item.Caption = caption;
    item.Value = value;
    item.ItemType = itFullWidthButton;
  }
}

TDgrGradientDirectionSelector::~TDgrGradientDirectionSelector() = default;

void TDgrGradientDirectionSelector::SetStartColor(TColor color) {
  FGradient->SetStartColor(color);
  update();
}

void TDgrGradientDirectionSelector::SetEndColor(TColor color) {
  FGradient->SetEndColor(color);
  update();
}

void TDgrGradientDirectionSelector::FollowGradient() {
  // Selects "No Gradient" when hidden, otherwise the item of the current direction; IndexOfValue
  // may give -1, which SetSelectedIndex accepts.
  SetSelectedIndex(FGradient->Visible() ? Tools().IndexOfValue(QString::number(FGradient->Direction())) : 0);
}

// Always returns true, so Choose never rolls back; a cancelled colour dialog just keeps the
// colours.
bool TDgrGradientDirectionSelector::PrepareChoice(int index) {
  if (index < 0 || index >= Tools().Count()) return true;
  const QString value = Tools()[index].Value;
  if (value == QStringLiteral("no")) {
    FGradient->SetVisible(false);
  } else if (value == QStringLiteral("start") || value == QStringLiteral("end")) {
    const bool start = value == QStringLiteral("start");
    if (const std::optional<TColor> colour = DiagramPrompts().ChooseColor(start ? StartColor() : EndColor()))
      start ? SetStartColor(*colour) : SetEndColor(*colour);
    // The start and end items are actions, not states, so the selection moves back to the item
    // matching the gradient.
    FollowGradient();
  } else {
    bool ok = false;
    const int direction = value.toInt(&ok);
    // Unparsable or out-of-range values leave the gradient as it was.
    if (ok && direction >= grTopBottom && direction <= grVertOutIn) {
      FGradient->SetVisible(true);
      FGradient->SetDirection(static_cast<TGradientDirection>(direction));
    }
  }
  update();
  return true;
}

void TDgrGradientDirectionSelector::ApplyTo(TDiagramControl& control) {
  if (auto* block = qobject_cast<TCustomDiagramBlock*>(&control)) block->SetGradient(FGradient.get());
}

void TDgrGradientDirectionSelector::PreparePanel(TDgrSelectorPanel& panel) {
  panel.ButtonsPerRow = 2;
  panel.MinButtonWidth = 50;
  panel.MinButtonHeight = 40;
  // Each direction button shows the current colours in its own direction; items whose Value isn't
  // a number draw nothing.
  panel.OnDrawItem = [this](QPainter& painter, int index, const QRect& rect) {
    bool ok = false;
    const int direction = Tools()[index].Value.toInt(&ok);
    if (!ok) return;
    const QRect inner = Shrunk(rect, 4);
    DrawGradientSample(painter, *FGradient, static_cast<TGradientDirection>(direction), inner);
  };
}

void TDgrGradientDirectionSelector::DrawGlyph(QPainter& painter, const QRect& rect) {
  const QRect box = rect.adjusted(1, 2, -2, -2);
  // Shows the gradient only with ShowSelectedGradient on and the gradient visible, otherwise a
  // plain button-coloured box.
  if (ShowSelectedGradient && FGradient->Visible()) DrawGradientSample(painter, *FGradient, FGradient->Direction(), box);
  else painter.fillRect(box, palette().color(QPalette::Button));
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(box.adjusted(0, 0, -1, -1));
}
