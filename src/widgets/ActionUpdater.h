#pragma once
// Runs the update rules of actions when the user interface falls idle: after any input
// (keys, mouse, wheel, focus, drops) one update is queued behind the events already waiting,
// however many events came in.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

class TDiagramAction;

class TActionUpdater : public QObject {
  Q_OBJECT
public:
  explicit TActionUpdater(QObject* parent = nullptr);
  ~TActionUpdater() override;

  void Add(TDiagramAction* action);
  // Another rule run with the actions (window state, captions).
  void AddRule(std::function<void()> rule);
  // Queues one update.
  void Schedule();
  // Runs every rule now.
  void UpdateNow();
  int UpdateCount() const { return FUpdateCount; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::vector<QPointer<TDiagramAction>> FActions;
  std::vector<std::function<void()>> FRules;
  QTimer FTimer;
  int FUpdateCount = 0;
};
