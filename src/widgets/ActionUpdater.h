#pragma once
// Runs the update rules of a set of actions (and further rules of the window that owns
// them) in the application's idle hook, so menus and tool buttons show the diagram's state.

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class TDiagramAction;

class TActionUpdater : public QObject {
  Q_OBJECT
public:
  explicit TActionUpdater(QObject* parent = nullptr);

  void Add(TDiagramAction* action);
  // Another rule run with the actions (window state, captions).
  void AddRule(std::function<void()> rule);
  // Runs every rule now.
  void UpdateNow();
  int UpdateCount() const { return FUpdateCount; }

private:
  std::vector<QPointer<TDiagramAction>> FActions;
  std::vector<std::function<void()>> FRules;
  int FUpdateCount = 0;
};
