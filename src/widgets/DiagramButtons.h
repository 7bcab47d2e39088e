#pragma once
// The categorised palette of element kinds ("Diagram objects"): one collapsible group per
// category of the registry, sorted, with "Basic" for kinds without category and optionally
// "All Objects"; a flat 29 x 29 button with a 24 x 24 glyph per kind. A click starts
// inserting the kind; the kind being inserted shows pressed.

#include "widgets/ElementGlyphs.h"

#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QToolButton>
#include <memory>
#include <vector>

class QAction;
class QVBoxLayout;
class TvxDiagram;

namespace DiagramButtonsEnums {
Q_NAMESPACE
enum TDgrKeepInsertingMode { dkmNever, dkmAlways, dkmOnShiftPressed };
Q_ENUM_NS(TDgrKeepInsertingMode)
}  // namespace DiagramButtonsEnums
using DiagramButtonsEnums::TDgrKeepInsertingMode;
using enum DiagramButtonsEnums::TDgrKeepInsertingMode;

// A palette button: caption and hint, glyph, and the kind it inserts or its own action.
class TDiagramButtonItem : public QToolButton {
  Q_OBJECT
public:
  TDiagramButtonItem(const QString& controlId, QWidget* parent = nullptr);
  QString DControlID() const { return FDControlID; }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& caption) { FCaption = caption; }
  QImage Glyph() const { return FGlyph; }
  void SetGlyph(const QImage& glyph);
  // Runs instead of inserting when set.
  QPointer<QAction> ItemAction;

private:
  QString FDControlID;
  QString FCaption;
  QImage FGlyph;
};

// One group: a header that collapses and expands it, and its buttons.
class TDiagramButtonCategory : public QWidget {
  Q_OBJECT
public:
  TDiagramButtonCategory(const QString& caption, QWidget* parent = nullptr);
  QString Caption() const { return FCaption; }
  bool Collapsed() const { return FCollapsed; }
  void SetCollapsed(bool collapsed);
  void AddItem(TDiagramButtonItem* item);
  const std::vector<TDiagramButtonItem*>& Items() const { return FItems; }
  // Lays the buttons out in rows that fit the width.
  void Arrange(int width);

private:
  QString FCaption;
  bool FCollapsed = true;
  QToolButton* FHeader;
  QWidget* FButtonArea;
  std::vector<TDiagramButtonItem*> FItems;
};

class TDiagramButtons : public QScrollArea {
  Q_OBJECT
public:
  explicit TDiagramButtons(QWidget* parent = nullptr);
  ~TDiagramButtons() override;

  TvxDiagram* Diagram() const { return FDiagram; }
  // Populates now and again whenever the diagram tells that the library changed.
  void SetDiagram(TvxDiagram* diagram);
  bool ShowAllObjects() const { return FShowAll; }
  void SetShowAllObjects(bool show) { FShowAll = show; }
  bool ShowEmptyCategory() const { return FShowEmptyCategory; }
  void SetShowEmptyCategory(bool show) { FShowEmptyCategory = show; }
  TDgrKeepInsertingMode KeepInsertingMode() const { return FKeepInsertingMode; }
  void SetKeepInsertingMode(TDgrKeepInsertingMode mode) { FKeepInsertingMode = mode; }
  QStringList DiagramCategories() const { return FCatList; }

  void Populate();
  const std::vector<TDiagramButtonCategory*>& Categories() const { return FCategories; }
  TDiagramButtonCategory* FindCategory(const QString& caption) const;
  void ExpandAll();
  // The idle step: the button of the kind being inserted is down, no other.
  void InitiateAction();
  TDiagramButtonItem* SelectedItem() const;
  // What a click on an item does.
  void ItemClicked(TDiagramButtonItem* item);
  static QString BasicCategory() { return QStringLiteral("Basic"); }
  static QString AllObjectsCategory() { return QStringLiteral("All Objects"); }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void ClearCategories();
  void ArrangeAll();
  QImage ItemGlyph(const class TRegDControl& entry);

  QPointer<TvxDiagram> FDiagram;
  QMetaObject::Connection FNotification;
  std::unique_ptr<TKindGlyphCache> FGlyphs;
  QStringList FCatList;
  bool FShowAll = false;
  bool FShowEmptyCategory = true;
  TDgrKeepInsertingMode FKeepInsertingMode = dkmNever;
  QWidget* FContent;
  QVBoxLayout* FLayout;
  std::vector<TDiagramButtonCategory*> FCategories;
};
