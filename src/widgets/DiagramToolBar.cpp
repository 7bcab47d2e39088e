/*
 * Builds the tool bar's buttons from the element registry. Rebuild first recreates the actions
 * (cancel insert at 0, delete at 1, then one per registry entry at index i + 2). It then lays out
 * the delete and cancel-insert buttons, followed by one button per matching entry. Every setter
 * that changes a property calls Rebuild, so actions and buttons are thrown away and made again
 * rather than patched. Button glyphs come from the host's image chooser when one is set, else from
 * a glyph cache tied to the widget's pixel ratio, which the diagram's library change signal clears
 * before rebuilding.
 */
#include "widgets/DiagramToolBar.h"

#include "document/ControlRegistry.h"
#include "elements/Blocks.h"
#include "elements/Lines.h"
#include "library/PaletteImages.h"
#include "widgets/ActionUpdater.h"
#include "widgets/DiagramNotifier.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

// Pixels between a fixed button and whatever follows it; kind buttons sit flush against one
// another.
constexpr int kFixedButtonGap = 5;

// A glyph holding two images side by side (normal and disabled) shows its left one.
QImage NormalImage(const QImage& glyph) {
  // Only a wider-than-tall image is taken as a pair; its left square (side = height) is the normal
  // image. E.g. 48 x 24 gives its left 24 x 24, while 24 x 24 is returned as it is.
  if (glyph.isNull() || glyph.width() <= glyph.height()) return glyph;
  QImage left = glyph.copy(0, 0, glyph.height(), glyph.height());
  // Keeps the pair's pixel ratio so the half shows at the same logical size as the whole.
  left.setDevicePixelRatio(glyph.devicePixelRatio());
  return left;
}

// The delete and cancel-insert buttons: a host's registered picture, else drawn here at the
// screen's pixel ratio (a red cross, a pointer).
QImage FixedButtonGlyph(const QString& resource, bool pointer, qreal scale) {
  const QImage registered = GlyphResource(resource);
  if (!registered.isNull()) return registered;
  // Device pixels of the square: a 24-pixel glyph at a ratio of 1.5 gives 36.
  const int pixels = qRound(kGlyphSize * scale);
  QImage glyph(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  glyph.fill(Qt::transparent);
  QPainter painter(&glyph);
  painter.setRenderHint(QPainter::Antialiasing);
  // The shapes below are given in logical glyph units; scaling the painter by the ratio maps them
  // onto the larger pixel grid.
  painter.scale(scale, scale);
  if (pointer) {
    painter.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({{7, 3}, {7, 19}, {11, 15.5}, {14, 21.5}, {16.5, 20.3}, {13.6, 14.5}, {18.5, 14.5}}));
  } else {
    painter.setPen(QPen(QColor(200, 40, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(6, 6), QPointF(18, 18));
    painter.drawLine(QPointF(18, 6), QPointF(6, 18));
  }
  painter.end();
  // With the ratio set, the image reports its logical size, so an icon made from it is not drawn
  // enlarged.
  glyph.setDevicePixelRatio(scale);
  return glyph;
}

bool Inherits(const TRegDControl& entry, const QMetaObject* base) {
  // An entry without a class never counts as inheriting from anything.
  return entry.DControlClass() && InheritsFrom(entry.DControlClass(), base);
}

}  // namespace

TDiagramButton::TDiagramButton(QWidget* parent) : QToolButton(parent) {
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  setIconSize(QSize(kGlyphSize, kGlyphSize));
  // NoFocus keeps a click on a button from taking keyboard focus from the widget that has it.
  setFocusPolicy(Qt::NoFocus);
}

TDiagramToolBar::TDiagramToolBar(QWidget* parent)
    : QWidget(parent), FUpdater(std::make_unique<TActionUpdater>()),
      FGlyphs(std::make_unique<TKindGlyphCache>(devicePixelRatioF())) {
  setAttribute(Qt::WA_AlwaysShowToolTips);
  setFixedHeight(FButtonSize);
}

TDiagramToolBar::~TDiagramToolBar() {
  // Buttons go before the actions they show.
  ClearButtons();
  for (TDiagramAction* action : FActionList) delete action;
}

void TDiagramToolBar::SetDiagram(TvxDiagram* diagram) {
  // Only one notification connection is kept: the previous diagram's is dropped before a new one
  // is made.
  if (FNotification) disconnect(FNotification);
  FDiagram = diagram;
  if (diagram) FNotification = connect(TDiagramNotifier::Of(diagram), &TDiagramNotifier::LibraryChanged, this, [this] {
    // A changed library can give a kind a different look, so the drawn glyphs are forgotten before
    // the rebuild.
    FGlyphs->Clear();
    Rebuild();
  });
  for (TDiagramAction* action : FActionList) delete action;
  FActionList.clear();
  Rebuild();
}

void TDiagramToolBar::SetFlatButtons(bool flat) {
  if (flat == FFlatButtons) return;
  FFlatButtons = flat;
  Rebuild();
}

void TDiagramToolBar::SetButtons(TDiagramBarButtons buttons) {
  // dbBlocks is not taken from the caller but follows the mode, so the comparison below only sees
  // changes in the other flags.
  buttons.setFlag(dbBlocks, FMode == tmObjects);
  if (buttons == FButtons) return;
  FButtons = buttons;
  Rebuild();
}

void TDiagramToolBar::SetCategory(const QString& category) {
  if (category == FCategory) return;
  FCategory = category;
  Rebuild();
}

void TDiagramToolBar::SetKeepInsertingMode(TKeepInsertingMode mode) {
  if (mode == FKeepInsertingMode) return;
  FKeepInsertingMode = mode;
  Rebuild();
}

void TDiagramToolBar::SetMode(TToolbarMode mode) {
  if (mode == FMode) return;
  FMode = mode;
  // Keeps dbBlocks in step with the mode, as SetButtons does.
  FButtons.setFlag(dbBlocks, mode == tmObjects);
  Rebuild();
}

void TDiagramToolBar::SetButtonSize(int size) {
  // Zero or negative sizes are ignored and the old size stays.
  if (size == FButtonSize || size <= 0) return;
  FButtonSize = size;
  Rebuild();
}

void TDiagramToolBar::SetAlign(Qt::Edge edge) {
  if (edge == FAlign) return;
  FAlign = edge;
  Rebuild();
}

void TDiagramToolBar::SetImages(const TToolBarImages* images) {
  // Rebuilds even for the same pointer, so changes inside the image list are picked up.
  FImages = images;
  Rebuild();
}

// The actions follow the registry every time: after a library change an entry at the same
// place may be another kind even when the number of entries stayed.
void TDiagramToolBar::RecreateActions() {
  ClearButtons();
  for (TDiagramAction* action : FActionList) delete action;
  FActionList.clear();
  // A fresh updater, so no deleted action stays registered in it.
  FUpdater = std::make_unique<TActionUpdater>();
  // Rebuild relies on cancel insert at 0, delete at 1 and registry entry i at i + 2, so this order
  // must not change.
  FActionList.push_back(new TDiagramCancelInsert(this));
  FActionList.push_back(new TDiagramDelete(this));
  const TRegDControls& registry = DControlRegistry();
  for (int i = 0; i < registry.Count(); ++i) {
    const TRegDControl* entry = registry.Items(i);
    TDiagramAction* action = nullptr;
    // In connections mode every entry gets a connection action, block kinds included; Rebuild
    // decides by the button flags which ones get buttons.
    if (FMode == tmConnections) {
      auto* connection = new TDiagramConnectionId(this);
      connection->SetConnectionLineID(entry->DControlID());
      action = connection;
    } else {
      auto* insert = new TDiagramInsertBlock(this);
      insert->SetDControlID(entry->DControlID());
      insert->SetKeepInsertingMode(FKeepInsertingMode);
      action = insert;
    }
    action->setProperty("Category", entry->Category());
    action->SetHints(entry->Caption());
    FActionList.push_back(action);
  }
  // Diagram and updater are attached only after the whole list exists, the two fixed actions
  // included.
  for (TDiagramAction* action : FActionList) {
    action->SetDiagram(FDiagram);
    FUpdater->Add(action);
  }
}

void TDiagramToolBar::ClearButtons() {
  for (TDiagramButton* button : FButtonList) delete button;
  FButtonList.clear();
}

QImage TDiagramToolBar::ButtonGlyph(const TRegDControl& entry) {
  // A host image chooser takes precedence over drawn glyphs.
  if (FImages && FImages->OnGetImageIndex) return PaletteImage(entry, FImages);
  // The pixel ratio can differ from the one the cache was made for; a cache at the old ratio is
  // replaced rather than cleared.
  if (!qFuzzyCompare(FGlyphs->Scale(), devicePixelRatioF()))
    FGlyphs = std::make_unique<TKindGlyphCache>(devicePixelRatioF());
  return FGlyphs->Glyph(entry);
}

TDiagramButton* TDiagramToolBar::AddButton(const QString& name, TDiagramAction* action, const QImage& glyph,
                                           int position, int group) {
  auto* button = new TDiagramButton(this);
  button->setObjectName(name);
  button->setDefaultAction(action);
  // Clears the caption that the default action put on the button.
  button->setText(QString());
  const QIcon icon(QPixmap::fromImage(NormalImage(glyph)));
  // A button takes its action's icon again whenever the action changes (enabled, checked).
  if (action->icon().isNull()) action->setIcon(icon);
  button->setIcon(icon);
  button->setAutoRaise(FFlatButtons);
  button->GroupIndex = group;
  const bool vertical = FAlign == Qt::LeftEdge || FAlign == Qt::RightEdge;
  // position runs along the bar: x for a horizontal bar, y for a vertical one; the other
  // coordinate is 0.
  button->setGeometry(vertical ? 0 : position, vertical ? position : 0, FButtonSize, FButtonSize);
  button->show();
  FButtonList.push_back(button);
  return button;
}

void TDiagramToolBar::Rebuild() {
  RecreateActions();
  const bool vertical = FAlign == Qt::LeftEdge || FAlign == Qt::RightEdge;
  if (vertical) {
    // A vertical bar is one button wide and free in height; a horizontal one is one button high
    // and free in width.
    setFixedWidth(FButtonSize);
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
  } else {
    setFixedHeight(FButtonSize);
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
  }
  int position = 0;
  // Delete comes first on the bar although its action sits at index 1.
  if (FButtons.testFlag(dbDelete)) {
    AddButton(QStringLiteral("Delete"), FActionList[1],
              FixedButtonGlyph(QStringLiteral("BLK_DELETE"), false, devicePixelRatioF()), position, 0);
    // position was 0 here, so the next button goes one button plus the gap further: with size 29,
    // at 34.
    position = FButtonSize + kFixedButtonGap;
  }
  if (FButtons.testFlag(dbCancelInsert)) {
    AddButton(QStringLiteral("CancelInsert"), FActionList[0],
              FixedButtonGlyph(QStringLiteral("BLK_CANCELINSERT"), true, devicePixelRatioF()), position, 2);
    // With both fixed buttons at size 29, the kind buttons start at 68.
    position += FButtonSize + kFixedButtonGap;
  }
  if (FButtons.testFlag(dbBlocks) || FButtons.testFlag(dbLines)) {
    const TRegDControls& registry = DControlRegistry();
    int taken = 0;
    for (int i = 0; i < registry.Count(); ++i) {
      const TRegDControl& entry = *registry.Items(i);
      // An empty category shows every entry; otherwise the entry's category must match, ignoring
      // case.
      if (!FCategory.isEmpty() && entry.Category().compare(FCategory, Qt::CaseInsensitive) != 0) continue;
      // An entry without a class but with stored data counts as a block.
      const bool block = Inherits(entry, &TCustomDiagramBlock::staticMetaObject) ||
                         (!entry.DControlClass() && !entry.Data().isEmpty());
      const bool line = Inherits(entry, &TCustomDiagramLine::staticMetaObject);
      // An entry gets a button only when it is a block with dbBlocks set or a line with dbLines
      // set; other entries keep their action but show nothing.
      if (!(block && FButtons.testFlag(dbBlocks)) && !(line && FButtons.testFlag(dbLines))) continue;
      // taken counts only shown buttons, so skipped entries leave no gap: the third shown kind
      // sits at position + 2 * FButtonSize, while its action index still follows the registry (i +
      // 2).
      AddButton(entry.DControlID(), FActionList[static_cast<size_t>(i) + 2], ButtonGlyph(entry),
                position + taken * FButtonSize, 1);
      ++taken;
    }
  }
  // Runs the update rules at once so enabled and checked states are right before the next idle
  // pass.
  UpdateActions();
}

void TDiagramToolBar::UpdateActions() { FUpdater->UpdateNow(); }

TDiagramButton* TDiagramToolBar::FindButton(const QString& name) const {
  for (TDiagramButton* button : FButtonList)
    if (button->objectName().compare(name, Qt::CaseInsensitive) == 0) return button;
  return nullptr;
}
