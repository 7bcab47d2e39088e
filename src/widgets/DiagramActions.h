#pragma once
// Commands bound to one diagram. Each action executes on the diagram when triggered and
// refreshes its enabled and checked state in Update, which the idle updater
// (ActionUpdater.h) runs whenever the user interface has been busy. Without a diagram an
// action is disabled and unchecked. A host program can use them without the designer.

#include "document/vxDiagram.h"
#include "elements/Arrows.h"

#include <QAction>
#include <QPointer>

class TCustomDiagramBlock;
class TCustomDiagramLine;

class TDiagramAction : public QAction {
  Q_OBJECT
  Q_PROPERTY(TvxDiagram* Diagram READ Diagram WRITE SetDiagram)
public:
  explicit TDiagramAction(QObject* parent = nullptr);

  // Held weakly: a diagram that goes away leaves the action without one.
  TvxDiagram* Diagram() const { return FDiagram; }
  void SetDiagram(TvxDiagram* diagram) { FDiagram = diagram; }

  // The update rule: disabled and unchecked without a diagram, else the action's own rule.
  void Update();
  // What triggering does (the checked state of a checkable action has already toggled).
  void Execute();

  // Hint and long hint ("Cut" and "Cut to clipboard"): tool tip and status tip.
  void SetHints(const QString& hint, const QString& longHint = {});

protected:
  virtual void ExecuteTarget(TvxDiagram& diagram) = 0;
  // Default: enabled.
  virtual void UpdateTarget(TvxDiagram& diagram);

private:
  QPointer<TvxDiagram> FDiagram;
};

// --- Selection helpers shared by the actions -------------------------------------------
namespace DiagramSelection {
// The selected controls in selection order.
std::vector<TDiagramControl*> Selected(const TvxDiagram& diagram);
// Selected blocks that are not groups.
std::vector<TCustomDiagramBlock*> PlainBlocks(const TvxDiagram& diagram);
std::vector<TCustomDiagramLine*> Lines(const TvxDiagram& diagram);
// The first selected control, replaced by its outermost group when it is a member; or nullptr.
TDiagramControl* First(const TvxDiagram& diagram);
// The first selected control that is not a group, or nullptr.
TDiagramControl* FirstNonGroup(const TvxDiagram& diagram);
TCustomDiagramBlock* FirstPlainBlock(const TvxDiagram& diagram);
// Whether the diagram is between gestures: browsing, no text open.
bool Idle(const TvxDiagram& diagram);
}  // namespace DiagramSelection

// Runs an edit command as one undo step: changes inside, then Modified and the labelled
// snapshot, once.
void CommitDiagramChange(TvxDiagram& diagram, const QString& undoLabel);

class TDiagramDelete : public TDiagramAction {
  Q_OBJECT
public:
  explicit TDiagramDelete(QObject* parent = nullptr);
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

class TDiagramSelectAll : public TDiagramAction {
  Q_OBJECT
public:
  using TDiagramAction::TDiagramAction;
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

namespace DiagramActionEnums {
Q_NAMESPACE
enum TKeepInsertingMode { kmNever, kmAlways, kmOnShiftPressed, kmLinesOnly };
Q_ENUM_NS(TKeepInsertingMode)
}  // namespace DiagramActionEnums
using DiagramActionEnums::TKeepInsertingMode;
using enum DiagramActionEnums::TKeepInsertingMode;

class TDiagramInsertBlock : public TDiagramAction {
  Q_OBJECT
  Q_PROPERTY(QString DControlID READ DControlID WRITE SetDControlID)
  Q_PROPERTY(DiagramActionEnums::TKeepInsertingMode KeepInsertingMode READ KeepInsertingMode WRITE SetKeepInsertingMode)
public:
  explicit TDiagramInsertBlock(QObject* parent = nullptr);
  QString DControlID() const { return FDControlID; }
  void SetDControlID(const QString& id) { FDControlID = id; }
  TKeepInsertingMode KeepInsertingMode() const { return FKeepInsertingMode; }
  void SetKeepInsertingMode(TKeepInsertingMode mode) { FKeepInsertingMode = mode; }
  // Whether the insert started now keeps inserting after each placement.
  bool KeepInserting() const;
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
private:
  QString FDControlID;
  TKeepInsertingMode FKeepInsertingMode = kmNever;
};

class TDiagramCancelInsert : public TDiagramAction {
  Q_OBJECT
public:
  explicit TDiagramCancelInsert(QObject* parent = nullptr);
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

class TDiagramEditText : public TDiagramAction {
  Q_OBJECT
public:
  explicit TDiagramEditText(QObject* parent = nullptr);
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

class TDiagramCut : public TDiagramAction {
  Q_OBJECT
public:
  explicit TDiagramCut(QObject* parent = nullptr);
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

class TDiagramCopy : public TDiagramAction {
  Q_OBJECT
public:
  explicit TDiagramCopy(QObject* parent = nullptr);
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

class TDiagramPaste : public TDiagramAction {
  Q_OBJECT
public:
  explicit TDiagramPaste(QObject* parent = nullptr);
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

// Shows or hides a ruler; checked while it shows.
class TDiagramViewRuler : public TDiagramAction {
  Q_OBJECT
public:
  TDiagramViewRuler(bool top, QObject* parent);
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
private:
  TDiagramRuler* Ruler(TvxDiagram& diagram) const;
  bool FTop;
};

class TDiagramViewTopRuler : public TDiagramViewRuler {
  Q_OBJECT
public:
  explicit TDiagramViewTopRuler(QObject* parent = nullptr) : TDiagramViewRuler(true, parent) {}
};

class TDiagramViewLeftRuler : public TDiagramViewRuler {
  Q_OBJECT
public:
  explicit TDiagramViewLeftRuler(QObject* parent = nullptr) : TDiagramViewRuler(false, parent) {}
};

class TDiagramGrid : public TDiagramAction {
  Q_OBJECT
public:
  explicit TDiagramGrid(QObject* parent = nullptr);
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

class TDiagramSetZoom : public TDiagramAction {
  Q_OBJECT
  Q_PROPERTY(int Zoom READ Zoom WRITE SetZoom)
public:
  explicit TDiagramSetZoom(QObject* parent = nullptr);
  int Zoom() const { return FZoom; }
  // Kept within 1..1000; the caption becomes "150%".
  void SetZoom(int zoom);
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
private:
  int FZoom = 0;
};

class TDiagramBlockPicture : public TDiagramAction {
  Q_OBJECT
public:
  using TDiagramAction::TDiagramAction;
  // Loads the file into every selected non-group block (".bmp" files as its bitmap, others
  // as its picture). The file is read once first: a file that cannot be read changes nothing.
  static void LoadPicture(TvxDiagram& diagram, const QString& fileName);
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

class TDiagramShapeColor : public TDiagramAction {
  Q_OBJECT
public:
  using TDiagramAction::TDiagramAction;
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

class TDiagramLineColor : public TDiagramAction {
  Q_OBJECT
public:
  using TDiagramAction::TDiagramAction;
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

class TDiagramArrowShape : public TDiagramAction {
  Q_OBJECT
  Q_PROPERTY(LineEnums::TArrowShape Shape READ Shape WRITE SetShape)
  Q_PROPERTY(bool Source READ Source WRITE SetSource)
public:
  explicit TDiagramArrowShape(QObject* parent = nullptr);
  TArrowShape Shape() const { return FShape; }
  void SetShape(TArrowShape shape) { FShape = shape; }
  bool Source() const { return FSource; }
  void SetSource(bool source) { FSource = source; }
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
private:
  TLineArrow* Arrow(TCustomDiagramLine* line) const;
  TArrowShape FShape = asNone;
  bool FSource = false;
};

class TDiagramBringToFront : public TDiagramAction {
  Q_OBJECT
public:
  using TDiagramAction::TDiagramAction;
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

class TDiagramSendToBack : public TDiagramAction {
  Q_OBJECT
public:
  using TDiagramAction::TDiagramAction;
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

class TDiagramControlFont : public TDiagramAction {
  Q_OBJECT
public:
  using TDiagramAction::TDiagramAction;
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

// Gradient and shadow settings edit what the first selected plain block holds and give
// every selected plain block a copy; enabled only while such a block is selected.
class TDiagramGradientSetting : public TDiagramAction {
  Q_OBJECT
public:
  using TDiagramAction::TDiagramAction;
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

class TDiagramShadow : public TDiagramAction {
  Q_OBJECT
public:
  using TDiagramAction::TDiagramAction;
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

// Undo and redo. Disabled while a drag, an insert or text editing is in progress, when the
// snapshot taken at its end would be lost.
class TDiagramUndoAction : public TDiagramAction {
  Q_OBJECT
public:
  using TDiagramAction::TDiagramAction;
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

class TDiagramRedoAction : public TDiagramAction {
  Q_OBJECT
public:
  using TDiagramAction::TDiagramAction;
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
};

class TDiagramConnectionId : public TDiagramAction {
  Q_OBJECT
  Q_PROPERTY(QString ConnectionLineID READ ConnectionLineID WRITE SetConnectionLineID)
public:
  explicit TDiagramConnectionId(QObject* parent = nullptr);
  QString ConnectionLineID() const { return FConnectionLineID; }
  void SetConnectionLineID(const QString& id) { FConnectionLineID = id; }
protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;
private:
  QString FConnectionLineID;
};
