#pragma once
// The formatting tool bar's drop-down buttons. A selector shows a panel of choices under
// itself (above it when there is no room below, right-aligned when it would pass the right
// edge of the screen); choosing one applies the value to the selected elements of the
// selector's diagram as one labelled undo step. F2 opens the panel, the arrow keys move in
// it, Enter chooses and Escape closes it.

#include "drawing/Gradient.h"
#include "platform/Graphics.h"
#include "platform/GraphicsTypes.h"

#include <QFrame>
#include <QImage>
#include <QPolygonF>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TvxDiagram;
class TDiagramControl;

enum TSelectorItemType { itAutoSizeButton, itFullWidthButton };

struct TDgrSelectorItem {
  QRect ItemRect;
  QString Caption;
  bool Enable = true;
  int ImageIndex = -1;
  QString Value;
  QString Hint;
  Qt::Alignment CaptionAlignment = Qt::AlignHCenter;
  TSelectorItemType ItemType = itAutoSizeButton;
  TColor BackGroundColor = clNone;
  int Tag = 0;
};

class TDgrSelectorItems {
public:
  TDgrSelectorItem& Add() { return FItems.emplace_back(); }
  TDgrSelectorItem& Insert(int index);
  void Delete(int index) { FItems.erase(FItems.begin() + index); }
  // The first item with that value, or -1.
  int IndexOfValue(const QString& value) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  TDgrSelectorItem& operator[](int index) { return FItems.at(static_cast<size_t>(index)); }
  const TDgrSelectorItem& operator[](int index) const { return FItems.at(static_cast<size_t>(index)); }

private:
  std::vector<TDgrSelectorItem> FItems;
};

// Where a drop-down of windowSize opens for a button of buttonSize whose bottom-left corner
// is at bottomLeft (screen coordinates) on a screen whose work area is workArea.
QPoint DropDownPosition(const QRect& workArea, const QPoint& bottomLeft, const QSize& buttonSize,
                        const QSize& windowSize);

// The content of a drop-down: reports the chosen item and asks to be hidden.
class TDgrCustomSelectorPanel : public QWidget {
  Q_OBJECT
public:
  explicit TDgrCustomSelectorPanel(QWidget* parent = nullptr);
  std::function<void()> OnShouldHide;

protected:
  void RequestHide();
  // The panel's chrome follows the application palette.
  void PaintBackground(QPainter& painter);
};

// A panel of buttons laid out in rows.
class TDgrSelectorPanel : public TDgrCustomSelectorPanel {
  Q_OBJECT
public:
  explicit TDgrSelectorPanel(QWidget* parent = nullptr);

  TDgrSelectorItems& Items() { return FItems; }
  void SetItems(const TDgrSelectorItems& items) { FItems = items; }
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index);
  int HotItemIndex() const { return FHotItemIndex; }
  void SetHotItemIndex(int index);
  int ButtonsPerRow = 1;
  int MinButtonWidth = 16;
  int MinButtonHeight = 16;
  // Images are drawn by OnDrawItem; an item with an image index takes this much room.
  QSize ImageSize;
  // Lays the items out and sizes the panel.
  void Layout();
  int ItemAt(const QPoint& pos) const;
  // Chooses the hot item as a click would.
  void ChooseHotItem();

  std::function<void()> OnSelect;
  std::function<void(int hotIndex)> OnHotTool;
  // Draws an item's content (not its face); unset: image and caption are left to the face.
  std::function<void(QPainter&, int index, const QRect& rect)> OnDrawItem;

  static constexpr int TopOffset = 4;
  static constexpr int LeftOffset = 4;
  static constexpr int ButtonMargin = 3;
  static constexpr int FullWidthHeight = 20;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void DrawItem(QPainter& painter, int index);
  // The item nearest to the hot one in a direction (dx, dy), or the hot one.
  int Neighbour(int dx, int dy) const;

  TDgrSelectorItems FItems;
  int FItemIndex = -1;
  int FHotItemIndex = -1;
  int FDownItemIndex = -1;
};

// The borderless pop-up window that holds a panel; it hides when the user clicks elsewhere.
class TSelectorDropDownWindow : public QFrame {
  Q_OBJECT
public:
  explicit TSelectorDropDownWindow(QWidget* owner);
  void SetPanel(QWidget* panel);
  QWidget* SelectorPanel() const { return FPanel; }
  bool ShowAbove = false;
  bool ShowLeft = false;
  std::function<void()> OnHide;

protected:
  void hideEvent(QHideEvent* event) override;

private:
  QWidget* FPanel = nullptr;
};

class TDgrCustomSelector : public QWidget {
  Q_OBJECT
public:
  explicit TDgrCustomSelector(QWidget* parent = nullptr);
  ~TDgrCustomSelector() override;

  TvxDiagram* Diagram() const { return FDiagram; }
  // Held weakly: a diagram that goes away leaves the selector without one.
  void SetDiagram(TvxDiagram* diagram) { FDiagram = diagram; }
  TDgrSelectorItems& Tools() { return FTools; }
  const TDgrSelectorItems& Tools() const { return FTools; }
  int SelectedIndex() const { return FSelectedIndex; }
  // -1 to count - 1; other values are not taken.
  void SetSelectedIndex(int index);
  bool DropDownButton() const { return FDropDownButton; }
  void SetDropDownButton(bool value);
  QString UndoLabel() const { return FUndoLabel; }

  void ShowDropDown();
  void HideDropDown();
  bool DroppedDown() const;
  TSelectorDropDownWindow* DropDownWindow() const { return FDropDownWindow.get(); }
  TDgrSelectorPanel* SelectorPanel() const { return FSelectorPanel; }
  // What choosing the current item again does (the button part left of the arrow).
  void RepeatChoice();
  // Chooses an item as a click in the panel would.
  void Choose(int index);
  // Writes the current choice into the selected elements: one undo step when any is selected.
  void ApplyToDiagram(TvxDiagram& diagram);

  std::function<void(TDgrCustomSelector* sender, int index, const TDgrSelectorItem* item)> OnSelect;
  std::function<void(TDgrCustomSelector* sender)> OnClick;
  std::function<void(TDgrCustomSelector* sender, int hotIndex)> OnHotTool;

  static constexpr int DropDownBtnWidth = 12;

protected:
  void SetUndoLabel(const QString& label) { FUndoLabel = label; }
  // Before applying: the class's own step for the chosen item (dialogs, colours). False
  // cancels the application.
  virtual bool PrepareChoice(int index);
  // Changes one selected element (groups never reach it).
  virtual void ApplyTo(TDiagramControl& control) = 0;
  // Adjusts the freshly filled panel: minimum size, buttons per row, item drawing.
  virtual void PreparePanel(TDgrSelectorPanel& panel);
  // The widget the drop-down shows (by default the filled and laid-out button panel).
  virtual QWidget* PrepareDropDownContent();
  TDgrSelectorPanel& ButtonPanel();
  // The glyph on the button face.
  virtual void DrawGlyph(QPainter& painter, const QRect& rect) = 0;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  bool RunSelectStep();
  void PanelChose();

  QPointer<TvxDiagram> FDiagram;
  std::unique_ptr<TSelectorDropDownWindow> FDropDownWindow;
  TDgrSelectorPanel* FSelectorPanel = nullptr;
  TDgrSelectorItems FTools;
  int FSelectedIndex = -1;
  bool FDropDownButton = false;
  bool FHot = false;
  QString FUndoLabel;
};

// --- Colours ---------------------------------------------------------------------------------

enum TColorSelectionStyle { csDiscrete, csColorCube, csSpectrum };

// The forty swatch colours, row by row.
const std::array<TColor, 40>& SelectorSwatchColors();

// A honeycomb of colour cells; clicking one picks its colour.
class TDgrColorCubePanel : public TDgrCustomSelectorPanel {
  Q_OBJECT
public:
  explicit TDgrColorCubePanel(QWidget* parent = nullptr);
  bool ShowRGBHint = false;
  // The colour under pos, or clNone.
  TColor ColorAt(const QPoint& pos) const;
  std::function<void(TColor)> OnPick;
protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
private:
  struct TCell {
    QPolygonF Shape;
    TColor Color;
  };
  std::vector<TCell> FCells;
};

// A spectrum of hues (left to right) from light to dark (top to bottom).
class TDgrColorSpectrumPanel : public TDgrCustomSelectorPanel {
  Q_OBJECT
public:
  explicit TDgrColorSpectrumPanel(QWidget* parent = nullptr);
  TColor ColorAt(const QPoint& pos) const;
  std::function<void(TColor)> OnPick;
protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
private:
  QImage FSpectrum;
};

class TDgrCustomColorSelector : public TDgrCustomSelector {
  Q_OBJECT
public:
  explicit TDgrCustomColorSelector(QWidget* parent = nullptr);

  TColor SelectedColor() const { return FSelectedColor; }
  // clNone is ignored.
  void SetSelectedColor(TColor color);
  bool ShowSelectedColor() const { return FShowSelectedColor; }
  void SetShowSelectedColor(bool show);
  bool ShowMoreColors() const { return FShowMoreColors; }
  void SetShowMoreColors(bool show);
  bool ShowRGBHint = false;
  TColorSelectionStyle SelectionStyle() const { return FSelectionStyle; }
  void SetSelectionStyle(TColorSelectionStyle style);
  // "More Colors...": color is the current colour; set apply false to cancel. Unset: the
  // colour dialog of the prompts.
  std::function<void(TDgrCustomColorSelector* sender, TColor& color, bool& apply)> OnMoreColorsOption;
  // A colour picked on the cube or spectrum: becomes the selected colour and is applied.
  void PickColor(TColor color);

  static inline const QString MoreColorsValue = QStringLiteral("_morecolors_");

protected:
  bool PrepareChoice(int index) override;
  void PreparePanel(TDgrSelectorPanel& panel) override;
  QWidget* PrepareDropDownContent() override;
  void DrawGlyph(QPainter& painter, const QRect& rect) override;
  virtual void DrawSymbol(QPainter& painter, const QRect& rect) = 0;

private:
  TDgrColorCubePanel* FCubePanel = nullptr;
  TDgrColorSpectrumPanel* FSpectrumPanel = nullptr;
  TColor FSelectedColor = clNone;
  bool FShowSelectedColor = true;
  bool FShowMoreColors = false;
  TColorSelectionStyle FSelectionStyle = csDiscrete;
};

class TDgrColorSelector : public TDgrCustomColorSelector {
  Q_OBJECT
public:
  explicit TDgrColorSelector(QWidget* parent = nullptr);
protected:
  void ApplyTo(TDiagramControl& control) override;
  void DrawSymbol(QPainter& painter, const QRect& rect) override;
};

class TDgrTextColorSelector : public TDgrCustomColorSelector {
  Q_OBJECT
public:
  explicit TDgrTextColorSelector(QWidget* parent = nullptr);
protected:
  void ApplyTo(TDiagramControl& control) override;
  void DrawSymbol(QPainter& painter, const QRect& rect) override;
};

class TDgrPenColorSelector : public TDgrCustomColorSelector {
  Q_OBJECT
public:
  explicit TDgrPenColorSelector(QWidget* parent = nullptr);
protected:
  void ApplyTo(TDiagramControl& control) override;
  void DrawSymbol(QPainter& painter, const QRect& rect) override;
};

// --- Lines, fills, shadows, gradients ---------------------------------------------------------

class TDgrPenStyleSelector : public TDgrCustomSelector {
  Q_OBJECT
public:
  explicit TDgrPenStyleSelector(QWidget* parent = nullptr);
  TPenStyle PenStyle() const;
protected:
  void ApplyTo(TDiagramControl& control) override;
  void PreparePanel(TDgrSelectorPanel& panel) override;
  void DrawGlyph(QPainter& painter, const QRect& rect) override;
};

class TDgrPenWidthSelector : public TDgrCustomSelector {
  Q_OBJECT
public:
  explicit TDgrPenWidthSelector(QWidget* parent = nullptr);
  int PenWidth() const;
protected:
  void ApplyTo(TDiagramControl& control) override;
  void PreparePanel(TDgrSelectorPanel& panel) override;
  void DrawGlyph(QPainter& painter, const QRect& rect) override;
};

class TDgrBrushStyleSelector : public TDgrCustomSelector {
  Q_OBJECT
public:
  explicit TDgrBrushStyleSelector(QWidget* parent = nullptr);
  TBrushStyle BrushStyle() const;
  bool BrushAutoColor = true;
protected:
  void ApplyTo(TDiagramControl& control) override;
  void PreparePanel(TDgrSelectorPanel& panel) override;
  void DrawGlyph(QPainter& painter, const QRect& rect) override;
};

class TDgrTransparencySelector : public TDgrCustomSelector {
  Q_OBJECT
public:
  explicit TDgrTransparencySelector(QWidget* parent = nullptr);
  int Transparency() const;
protected:
  void ApplyTo(TDiagramControl& control) override;
  void PreparePanel(TDgrSelectorPanel& panel) override;
  void DrawGlyph(QPainter& painter, const QRect& rect) override;
};

class TDgrShadowSelector : public TDgrCustomSelector {
  Q_OBJECT
public:
  explicit TDgrShadowSelector(QWidget* parent = nullptr);
  ~TDgrShadowSelector() override;
  bool ShowSettingsOption() const { return FShowSettingsOption; }
  void SetShowSettingsOption(bool show);
  TBlockShadow& Shadow() { return *FShadow; }
protected:
  bool PrepareChoice(int index) override;
  void ApplyTo(TDiagramControl& control) override;
  void PreparePanel(TDgrSelectorPanel& panel) override;
  void DrawGlyph(QPainter& painter, const QRect& rect) override;
private:
  std::unique_ptr<TBlockShadow> FShadow;
  bool FShowSettingsOption = false;
};

class TDgrGradientDirectionSelector : public TDgrCustomSelector {
  Q_OBJECT
public:
  explicit TDgrGradientDirectionSelector(QWidget* parent = nullptr);
  ~TDgrGradientDirectionSelector() override;
  TDiagramGradient& Gradient() { return *FGradient; }
  TColor StartColor() const { return FGradient->StartColor(); }
  void SetStartColor(TColor color);
  TColor EndColor() const { return FGradient->EndColor(); }
  void SetEndColor(TColor color);
  bool ShowSelectedGradient = true;
protected:
  bool PrepareChoice(int index) override;
  void ApplyTo(TDiagramControl& control) override;
  void PreparePanel(TDgrSelectorPanel& panel) override;
  void DrawGlyph(QPainter& painter, const QRect& rect) override;
private:
  void FollowGradient();
  std::unique_ptr<TDiagramGradient> FGradient;
};
