/*
 * Turns the diagram's library-changed notifications into a Qt signal. Of looks for the notifier
 * among the diagram's direct children or makes one. The notifier's owned subscription emits
 * LibraryChanged for each deLibraryChanged event and ignores all others.
 */
#include "widgets/DiagramNotifier.h"

#include "document/vxDiagram.h"

class TDiagramNotifier::TSubscription : public IDiagramSubscriber {
public:
  explicit TSubscription(TDiagramNotifier& notifier) : FNotifier(notifier) {}
  void DgrNotification(const TDgrNotificationInfo& info) override {
    if (info.Event == deLibraryChanged) Q_EMIT FNotifier.LibraryChanged();
  }

private:
  TDiagramNotifier& FNotifier;
};

// A child of the diagram: it and its subscription go only when the diagram goes.
TDiagramNotifier::TDiagramNotifier(TvxDiagram* diagram)
    : QObject(diagram), FSubscription(std::make_unique<TSubscription>(*this)) {
  setObjectName(QStringLiteral("__DiagramNotifier"));
  diagram->AddSubscriber(FSubscription.get());
}

TDiagramNotifier::~TDiagramNotifier() = default;

TDiagramNotifier* TDiagramNotifier::Of(TvxDiagram* diagram) {
  if (!diagram) return nullptr;
  // The object name is the key, so a second call returns the same notifier instead of subscribing
  // again.
  auto* notifier = diagram->findChild<TDiagramNotifier*>(QStringLiteral("__DiagramNotifier"), Qt::FindDirectChildrenOnly);
  return notifier ? notifier : new TDiagramNotifier(diagram);
}
