#pragma once
// The diagram's library-changed notification as a Qt signal. The diagram keeps plain
// pointers to its subscribers and has no way to drop one, so windows that may go before
// the diagram do not subscribe themselves: they connect to this notifier, a child of the
// diagram (one per diagram, made on first use), and Qt disconnects them when they go.

#include <QObject>
#include <memory>

class TvxDiagram;

class TDiagramNotifier : public QObject {
  Q_OBJECT
public:
  static TDiagramNotifier* Of(TvxDiagram* diagram);
  ~TDiagramNotifier() override;

Q_SIGNALS:
  void LibraryChanged();

private:
  explicit TDiagramNotifier(TvxDiagram* diagram);
  class TSubscription;
  std::unique_ptr<TSubscription> FSubscription;
};
