#include "widgets/ActionUpdater.h"

#include "widgets/DiagramActions.h"

#include <QCoreApplication>
#include <QEvent>

TActionUpdater::TActionUpdater(QObject* parent) : QObject(parent) {
  FTimer.setSingleShot(true);
  FTimer.setInterval(0);
  connect(&FTimer, &QTimer::timeout, this, &TActionUpdater::UpdateNow);
  QCoreApplication::instance()->installEventFilter(this);
}

TActionUpdater::~TActionUpdater() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void TActionUpdater::Add(TDiagramAction* action) { FActions.emplace_back(action); }

void TActionUpdater::AddRule(std::function<void()> rule) { FRules.push_back(std::move(rule)); }

void TActionUpdater::Schedule() {
  if (!FTimer.isActive()) FTimer.start();
}

void TActionUpdater::UpdateNow() {
  FTimer.stop();
  ++FUpdateCount;
  std::erase_if(FActions, [](const QPointer<TDiagramAction>& action) { return action.isNull(); });
  for (const QPointer<TDiagramAction>& action : FActions) action->Update();
  for (const auto& rule : FRules) rule();
}

bool TActionUpdater::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
    case QEvent::Drop:
    case QEvent::Shortcut:
      Schedule();
      break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}
