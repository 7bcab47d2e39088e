#pragma once
// The diagram's library-changed notification as a Qt signal: windows connect to this
// notifier, a child of the diagram (one per diagram, made on first use), and Qt
// disconnects them when they go. It is the diagram's one subscriber for all of them.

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
