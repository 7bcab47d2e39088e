/*
 * Checks that TActionUpdater folds several input events into one pass over its actions and rules,
 * and stops touching an action once that action is deleted. Also checks that an exception thrown
 * while a command runs reaches the application exception handler instead of escaping trigger.
 */
#include "ActionFixture.h"

#include "platform/Exceptions.h"
#include "platform/WindowApplication.h"
#include "widgets/ActionUpdater.h"
#include "widgets/DiagramActions.h"

#include <QCoreApplication>
#include <QKeyEvent>

TEST_F(ActionTest, InputLeadsToOneUpdateOfEveryAction) {
  TActionUpdater updater;
  auto* del = new TDiagramDelete(&form);
  del->SetDiagram(diagram);
  updater.Add(del);
  int ruleRuns = 0;
  updater.AddRule([&] { ++ruleRuns; });
  TDiagramBlock* block = AddBlock(10, 10);
  block->SetSelected(true);
  // Pending events from adding and selecting the block are handled first, so the baseline counts
  // already include their updates.
  QCoreApplication::processEvents();
  const int before = updater.UpdateCount();
  const int rulesBefore = ruleRuns;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  // Both Shift events go straight to the form. After the next processEvents, the updater must have
  // run exactly once for the pair.
  QCoreApplication::sendEvent(&form, &press);
  QCoreApplication::sendEvent(&form, &release);
  QCoreApplication::processEvents();
  EXPECT_EQ(updater.UpdateCount(), before + 1) << "one update for both events";
  EXPECT_EQ(ruleRuns, rulesBefore + 1);
  EXPECT_TRUE(del->isEnabled());

  // After the action is deleted, UpdateNow still runs the rule, so the count rises by one more.
  delete del;  // a removed action is dropped
  updater.UpdateNow();
  EXPECT_EQ(ruleRuns, rulesBefore + 2);
}

TEST_F(ActionTest, FailingCommandGoesToTheExceptionHandler) {
  QStringList shown;
  const TExceptionHandler previous =
      SetApplicationExceptionHandler([&](const std::exception& error) { shown << QString::fromUtf8(error.what()); });
  TDiagramDelete del;
  del.SetDiagram(diagram);
  TDiagramBlock* block = AddBlock(10, 10);
  // Removal throws, so the delete command fails inside trigger. The hook and the previous handler
  // are both restored before the check so the rest of the suite is unaffected.
  diagram->OnRemoveDControl = [](TvxDiagram*, TDiagramControl*) { throw Exception(QStringLiteral("refused")); };
  block->SetSelected(true);
  del.Update();
  del.trigger();
  diagram->OnRemoveDControl = nullptr;
  SetApplicationExceptionHandler(previous);
  EXPECT_EQ(shown, QStringList{QStringLiteral("refused")});
}
