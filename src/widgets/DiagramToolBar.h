#pragma once
// A bar of square buttons for the registered element kinds: a delete and a cancel-insert
// button, then one button per kind (blocks and/or lines, optionally of one category) that
// starts inserting it, or, in connections mode, picks the line kind new links use. It
// rebuilds itself when the diagram tells that the library of kinds changed.

#include "widgets/DiagramActions.h"
#include "widgets/ElementGlyphs.h"

#include <QFlags>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class TActionUpdater;
class TRegDControl;
struct TToolBarImages;

namespace DiagramToolBarEnums {
Q_NAMESPACE
enum TDiagramBarButton { dbBlocks = 0x1, dbCancelInsert = 0x2, dbDelete = 0x4, dbLines = 0x8 };
Q_DECLARE_FLAGS(TDiagramBarButtons, TDiagramBarButton)
Q_FLAG_NS(TDiagramBarButtons)
enum TToolbarMode { tmObjects, tmConnections };
Q_ENUM_NS(TToolbarMode)
}  // namespace DiagramToolBarEnums
Q_DECLARE_OPERATORS_FOR_FLAGS(DiagramToolBarEnums::TDiagramBarButtons)
using DiagramToolBarEnums::TDiagramBarButton;
using DiagramToolBarEnums::TDiagramBarButtons;
using enum DiagramToolBarEnums::TDiagramBarButton;
using DiagramToolBarEnums::TToolbarMode;
using enum DiagramToolBarEnums::TToolbarMode;

// The tool bar's button: flat-capable, no caption, the action's checked state shown down.
class TDiagramButton : public QToolButton {
  Q_OBJECT
public:
  explicit TDiagramButton(QWidget* parent = nullptr);
  // 1: kinds (at most one down), 2: cancel insert, 0: none.
  int GroupIndex = 0;
};

class TDiagramToolBar : public QWidget {
  Q_OBJECT
public:
  explicit TDiagramToolBar(QWidget* parent = nullptr);
  ~TDiagramToolBar() override;

  TvxDiagram* Diagram() const { return FDiagram; }
  void SetDiagram(TvxDiagram* diagram);
  bool FlatButtons() const { return FFlatButtons; }
  void SetFlatButtons(bool flat);
  TDiagramBarButtons Buttons() const { return FButtons; }
  // tmObjects always adds dbBlocks, tmConnections always removes it.
  void SetButtons(TDiagramBarButtons buttons);
  QString Category() const { return FCategory; }
  // Empty: every category.
  void SetCategory(const QString& category);
  TKeepInsertingMode KeepInsertingMode() const { return FKeepInsertingMode; }
  void SetKeepInsertingMode(TKeepInsertingMode mode);
  TToolbarMode Mode() const { return FMode; }
  void SetMode(TToolbarMode mode);
  int ButtonSize() const { return FButtonSize; }
  void SetButtonSize(int size);
  // Top/bottom: buttons left to right; left/right: top to bottom.
  Qt::Edge Align() const { return FAlign; }
  void SetAlign(Qt::Edge edge);
  // An image list of the tool bar's own with its image chooser (nullptr: glyphs only).
  void SetImages(const TToolBarImages* images);

  void Rebuild();
  // Runs the update rules of the actions now (the idle hook runs them too).
  void UpdateActions();
  const std::vector<TDiagramButton*>& ButtonList() const { return FButtonList; }
  TDiagramButton* FindButton(const QString& name) const;
  // The actions: 0 cancel insert, 1 delete, then one per registry entry in registry order.
  const std::vector<TDiagramAction*>& ActionList() const { return FActionList; }

private:
  void RecreateActions();
  void ClearButtons();
  TDiagramButton* AddButton(const QString& name, TDiagramAction* action, const QImage& glyph, int position,
                            int group);
  QImage ButtonGlyph(const TRegDControl& entry);

  std::vector<TDiagramAction*> FActionList;
  std::vector<TDiagramButton*> FButtonList;
  QPointer<TvxDiagram> FDiagram;
  QMetaObject::Connection FNotification;
  std::unique_ptr<TActionUpdater> FUpdater;
  std::unique_ptr<TKindGlyphCache> FGlyphs;
  const TToolBarImages* FImages = nullptr;
  bool FFlatButtons = true;
  QString FCategory;
  TDiagramBarButtons FButtons = dbBlocks | dbCancelInsert | dbDelete | dbLines;
  TKeepInsertingMode FKeepInsertingMode = kmNever;
  TToolbarMode FMode = tmObjects;
  int FButtonSize = 29;
  Qt::Edge FAlign = Qt::TopEdge;
};
