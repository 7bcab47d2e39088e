/*
 * Keeps weak pointers to diagram actions plus extra rule callbacks, and runs them all from an idle
 * hook registered at construction. Actions deleted since the last pass are dropped first.
 */
#include "widgets/ActionUpdater.h"

#include "platform/WindowApplication.h"
#include "widgets/DiagramActions.h"

TActionUpdater::TActionUpdater(QObject* parent) : QObject(parent) {
  TIdleHooks::Add(this, [this] { UpdateNow(); });
}

void TActionUpdater::Add(TDiagramAction* action) { FActions.emplace_back(action); }

void TActionUpdater::AddRule(std::function<void()> rule) { FRules.push_back(std::move(rule)); }

void TActionUpdater::UpdateNow() {
  ++FUpdateCount;
  std::erase_if(FActions, [](const QPointer<TDiagramAction>& action) { return action.isNull(); });
  for (const QPointer<TDiagramAction>& action : FActions) action->Update();
  for (const auto& rule : FRules) rule();
}
