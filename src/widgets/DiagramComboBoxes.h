#pragma once
// Edit fields with a drop-down list on the designer's tool bars: font name, font size, zoom
// and layer. Each applies the chosen or typed value to its diagram's selection (or zoom) as
// one labelled undo step; refilling or re-synchronising a list never applies anything. The
// list shows the recent choices first, typing completes from the items, Enter applies.

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QFrame;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class TvxDiagram;

enum TComboStyle { csDropDown, csDropDownList };

namespace DiagramComboEnums {
Q_NAMESPACE
// A font's kind: its outlines (or none) and its pitch.
enum TDgrFontType {
  aftBitmap = 0x1,
  aftTrueType = 0x2,
  aftPostScript = 0x4,
  aftPrinter = 0x8,
  aftFixedPitch = 0x10,
  aftProportional = 0x20
};
Q_DECLARE_FLAGS(TDgrFontTypes, TDgrFontType)
Q_FLAG_NS(TDgrFontTypes)
}  // namespace DiagramComboEnums
Q_DECLARE_OPERATORS_FOR_FLAGS(DiagramComboEnums::TDgrFontTypes)
using DiagramComboEnums::TDgrFontType;
using DiagramComboEnums::TDgrFontTypes;
using enum DiagramComboEnums::TDgrFontType;
inline constexpr TDgrFontTypes AllFontTypes{aftBitmap | aftTrueType | aftPostScript | aftPrinter | aftFixedPitch |
                                            aftProportional};

// The kind of an installed family: TrueType or PostScript outlines (bitmap when it has none)
// plus its pitch. A family the system does not know counts as TrueType and proportional, like
// the font that stands in for it.
TDgrFontTypes FontTypesOf(const QString& family);

class TDgrCustomComboBox : public QWidget {
  Q_OBJECT
public:
  explicit TDgrCustomComboBox(QWidget* parent = nullptr);
  ~TDgrCustomComboBox() override;

  QString Text() const;
  // Sets the text without choosing anything.
  void SetText(const QString& text);
  const QStringList& Items() const { return FItems; }
  void SetItems(const QStringList& items);
  int ItemIndex() const { return FItemIndex; }
  // -1 to count - 1 (other values are ignored; an empty list gives -1): the text follows and
  // the select step runs.
  void SetItemIndex(int index);
  TComboStyle Style() const { return FStyle; }
  void SetStyle(TComboStyle style);
  bool LookUp = true;
  bool MatchCase = false;
  bool DisplayRecentSelection = true;
  int DropDownCount = 8;
  // Point size of the list's font.
  int FontHeight = 8;
  const QStringList& RecentSelection() const { return FRecentSelection; }

  bool DroppedDown() const;
  // Toggles the list.
  void DropDown();
  void CloseUp();
  QLineEdit* Edit() const { return FEdit; }
  QToolButton* Button() const { return FButton; }
  QListWidget* List() const { return FList; }
  // Chooses a row of the open list as a click does.
  void ClickRow(int row);

  std::function<void(TDgrCustomComboBox*)> OnSelect;
  std::function<void(TDgrCustomComboBox*)> OnDropDown;
  std::function<void(TDgrCustomComboBox*)> OnCloseUp;
  std::function<void(TDgrCustomComboBox*)> OnBeforeDropDown;

protected:
  // The base select step (index from the text, recent list), then Apply unless updating.
  void SelectStep();
  // The class's apply step.
  virtual void Apply() {}
  // Enter: the size and zoom fields apply whatever was typed.
  virtual bool AppliesTypedText() const { return false; }
  // Gives a list row its look (font, icon).
  virtual void DecorateRow(QListWidgetItem&) {}
  // Sets the index and text without applying (list refills, idle updates).
  void SetItemIndexSilently(int index);
  bool Updating() const { return FUpdating > 0; }
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void EnterPressed();
  void Complete();
  void TypeToSelect(const QString& typed);
  int IndexOfText(const QString& text) const;
  void ChooseListItem(QListWidgetItem* item);

  QLineEdit* FEdit;
  QToolButton* FButton;
  QFrame* FPopup;
  QListWidget* FList;
  QStringList FItems;
  QStringList FRecentSelection;
  int FItemIndex = -1;
  TComboStyle FStyle = csDropDown;
  int FUpdating = 0;
  bool FCompleteNext = false;

  friend struct TSilentUpdate;
};

// Marks a combo as updating itself: nothing chosen meanwhile is applied.
struct TSilentUpdate {
  explicit TSilentUpdate(TDgrCustomComboBox& combo) : Combo(combo) { ++Combo.FUpdating; }
  ~TSilentUpdate() { --Combo.FUpdating; }
  TSilentUpdate(const TSilentUpdate&) = delete;
  TSilentUpdate& operator=(const TSilentUpdate&) = delete;
  TDgrCustomComboBox& Combo;
};

class TDgrBaseComboBox : public TDgrCustomComboBox {
  Q_OBJECT
public:
  explicit TDgrBaseComboBox(QWidget* parent = nullptr);
  TvxDiagram* Diagram() const { return FDiagram; }
  // Held weakly; a different diagram runs the diagram-changed step.
  void SetDiagram(TvxDiagram* diagram);
  // The idle step: follows the diagram without applying anything.
  virtual void UpdateFromDiagram() {}

protected:
  virtual void DiagramChanged() {}

private:
  QPointer<TvxDiagram> FDiagram;
};

class TDgrFontSelector : public TDgrBaseComboBox {
  Q_OBJECT
public:
  explicit TDgrFontSelector(QWidget* parent = nullptr);
  // Fills the list with the installed font families of the allowed types (never applies).
  void LoadFontNames();
  void LoadFontNames(const QStringList& families);
  // A family is listed when its types all lie in this set. Changing it refills the list from
  // the families last loaded.
  TDgrFontTypes AllowedFontTypes() const { return FAllowedFontTypes; }
  void SetAllowedFontTypes(TDgrFontTypes types);
  bool ShowFontStyle = true;
  bool ShowFontGlyph = true;

protected:
  void Apply() override;
  void DiagramChanged() override;
  void DecorateRow(QListWidgetItem& item) override;

private:
  TDgrFontTypes FAllowedFontTypes = AllFontTypes;
  QStringList FFamilies;
};

class TDgrFontSizeSelector : public TDgrBaseComboBox {
  Q_OBJECT
public:
  explicit TDgrFontSizeSelector(QWidget* parent = nullptr);
  // The typed size; the diagram font's (8 without a diagram) when it is no size of 1 or more.
  int GetFontSize() const;

protected:
  void Apply() override;
  bool AppliesTypedText() const override { return true; }
  void DiagramChanged() override;
};

class TDgrZoomSelector : public TDgrBaseComboBox {
  Q_OBJECT
public:
  explicit TDgrZoomSelector(QWidget* parent = nullptr);
  // The typed zoom ("150%" or "150"); the diagram's (100 without one) when it is none.
  int GetZoom() const;
  void UpdateFromDiagram() override;

protected:
  void Apply() override;
  bool AppliesTypedText() const override { return true; }
  void DiagramChanged() override;
};

class TDgrLayerSelector : public TDgrBaseComboBox {
  Q_OBJECT
public:
  explicit TDgrLayerSelector(QWidget* parent = nullptr);
  // Empty for "(no layer)" or no row; the layer the row stands for otherwise.
  QString LayerName() const;
  // Selects the row of that layer, or row 0 (never applies).
  void SetLayerName(const QString& name);
  void UpdateFromDiagram() override;
  static QString NoLayerCaption() { return QStringLiteral("(no layer)"); }

protected:
  void Apply() override;

private:
  // The layer of each row (row 0: none).
  QStringList FLayerNames;
};
