#include "ActionFixture.h"

#include "widgets/ActionUpdater.h"
#include "widgets/DiagramActions.h"

#include <QCoreApplication>
#include <QKeyEvent>

TEST_F(ActionTest, InputQueuesOneUpdateOfEveryAction) {
  TActionUpdater updater;
  auto* del = new TDiagramDelete(&form);
  del->SetDiagram(diagram);
  updater.Add(del);
  int ruleRuns = 0;
  updater.AddRule([&] { ++ruleRuns; });
  TDiagramBlock* block = AddBlock(10, 10);
  block->SetSelected(true);
  QCoreApplication::processEvents();
  const int before = updater.UpdateCount();
  const int rulesBefore = ruleRuns;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &press);
  QCoreApplication::sendEvent(&form, &release);
  EXPECT_EQ(updater.UpdateCount(), before) << "not before the waiting events ran";
  QCoreApplication::processEvents();
  EXPECT_EQ(updater.UpdateCount(), before + 1);
  EXPECT_EQ(ruleRuns, rulesBefore + 1);
  EXPECT_TRUE(del->isEnabled());

  delete del;  // a removed action is dropped
  updater.UpdateNow();
  EXPECT_EQ(ruleRuns, rulesBefore + 2);
}
