// Every published setting of every family kind reaches the record the diagram's writer keeps
// for the element (the suite runs in the stream record checking mode, where a reused record
// that differs from a fresh write raises std::logic_error).

#include "FamilyKindsTable.h"

#include "document/ControlRegistry.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/Lines.h"
#include "families/DiagramFamilies.h"
#include "support/PublishedSettings.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Each instantiated case is named after its row's ID, so a failure report names the kind whose
// setting broke.
std::string RowName(const ::testing::TestParamInfo<TKindRow>& info) { return info.param.Id; }

struct FamilyStreamRecords : ::testing::TestWithParam<TKindRow> {
  static void SetUpTestSuite() { RegisterDiagramFamilies(); }
  QWidget form;
  // Each test gets its own form and diagram as fixture members, so records kept by one kind's
  // diagram never meet another kind's.
  TvxDiagram* diagram = Create<TvxDiagram>(&form);
};

TEST_P(FamilyStreamRecords, EverySettingReachesTheKeptRecord) {
  TDiagramControl* control = CreateDControlByID(diagram, QString::fromLatin1(GetParam().Id));
  control->SetDiagram(diagram);
  // A line is saved with both ends anchored, so its settings are written as they are for a
  // connected line: anchor index 3 of the first block and 2 of the second, with the second block
  // moved to the right of the first.
  if (auto* line = qobject_cast<TCustomDiagramLine*>(control)) {
    auto* from = CreateDControlByID(diagram, QStringLiteral("TFlowActionBlock"));
    auto* to = CreateDControlByID(diagram, QStringLiteral("TFlowDecisionBlock"));
    for (TDiagramControl* block : {from, to}) block->SetDiagram(diagram);
    qobject_cast<TCustomDiagramBlock*>(to)->SetLeft(300);
    line->SourceLinkPoint()->SetAnchor(from);
    line->SourceLinkPoint()->SetAnchorIndex(3);
    line->TargetLinkPoint()->SetAnchor(to);
    line->TargetLinkPoint()->SetAnchorIndex(2);
  } else if (auto* block = qobject_cast<TCustomDiagramBlock*>(control)) {
    block->SetBoundsRect({100, 100, 180, 160});
    block->DefaultTextCell()->SetText(QStringLiteral("text"));
  }
  std::vector<QString> settings;
  CollectSettings(control, QString(), settings);
  // Fewer than 30 dotted paths would mean the walk stopped at the element's top level instead of
  // descending into its nested settings.
  EXPECT_GE(settings.size(), 30u) << "the walk reached them";
  for (const QString& path : settings) {
    const QStringList parts = path.split(u'.');
    // Saving first brings the kept record up to date with the current state, so the change made
    // next is the only thing the following save can miss.
    diagram->SaveToBytes(false);
    QObject* holder = Resolve(control, parts);
    // A path whose holder cannot be resolved is skipped, as is a name that is not a published
    // property of its holder; only settings actually changed are checked.
    if (!holder) continue;
    if (const TPublishedProperty* p = FindPublishedProperty(holder->metaObject(), parts.last()))
      p->Meta.write(holder, OtherValue(*p, p->Meta.read(holder)));
    try {
      diagram->SaveToBytes(false);
    } catch (const std::logic_error& error) {
      ADD_FAILURE() << path.toStdString() << ": " << error.what();
      // After a reported mismatch the records are marked changed, so the next path is checked on
      // its own and does not report this path's stale record again.
      diagram->StreamRecordsChanged();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Registered, FamilyStreamRecords, ::testing::ValuesIn(FamilyKindRows()), RowName);

}  // namespace
