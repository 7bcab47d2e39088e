// Records the diagram's writer keeps per element: every change of what an element writes
// must make the element forget its record. The suite runs in checking mode (tests/support),
// where a reused record that differs from a fresh write raises std::logic_error.
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/DiagramLayers.h"
#include "elements/GroupBlocks.h"
#include "elements/Lines.h"
#include "elements/LinkPoints.h"
#include "platform/Collection.h"
#include "platform/Published.h"
#include "platform/StreamRecordCache.h"
#include "support/PublishedSettings.h"

#include <QMetaEnum>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A block with a setting whose setter forgets to tell anyone: the checking mode must catch it.
class TCarelessBlock : public TDiagramBlock {
  Q_OBJECT
  Q_PROPERTY(int Careless READ Careless WRITE SetCareless)
public:
  using TDiagramBlock::TDiagramBlock;
  int Careless() const { return FCareless; }
  // The field changes without notice, so the kept record stays and the next save in checking mode
  // throws, as the last test expects.
  void SetCareless(int value) { FCareless = value; }

private:
  int FCareless = 0;
};

class StreamRecordTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeDiagramLibrary();
    FDiagram = Create<TvxDiagram>(&FOwner);
  }

  template <typename T = TDiagramBlock>
  T* AddBlock(double left, double top) {
    auto* block = Create<T>(&FOwner);
    block->SetBoundsRect({left, top, left + 80, top + 50});
    // Link point 1 points right at (100, 50) and link point 0 points up at (50, 0); Anchor joins
    // the source to point 1 and the target to point 0.
    block->LinkPoints()->Add(50, 0, aoUp);
    block->LinkPoints()->Add(100, 50, aoRight);
    block->SetDiagram(FDiagram);
    return block;
  }

  TDiagramLine* Link(TDiagramBlock* from, TDiagramBlock* to) {
    auto* line = Create<TDiagramLine>(&FOwner);
    line->SetDiagram(FDiagram);
    Anchor(line, from, to);
    return line;
  }

  static void Anchor(TCustomDiagramLine* line, TDiagramControl* from, TDiagramControl* to) {
    line->SourceLinkPoint()->SetAnchor(from);
    line->SourceLinkPoint()->SetAnchorIndex(1);
    line->TargetLinkPoint()->SetAnchor(to);
    line->TargetLinkPoint()->SetAnchorIndex(0);
  }

  // Saves twice around change; the second save reuses every record still kept.
  void ExpectSavedAfter(const std::function<void()>& change, const std::string& what) {
    // The first save fills every element's record; the second reuses whichever records the change
    // left.
    FDiagram->SaveToBytes(false);
    change();
    try {
      FDiagram->SaveToBytes(false);
    } catch (const std::logic_error& error) {
      ADD_FAILURE() << what << ": " << error.what();
      // Records are dropped after a failure so that the stale one does not also fail every later
      // case.
      FDiagram->StreamRecordsChanged();  // start afresh for the next case
    }
  }

  // A non-empty record means the next save would reuse the element's record instead of writing it
  // afresh.
  bool Kept(TDiagramControl* control) const { return !control->KeptStreamRecord(&FOwner).isEmpty(); }

  QWidget FOwner;
  TvxDiagram* FDiagram = nullptr;
};

// --- Every published setting of every element class ---------------------------------------

TEST_F(StreamRecordTest, EverySettingOfEveryElementClassReachesItsKeptRecord) {
  const char* classes[] = {"TDiagramBlock", "TTextBlock",       "TPolygonBlock", "TDiagramLine",
                           "TDiagramPolyLine", "TDiagramSideLine", "TDiagramArc",   "TDiagramBezier", "TGroupBlock"};
  for (const char* className : classes) {
    SCOPED_TRACE(className);
    auto* block = AddBlock(40, 40);
    auto* other = AddBlock(300, 200);
    const TRegisteredClass* registered = FindClass(QString::fromLatin1(className));
    ASSERT_NE(registered, nullptr);
    auto* control = qobject_cast<TDiagramControl*>(registered->Factory(&FOwner));
    ASSERT_NE(control, nullptr);
    control->SetDiagram(FDiagram);
    // Lines are anchored between the two blocks, groups take both blocks as members, and other
    // blocks get bounds, text and a third link point. This lets the settings of those sub-objects
    // be reached too.
    if (auto* line = qobject_cast<TCustomDiagramLine*>(control)) {
      Anchor(line, block, other);
    } else if (auto* group = qobject_cast<TGroupBlock*>(control)) {
      group->Members()->Add(block);
      group->Members()->Add(other);
    } else if (auto* b = qobject_cast<TCustomDiagramBlock*>(control)) {
      b->SetBoundsRect({100, 300, 180, 360});
      b->Strings()->SetText(QStringLiteral("text"));
      b->LinkPoints()->Add(0, 50, aoLeft);
    }
    // One text cell gives the walk a cell's settings to reach as well.
    control->TextCells()->Add();
    std::vector<QString> settings;
    CollectSettings(control, QString(), settings);
    EXPECT_GE(settings.size(), qobject_cast<TGroupBlock*>(control) ? 4u : 30u);  // the walk reached them
    for (const QString& path : settings) {
      const QStringList parts = path.split(u'.');
      ExpectSavedAfter(
          [&] {
            QObject* holder = Resolve(control, parts);
            if (!holder) return;
            const TPublishedProperty* p = FindPublishedProperty(holder->metaObject(), parts.last());
            // OtherValue is written so that every setting actually changes; a holder or property
            // that cannot be found is passed over.
            if (p) p->Meta.write(holder, OtherValue(*p, p->Meta.read(holder)));
          },
          std::string(className) + "." + path.toStdString());
    }
    // Clearing between classes gives each class an empty diagram.
    FDiagram->Clear();
  }
}

// --- Changes that reach a record from outside its element ---------------------------------

TEST_F(StreamRecordTest, RenamesRemovalsGroupsAndLayersReachTheRecordsThatNameThem) {
  auto* a = AddBlock(40, 40);
  auto* b = AddBlock(300, 40);
  auto* c = AddBlock(40, 300);
  TDiagramLine* line = Link(a, b);
  TDiagramLayer* layer = FDiagram->Layers()->Add(QStringLiteral("Top"));
  // Putting c on the layer gives a record that names the layer, which the layer rename and layer
  // removal must reach.
  c->SetLayerName(QStringLiteral("Top"));

  // The line names b as its anchor, so renaming or freeing b must also drop the line's record.
  ExpectSavedAfter([&] { b->SetName(QStringLiteral("Renamed")); }, "rename of a linked block");
  ExpectSavedAfter([&] { layer->SetLayerName(QStringLiteral("Front")); }, "layer rename");
  ExpectSavedAfter(
      [&] {
        FDiagram->UnselectAll();
        a->SetSelected(true);
        c->SetSelected(true);
        FDiagram->GroupSelectedBlocks();
      },
      "grouping");
  ExpectSavedAfter([&] { c->SetName(QStringLiteral("Member")); }, "rename of a group member");
  ExpectSavedAfter([&] { FDiagram->UngroupSelectedBlocks(); }, "ungrouping");
  ExpectSavedAfter([&] { Free(b); }, "removal of a linked block");
  ExpectSavedAfter([&] { FDiagram->Layers()->Clear(); }, "removal of a layer");
  ExpectSavedAfter([&] { line->SetName(QStringLiteral("Line9")); }, "rename of the line");
  ExpectSavedAfter([&] { FDiagram->SetZoom(150); }, "zoom");
  ExpectSavedAfter([&] { a->LinkPoints()->Add(0, 50, aoLeft); }, "link point added");
  ExpectSavedAfter([&] { a->LinkPoints()->Delete(0); }, "link point deleted");
  ExpectSavedAfter([&] { a->TextCells()->Add(); }, "text cell added");
  ExpectSavedAfter([&] { a->TextCells()->Delete(0); }, "text cell deleted");
  ExpectSavedAfter([&] { line->Handles()->Delete(line->Handles()->Count() - 1); }, "line handle deleted");
  ExpectSavedAfter([&] { FDiagram->DiagramFont()->SetSize(17); }, "diagram font");
}

TEST_F(StreamRecordTest, OnlyChangedElementsWriteAgain) {
  auto* a = AddBlock(40, 40);
  auto* b = AddBlock(300, 40);
  auto* far = AddBlock(40, 400);
  TDiagramLine* line = Link(a, b);
  const QByteArray first = FDiagram->SaveToBytes(false);
  for (TDiagramControl* control : {static_cast<TDiagramControl*>(a), static_cast<TDiagramControl*>(b),
                                   static_cast<TDiagramControl*>(far), static_cast<TDiagramControl*>(line)})
    EXPECT_TRUE(Kept(control)) << control->objectName().toStdString();

  a->MoveBy(10, 0);  // the line follows its anchor
  EXPECT_FALSE(Kept(a));
  EXPECT_FALSE(Kept(line));
  EXPECT_TRUE(Kept(b));
  EXPECT_TRUE(Kept(far));
  const QByteArray second = FDiagram->SaveToBytes(false);
  EXPECT_NE(first, second);
  a->MoveBy(-10, 0);
  // After moving back, the records written afresh must equal the first save byte for byte.
  EXPECT_EQ(FDiagram->SaveToBytes(false), first);
}

TEST_F(StreamRecordTest, ElementsReadBackFromAnUndoSnapshotKeepTheirRecords) {
  auto* a = AddBlock(40, 40);
  auto* b = AddBlock(300, 40);
  Link(a, b);
  // With the stack cleared, Undo returns exactly to the state saved in before.
  FDiagram->ClearUndoStack();
  const QByteArray before = FDiagram->SaveToBytes(false);
  a->MoveBy(25, 0);
  FDiagram->PushUndoStack(QStringLiteral("move"));
  // Undo reads the elements back from the snapshot; they must come with kept records and still
  // save to the same bytes.
  FDiagram->Undo();
  ASSERT_EQ(FDiagram->DControlCount(), 3);
  for (int i = 0; i < FDiagram->DControlCount(); ++i)
    EXPECT_TRUE(Kept(FDiagram->DControls(i))) << FDiagram->DControls(i)->objectName().toStdString();
  EXPECT_EQ(FDiagram->SaveToBytes(false), before);
  FDiagram->Redo();
  FDiagram->DControls(0)->MoveBy(0, 5);
  ExpectSavedAfter([&] { FDiagram->DControls(1)->SetName(QStringLiteral("Other")); }, "rename after redo");
}

TEST_F(StreamRecordTest, CheckingModeCatchesASetterThatTellsNobody) {
  auto* careless = AddBlock<TCarelessBlock>(40, 40);
  FDiagram->SaveToBytes(false);
  careless->SetCareless(5);
  // The careless setter left the old record in place, so the reused record differs from a fresh
  // write and the save throws.
  EXPECT_THROW(FDiagram->SaveToBytes(false), std::logic_error);
}

}  // namespace

#include "StreamRecordTest.moc"
