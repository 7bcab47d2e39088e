/*
 * Exercises the diagram's core behaviour through its public calls: automatic naming, lookup, the
 * paint-order and per-kind lists, event order, update batching, capabilities from restrictions,
 * layers and design mode, zoom, hit testing, hints, subscribers, Assign and teardown. Most tests
 * use DiagramFixture, which builds one diagram on a form and adds elements owned by that form. The
 * remaining tests set up their own form and diagram. Elements join a diagram only through
 * SetDiagram, and Add calls it after the optional SetName, so a given name is already in place
 * when insertion events fire.
 */
#include "document/vxDiagram.h"
#include "elements/DiagramLayers.h"
#include "platform/Exceptions.h"
#include "support/TestElements.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// form is declared before diagram, so it is constructed first and destroyed last; the diagram and
// every element Add makes are created with the form as their owner.
struct DiagramFixture : ::testing::Test {
  QWidget form;
  // Initialized from &form, so this member must stay declared after form.
  TvxDiagram* diagram = Create<TvxDiagram>(&form);

  template <class T>
  T* Add(const QString& name = QString()) {
    // The element belongs to the form but is not in the diagram until SetDiagram below.
    T* element = Create<T>(&form);
    // An empty name is left to the diagram, which gives the class-derived base plus the first free
    // counter on insertion.
    if (!name.isEmpty()) element->SetName(name);
    // Insertion happens here, after naming, so the event handlers see the chosen name.
    element->SetDiagram(diagram);
    return element;
  }
};

using DiagramNaming = DiagramFixture;

// Counters start at 1 for each base and are reused: freeing TestBlock1 makes 1 the first free
// counter again, while lines count separately under TestLine.
TEST_F(DiagramNaming, NewElementsTakeTheFirstFreeCounter) {
  auto* b1 = Add<TTestBlock>();
  auto* b2 = Add<TTestBlock>();
  EXPECT_EQ(b1->Name(), "TestBlock1");
  EXPECT_EQ(b2->Name(), "TestBlock2");
  Free(b1);
  EXPECT_EQ(Add<TTestBlock>()->Name(), "TestBlock1");
  EXPECT_EQ(Add<TTestLine>()->Name(), "TestLine1");
}

// Searches of one base resume where the last one stopped, but never past a name that became
// free since: freed, renamed (also behind SetName's back) or moved to another owner. (More
// elements than a search reads whole each time.)
TEST_F(DiagramNaming, ResumedSearchesStillFindNamesThatBecameFree) {
  // 80 blocks are more than one search reads whole, so later searches resume partway through the
  // counters.
  std::vector<TTestBlock*> blocks;
  for (int i = 0; i < 80; ++i) blocks.push_back(Add<TTestBlock>());
  EXPECT_EQ(blocks.back()->Name(), "TestBlock80");
  // FindCompName only proposes a name and takes nothing, so asking twice gives TestBlock81 both
  // times.
  EXPECT_EQ(diagram->FindCompName(blocks[0], QString()), "TestBlock81");
  EXPECT_EQ(diagram->FindCompName(blocks[0], QString()), "TestBlock81");  // not taken in between
  // Index 4 holds TestBlock5; freeing it opens counter 5 below where the search stopped, and the
  // next new block must still find it.
  Free(blocks[4]);
  EXPECT_EQ(Add<TTestBlock>()->Name(), "TestBlock5");
  // Renaming through SetName frees counter 7.
  blocks[6]->SetName(QStringLiteral("Elsewhere"));
  EXPECT_EQ(Add<TTestBlock>()->Name(), "TestBlock7");
  // setObjectName goes past SetName, yet counter 9 must still come out free.
  blocks[8]->setObjectName(QStringLiteral("Raw"));
  EXPECT_EQ(Add<TTestBlock>()->Name(), "TestBlock9");
  QObject other;
  // Moved to another owner but still listed in the diagram, TestBlock11 stays taken.
  blocks[10]->setParent(&other);
  EXPECT_EQ(diagram->FindCompName(blocks[0], QString()), "TestBlock81");  // still listed: taken
  // Leaving the diagram as well frees counter 11.
  blocks[10]->SetDiagram(nullptr);
  EXPECT_EQ(Add<TTestBlock>()->Name(), "TestBlock11");
  // With 5, 7, 9 and 11 filled again, the next free counter is 81.
  EXPECT_EQ(Add<TTestBlock>()->Name(), "TestBlock81");
  // Freed explicitly because it no longer belongs to the form.
  Free(blocks[10]);
}

// Any child of the form with a matching object name takes its counter, even one that is not a
// diagram element.
TEST_F(DiagramNaming, ComponentsOfTheFormCountAsTaken) {
  QObject other(&form);
  other.setObjectName(QStringLiteral("TestBlock1"));
  EXPECT_EQ(Add<TTestBlock>()->Name(), "TestBlock2");
  // An explicit base replaces the class-derived one: Shape gives Shape1 whatever the element's
  // class.
  EXPECT_EQ(diagram->FindCompName(diagram->DControls(0), QStringLiteral("Shape")), "Shape1");
}

// Elements owned elsewhere (no owner the naming searches) take a candidate by their name
// alone: letter case ignored, and only the exact decimal form of the counter.
TEST_F(DiagramNaming, ElementsOwnedElsewhereTakeTheirExactCounters) {
  // Only TestBlock1 and testblock2 match counters of base TestBlock; the leading zero in
  // TestBlock04 and the extra characters in TestBlock3x and TestBlockX5 take nothing, so 3 is the
  // first free counter.
  for (const char* name : {"TestBlock1", "testblock2", "TestBlock04", "TestBlock3x", "TestBlockX5", "Other3"}) {
    // The cast picks the null-owner overload, so the element has no owner the naming searches.
    auto* element = Create<TTestBlock>(static_cast<QObject*>(nullptr));
    element->SetName(QString::fromLatin1(name));
    element->SetDiagram(diagram);
  }
  auto* fresh = Create<TTestBlock>(static_cast<QObject*>(nullptr));
  // fresh is never inserted, so asking for its name takes nothing.
  EXPECT_EQ(diagram->FindCompName(fresh, QString()), "TestBlock3");
  // Other3 takes counter 3 for base Other, leaving 1 free.
  EXPECT_EQ(diagram->FindCompName(fresh, QStringLiteral("Other")), "Other1");
  // The result keeps the caller's letter case while matching ignores it: TestBlock1 and testblock2
  // still take 1 and 2.
  EXPECT_EQ(diagram->FindCompName(fresh, QStringLiteral("TESTBLOCK")), "TESTBLOCK3");
  Free(fresh);
  while (diagram->DControlCount() > 0) Free(diagram->DControls(0));
}

// FindDControl finds an element of any kind, FindBlock only blocks, and both match names ignoring
// case; a line's name gives nullptr from FindBlock.
TEST_F(DiagramNaming, LookupIgnoresCase) {
  auto* block = Add<TTestBlock>();
  auto* line = Add<TTestLine>();
  EXPECT_EQ(diagram->FindDControl(QStringLiteral("testblock1")), block);
  EXPECT_EQ(diagram->FindBlock(QStringLiteral("TESTBLOCK1")), block);
  EXPECT_EQ(diagram->FindBlock(QStringLiteral("TestLine1")), nullptr);
  EXPECT_EQ(diagram->FindDControl(QStringLiteral("testline1")), line);
  EXPECT_EQ(diagram->FindDControl(QStringLiteral("nothing")), nullptr);
}

// CreateControl builds the element owned by the diagram's form, lets OnBeforeCreateControl replace
// the base, names it and records the id, but leaves it outside the diagram.
TEST_F(DiagramNaming, CreateControlNamesButDoesNotInsert) {
  RegisterClass<TTestBlock>();
  QString askedFor;
  // The handler receives the id given to CreateControl and may overwrite base through the
  // reference.
  diagram->OnBeforeCreateControl = [&](TvxDiagram*, const QString& id, QString& base) {
    askedFor = id;
    base = QStringLiteral("Decision");
  };
  TDiagramControl* made = diagram->CreateControl(&TTestBlock::staticMetaObject, QStringLiteral("flowDecision"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(askedFor, "flowDecision");
  EXPECT_EQ(made->Name(), "Decision1");
  EXPECT_EQ(made->DControlID(), "flowDecision");
  EXPECT_EQ(made->Diagram(), nullptr);
  EXPECT_EQ(made->parent(), &form);
  // A null class gives nullptr rather than an exception.
  EXPECT_EQ(diagram->CreateControl(nullptr, QString()), nullptr);
}

using DiagramLists = DiagramFixture;

// DControls keeps paint order across both kinds, while Blocks and Links list each kind separately.
TEST_F(DiagramLists, PaintOrderAndKinds) {
  auto* a = Add<TTestBlock>();
  auto* line = Add<TTestLine>();
  auto* b = Add<TTestBlock>();
  ASSERT_EQ(diagram->DControlCount(), 3);
  EXPECT_EQ(diagram->DControls(0), a);
  EXPECT_EQ(diagram->DControls(2), b);
  EXPECT_EQ(diagram->BlockCount(), 2);
  EXPECT_EQ(diagram->LinkCount(), 1);
  EXPECT_EQ(diagram->Links(0), line);
  // BringToFront moves an element to the last index and SendToBack to index 0.
  a->BringToFront();
  EXPECT_EQ(diagram->DControls(2), a);
  b->SendToBack();
  EXPECT_EQ(diagram->DControls(0), b);
  // Detaching removes the line from both lists.
  line->SetDiagram(nullptr);
  EXPECT_EQ(diagram->LinkCount(), 0);
  EXPECT_EQ(diagram->DControlCount(), 2);
}

// Any index outside 0..Count-1, negatives included, throws EListError; with nothing selected even
// index 0 is out of range.
TEST_F(DiagramLists, IndexedAccessIsRangeChecked) {
  Add<TTestBlock>();
  EXPECT_THROW(diagram->DControls(1), EListError);
  EXPECT_THROW(diagram->DControls(-1), EListError);
  EXPECT_THROW(diagram->Blocks(5), EListError);
  EXPECT_THROW(diagram->Links(0), EListError);
  EXPECT_THROW(diagram->Selecteds(0), EListError);
}

// A line whose two ends are anchored to link points of a and b links them in either argument
// order.
TEST_F(DiagramLists, LinkBetweenBlocksInEitherDirection) {
  auto* a = Add<TTestBlock>();
  auto* b = Add<TTestBlock>();
  a->LinkPoints()->Add(0, 50, aoLeft);
  b->LinkPoints()->Add(100, 50, aoRight);
  auto* line = Add<TTestLine>();
  line->LinkPoints()->Point(0)->SetAnchorLink(a->LinkPoints()->Point(0));
  line->LinkPoints()->Point(1)->SetAnchorLink(b->LinkPoints()->Point(0));
  EXPECT_EQ(diagram->LinkBetweenBlocks(a, b), line);
  EXPECT_EQ(diagram->LinkBetweenBlocks(b, a), line);
  EXPECT_TRUE(diagram->AreBlocksLinked(b, a));
  // A null block finds no link.
  EXPECT_EQ(diagram->LinkBetweenBlocks(a, nullptr), nullptr);
  // A link point counts the line ends anchored to it.
  EXPECT_EQ(a->LinkPoints()->Point(0)->AnchoredCount(), 1);
}

// Freeing a block clears the anchor of each line end on it, resets its index to -1 and marks the
// line's last change as a removal.
TEST_F(DiagramLists, RemovingABlockDetachesTheLinesAnchoredToIt) {
  auto* a = Add<TTestBlock>();
  a->LinkPoints()->Add(0, 50, aoLeft);
  auto* line = Add<TTestLine>();
  line->LinkPoints()->Point(0)->SetAnchorLink(a->LinkPoints()->Point(0));
  Free(a);
  EXPECT_EQ(line->LinkPoints()->Point(0)->Anchor(), nullptr);
  EXPECT_EQ(line->LinkPoints()->Point(0)->AnchorIndex(), -1);
  EXPECT_EQ(line->LastChange, acRemoval);
}

// Records the diagram's events as text in firing order; tests call Hook after any setup whose
// events must not be recorded.
struct EventLog : DiagramFixture {
  QStringList log;
  void Hook() {
    diagram->OnInsertDControl = [&](TvxDiagram*, TDiagramControl* c) { log << "insert " + c->Name(); };
    diagram->OnInsertBlock = [&](TvxDiagram*, TDiagramControl* c) { log << "block " + c->Name(); };
    diagram->OnInsertLink = [&](TvxDiagram*, TDiagramControl* c) { log << "line " + c->Name(); };
    diagram->OnRemoveDControl = [&](TvxDiagram*, TDiagramControl* c) { log << "remove " + c->Name(); };
    diagram->OnModified = [&](TvxDiagram*) { log << "modified"; };
  }
};

// Each insertion fires the kind-specific event before the general one, and each of the two is
// followed by modified.
TEST_F(EventLog, InsertEventsFireKindFirstThenElement) {
  Hook();
  Add<TTestBlock>(QStringLiteral("B"));
  Add<TTestLine>(QStringLiteral("L"));
  EXPECT_EQ(log, (QStringList{"block B", "modified", "insert B", "modified", "line L", "modified", "insert L",
                              "modified"}));
}

TEST_F(EventLog, NothingFiresWhileLoadingAndNoRemovalWhileDestroying) {
  Hook();
  // While csLoading, insertion fires nothing and leaves the element unnamed.
  diagram->SetComponentState(csLoading);
  auto* quiet = Add<TTestBlock>();
  EXPECT_TRUE(log.isEmpty());
  EXPECT_TRUE(quiet->Name().isEmpty()) << "names are given after loading";
  // Loaded gives the names that loading held back.
  diagram->Loaded();
  EXPECT_EQ(quiet->Name(), "TestBlock1");
  // Inside an internal update the insert events still fire but OnModified stays silent.
  diagram->BeginInternalUpdate();
  Add<TTestBlock>(QStringLiteral("B2"));
  diagram->EndInternalUpdate();
  EXPECT_EQ(log, (QStringList{"block B2", "insert B2"})) << "internal updates keep Modified silent";
  log.clear();
  // Destroying the diagram fires no removal for its elements, so the log stays empty.
  Free(diagram);
  // Cleared so nothing later in the test uses the freed diagram.
  diagram = nullptr;
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(EventLog, RemovalFiresRemoveThenModified) {
  auto* b = Add<TTestBlock>(QStringLiteral("B"));
  // Hooked after Add, so only the removal's events are logged: remove, then modified.
  Hook();
  Free(b);
  EXPECT_EQ(log, (QStringList{"remove B", "modified"}));
}

using UpdateBatching = DiagramFixture;

// EndUpdate(true) returns the number of invalidation requests held back by the batch and repaints
// once only if there were any; EndUpdate(false) returns -1 and repaints regardless.
TEST_F(UpdateBatching, OptimizedEndUpdateCountsRequestsAndRepaintsOnce) {
  auto* b = Add<TTestBlock>();
  const int before = diagram->InvalidationCount();
  diagram->BeginUpdate();
  b->SetVisible(false);
  b->SetVisible(true);
  b->SetTransparency(40);
  EXPECT_EQ(diagram->InvalidationCount(), before);
  // Three requests were held: visible off, visible on and transparency 40; the repaint is a single
  // one.
  EXPECT_EQ(diagram->EndUpdate(true), 3);
  EXPECT_EQ(diagram->InvalidationCount(), before + 1);

  diagram->BeginUpdate();
  // An empty batch returns 0 and does not repaint.
  EXPECT_EQ(diagram->EndUpdate(true), 0);
  EXPECT_EQ(diagram->InvalidationCount(), before + 1);

  diagram->BeginUpdate();
  // The unoptimized end repaints even though nothing changed.
  EXPECT_EQ(diagram->EndUpdate(false), -1);
  EXPECT_EQ(diagram->InvalidationCount(), before + 2);
}

// Inner EndUpdate calls return -1; the outermost returns the requests of every level, here 2
// (transparency 10 and 20).
TEST_F(UpdateBatching, NestedEndUpdateReturnsMinusOneUntilTheOutermost) {
  auto* b = Add<TTestBlock>();
  diagram->BeginUpdate();
  diagram->BeginUpdate();
  b->SetTransparency(10);
  EXPECT_EQ(diagram->EndUpdate(true), -1);
  b->SetTransparency(20);
  EXPECT_EQ(diagram->EndUpdate(true), 2);
  EXPECT_EQ(diagram->EndUpdate(true), 0) << "an unbalanced EndUpdate stays harmless";
}

using Capabilities = DiagramFixture;

// Each restriction turns off its capability and clearing restrictions turns it on again; a
// non-editable layer and the non-editable design mode then turn off wider sets.
TEST_F(Capabilities, RestrictionsLayersAndDesignMode) {
  auto* b = Add<TTestBlock>();
  EXPECT_TRUE(b->CanMove() && b->CanResize() && b->CanRotate() && b->CanEdit() && b->CanLink() &&
              b->CanSelect() && b->CanCopyToClipboard() && b->CanMoveRotCenter());
  struct Case {
    TControlRestriction restriction;
    // The capability expected to report the restriction, called through this member pointer.
    bool (TDiagramControl::*test)() const;
  } cases[] = {{crNoMove, &TDiagramControl::CanMove},         {crNoResize, &TDiagramControl::CanResize},
               {crNoRotation, &TDiagramControl::CanRotate},   {crNoEdit, &TDiagramControl::CanEdit},
               {crNoRotCenterMove, &TDiagramControl::CanMoveRotCenter},
               {crNoLink, &TDiagramControl::CanLink},         {crNoSelect, &TDiagramControl::CanSelect},
               {crNoClipboard, &TDiagramControl::CanCopyToClipboard}};
  for (const Case& c : cases) {
    b->SetRestrictions(c.restriction);
    // Streaming the restriction names the failing case.
    EXPECT_FALSE((b->*c.test)()) << c.restriction;
    b->SetRestrictions({});
    EXPECT_TRUE((b->*c.test)()) << c.restriction;
  }

  TDiagramLayer* locked = diagram->Layers()->Add(QStringLiteral("Locked"));
  locked->SetEditable(false);
  // Layer names match ignoring case: 'locked' finds the layer added as 'Locked'.
  b->SetLayerName(QStringLiteral("locked"));
  ASSERT_EQ(b->LayerObj(), locked);
  // A non-editable layer blocks moving, resizing, rotating, editing and linking, but not selecting
  // or copying.
  EXPECT_FALSE(b->CanMove() || b->CanResize() || b->CanRotate() || b->CanEdit() || b->CanLink());
  EXPECT_TRUE(b->CanSelect() && b->CanCopyToClipboard()) << "locked layers still select and copy";

  // In ddmNonEditable mode, even with no layer, selecting, copying and moving are off, so
  // SetSelected(true) is ignored.
  diagram->SetDesignMode(ddmNonEditable);
  b->SetLayerObj(nullptr);
  EXPECT_FALSE(b->CanSelect() || b->CanCopyToClipboard() || b->CanMove());
  b->SetSelected(true);
  EXPECT_FALSE(b->Selected());
}

TEST_F(Capabilities, SelectionFollowsVisibilityAndLayers) {
  auto* b = Add<TTestBlock>();
  QStringList log;
  diagram->OnSelectDControl = [&](TvxDiagram*, TDiagramControl*) { log << "select"; };
  diagram->OnUnselectDControl = [&](TvxDiagram*, TDiagramControl*) { log << "unselect"; };
  diagram->OnSelectionChanging = [&](TvxDiagram*) { log << "changing"; };
  diagram->OnSelectionChanged = [&](TvxDiagram*) { log << "changed"; };
  b->SetSelected(true);
  // Selecting an already selected element fires nothing more.
  b->SetSelected(true);
  EXPECT_EQ(diagram->SelectedCount(), 1);
  EXPECT_EQ(log, (QStringList{"changing", "select", "changed"}));
  log.clear();
  // Hiding a selected element unselects it with the same changing, unselect, changed sequence.
  b->SetVisible(false);
  EXPECT_FALSE(b->Selected());
  EXPECT_EQ(diagram->SelectedCount(), 0);
  EXPECT_EQ(log, (QStringList{"changing", "unselect", "changed"}));
  b->SetSelected(true);
  EXPECT_FALSE(b->Selected()) << "an invisible element cannot be selected";

  b->SetVisible(true);
  // Layer 5 is not in the active mask at first, so the element is hidden until ActivateLayer(5).
  b->SetLayer(5);
  EXPECT_FALSE(b->IsVisible());
  diagram->ActivateLayer(5);
  EXPECT_TRUE(b->IsVisible());
  b->SetSelected(true);
  // Clearing the whole mask hides the element but keeps it selected; DeactivateLayer unselects it.
  diagram->SetActiveLayers(0);
  EXPECT_TRUE(b->Selected()) << "changing the mask alone keeps the selection";
  diagram->ActivateLayer(5);
  diagram->DeactivateLayer(5);
  EXPECT_FALSE(b->Selected());
}

// Numbers outside 0..63 are ignored by ActivateLayer and report inactive. Layer 0 reports active
// even while the mask is 0.
TEST(Layers, MaskIgnoresLayersOutOfRange) {
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  diagram->ActivateLayer(64);
  diagram->ActivateLayer(-1);
  EXPECT_EQ(diagram->ActiveLayers(), 0);
  // Setting bit 63 makes the stored mask negative.
  diagram->ActivateLayer(63);
  EXPECT_TRUE(diagram->LayerActive(63));
  EXPECT_LT(diagram->ActiveLayers(), 0) << "bit 63 is the sign bit of the stored Int64";
  EXPECT_FALSE(diagram->LayerActive(64));
  EXPECT_FALSE(diagram->LayerActive(-5));
  EXPECT_TRUE(diagram->LayerActive(0));
}

// Unnamed layers get Layer plus the first free counter: once the second is renamed X, the next
// unnamed layer takes Layer2. FindByName ignores case and finds nothing for an empty name.
TEST(Layers, NamesAndLookup) {
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  TDiagramLayers* layers = diagram->Layers();
  layers->Add(QString());
  TDiagramLayer* second = layers->Add(QString());
  layers->Add(QString());
  EXPECT_EQ(layers->Layer(2)->LayerName(), "Layer3");
  second->SetLayerName(QStringLiteral("X"));
  EXPECT_EQ(layers->Add(QString())->LayerName(), "Layer2");
  EXPECT_EQ(layers->FindByName(QStringLiteral("layer1")), layers->Layer(0));
  EXPECT_EQ(layers->FindByName(QString()), nullptr);
}

// Deleting a layer leaves its elements with no layer, so they stop inheriting its hidden state.
TEST(Layers, DeletingALayerLeavesItsElementsWithoutOne) {
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  auto* block = Create<TTestBlock>(&form);
  block->SetDiagram(diagram);
  diagram->Layers()->Add(QStringLiteral("Hidden"))->SetVisible(false);
  block->SetLayerName(QStringLiteral("Hidden"));
  EXPECT_FALSE(block->IsVisible());
  diagram->Layers()->Delete(0);
  EXPECT_EQ(block->LayerObj(), nullptr);
  EXPECT_TRUE(block->IsVisible());
}

// 29 reads back as 28 and 35 as 34, while 100 and 150 read exactly; 0 reads as 1 and 5000 as 1000.
TEST(Zoom, ReadsBackTruncatedInExtendedPrecision) {
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  const struct { int set, read; } cases[] = {{29, 28}, {35, 34}, {100, 100}, {150, 150}, {0, 1}, {5000, 1000}};
  for (const auto& c : cases) {
    diagram->SetZoom(c.set);
    EXPECT_EQ(diagram->Zoom(), c.read) << c.set;
  }
}

// Later in paint order means on top, so the line added last wins at (30, 30); csmIgnoreLines skips
// lines, and hidden elements are passed over.
TEST_F(DiagramLists, TopmostVisibleElementAtAPosition) {
  auto* below = Add<TTestBlock>();
  auto* above = Add<TTestBlock>();
  above->Rect = {20, 20, 70, 70};
  auto* line = Add<TTestLine>();
  line->Rect = {0, 0, 100, 100};
  EXPECT_EQ(diagram->DControlAtPos({30, 30}, csmAll, cfAll), line);
  EXPECT_EQ(diagram->DControlAtPos({30, 30}, csmIgnoreLines, cfAll), above);
  above->SetVisible(false);
  EXPECT_EQ(diagram->DControlAtPos({30, 30}, csmIgnoreLines, cfAll), below);
  EXPECT_EQ(diagram->DControlAtPos({90, 90}, csmIgnoreLines, cfAll), nullptr);
}

// With the snap grid active and forced, insertion moves a block's corner onto the grid: (13, 21)
// becomes (16, 24). A block inserted while loading keeps its coordinates.
TEST_F(DiagramLists, ForcedGridSnapsNewBlocksButNotLoadedOnes) {
  diagram->SnapGrid()->SetActive(true);
  diagram->SnapGrid()->SetForce(true);
  auto* placed = Create<TTestBlock>(&form);
  placed->Rect = {13, 21, 63, 71};
  placed->SetDiagram(diagram);
  EXPECT_EQ(placed->Rect.Left, 16);
  EXPECT_EQ(placed->Rect.Top, 24);
  diagram->SetComponentState(csLoading);
  auto* loaded = Create<TTestBlock>(&form);
  loaded->Rect = {13, 21, 63, 71};
  loaded->SetDiagram(diagram);
  EXPECT_EQ(loaded->Rect.Left, 13);
}

// Makes the protected GetHint callable from the test.
struct HintProbe : TvxDiagram {
  explicit HintProbe(QWidget* parent) : TvxDiagram(parent) {}
  using TvxDiagram::GetHint;
};

// Block x 100..150 at zoom 200 is 200..300, and scroll position 50 shifts it to 150..250; y
// 100..140 doubles to 200..280 with no vertical scroll. (200, 250) lies inside that rectangle.
TEST(Hints, RectangleIsInCanvasPixelsUnderZoomAndScroll) {
  QWidget form;
  auto* probe = Create<HintProbe>(&form);
  TvxDiagram* diagram = probe;
  auto* block = Create<TTestBlock>(&form);
  block->Rect = {100, 100, 150, 140};
  block->SetDiagram(diagram);
  block->SetHint(QStringLiteral("Start here"));
  block->SetShowHint(true);
  diagram->resize(400, 300);
  diagram->SetAutoScroll(false);
  diagram->HorzScrollBar()->SetRange(2000);
  diagram->SetZoom(200);
  diagram->HorzScrollBar()->SetPosition(50);
  QString text;
  TRect rect;
  ASSERT_TRUE(probe->GetHint({200, 250}, text, rect));
  EXPECT_EQ(text, "Start here");
  EXPECT_EQ(rect, (TRect{150, 200, 250, 280}));
  // A point on no block gives no hint.
  EXPECT_FALSE(probe->GetHint({5, 5}, text, rect));
  block->SetShowHint(false);
  // A block with ShowHint off gives no hint either.
  EXPECT_FALSE(probe->GetHint({200, 250}, text, rect));
}

// RefreshToolbars sends deLibraryChanged to each subscriber in the order they were added.
TEST(Subscribers, RefreshToolbarsNotifiesInSubscriptionOrder) {
  struct Recorder : IDiagramSubscriber {
    QStringList* log;
    QString name;
    void DgrNotification(const TDgrNotificationInfo& info) override {
      *log << name + (info.Event == deLibraryChanged ? " library" : " ?");
    }
  };
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  QStringList log;
  Recorder a, b;
  a.log = b.log = &log;
  a.name = "a";
  b.name = "b";
  diagram->AddSubscriber(&a);
  diagram->AddSubscriber(&b);
  diagram->RefreshToolbars();
  EXPECT_EQ(log, (QStringList{"a library", "b library"}));
}

// A subscriber destroyed while still subscribed (here twice to one diagram and once to another) is
// never called afterwards; only kept gets its single call.
TEST(Subscribers, DestroyedSubscriberIsNeverCalled) {
  struct Counter : IDiagramSubscriber {
    int calls = 0;
    void DgrNotification(const TDgrNotificationInfo&) override { ++calls; }
  };
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  auto* other = Create<TvxDiagram>(&form);
  Counter kept;
  diagram->AddSubscriber(&kept);
  {
    auto gone = std::make_unique<Counter>();
    diagram->AddSubscriber(gone.get());
    diagram->AddSubscriber(gone.get());
    other->AddSubscriber(gone.get());
  }
  diagram->RefreshToolbars();
  other->RefreshToolbars();
  EXPECT_EQ(kept.calls, 1);
}

// Remover, added first, destroys the counter during the pass, and the pass must then skip it.
TEST(Subscribers, SubscriberRemovedDuringNotificationIsNotCalled) {
  struct Remover : IDiagramSubscriber {
    std::unique_ptr<IDiagramSubscriber>* victim = nullptr;
    void DgrNotification(const TDgrNotificationInfo&) override { victim->reset(); }
  };
  struct Counter : IDiagramSubscriber {
    int* calls = nullptr;
    void DgrNotification(const TDgrNotificationInfo&) override { ++*calls; }
  };
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  int calls = 0;
  auto counter = std::make_unique<Counter>();
  counter->calls = &calls;
  std::unique_ptr<IDiagramSubscriber> victim = std::move(counter);
  Remover remover;
  remover.victim = &victim;
  diagram->AddSubscriber(&remover);
  diagram->AddSubscriber(victim.get());
  diagram->RefreshToolbars();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(victim, nullptr);
}

// A removed subscriber gets no call, and subscribers declared outside the block outlive the
// diagram.
TEST(Subscribers, RemovedSubscriberIsSkippedAndOutlivesItsDiagram) {
  struct Counter : IDiagramSubscriber {
    int calls = 0;
    void DgrNotification(const TDgrNotificationInfo&) override { ++calls; }
  };
  Counter outliving;
  Counter removed;
  {
    QWidget form;
    auto* diagram = Create<TvxDiagram>(&form);
    diagram->AddSubscriber(&outliving);
    diagram->AddSubscriber(&removed);
    diagram->RemoveSubscriber(&removed);
    diagram->RefreshToolbars();
  }
  EXPECT_EQ(outliving.calls, 1);
  EXPECT_EQ(removed.calls, 0);
  // The diagram is gone: the subscriber's destructor must not reach it (ASan would tell).
}

// Assign copies view settings and layers but neither elements nor the name; a source that is not a
// diagram throws EConvertError.
TEST(DiagramAssign, CopiesSettingsButNotElementsAndKeepsNames) {
  QWidget form;
  auto* source = Create<TvxDiagram>(&form);
  auto* target = Create<TvxDiagram>(&form);
  source->SetName(QStringLiteral("Source"));
  target->SetName(QStringLiteral("Target"));
  source->SetZoom(250);
  source->SetPaintLinesFirst(true);
  source->SnapGrid()->SetSizeX(12);
  source->SetHandlesStyle(hsVisio);
  source->Layers()->Add(QStringLiteral("Notes"));
  Create<TTestBlock>(&form)->SetDiagram(source);
  target->Assign(source);
  EXPECT_EQ(target->Zoom(), 250);
  EXPECT_TRUE(target->PaintLinesFirst());
  EXPECT_EQ(target->SnapGrid()->SizeX(), 12);
  EXPECT_EQ(target->HandlesStyle(), hsVisio);
  ASSERT_EQ(target->Layers()->Count(), 1);
  EXPECT_EQ(target->Layers()->Layer(0)->LayerName(), "Notes");
  EXPECT_EQ(target->DControlCount(), 0);
  EXPECT_EQ(source->Name(), "Source");
  EXPECT_EQ(target->Name(), "Target");
  QObject stranger;
  EXPECT_THROW(target->Assign(&stranger), EConvertError);
}

// Clear frees every element and puts the view back to its defaults: link points shown, zoom 100,
// snap grid off.
TEST(DiagramLifetime, ClearFreesElementsAndResetsTheView) {
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  for (int i = 0; i < 3; ++i) Create<TTestBlock>(&form)->SetDiagram(diagram);
  diagram->SetShowLinkPoints(false);
  diagram->SetZoom(250);
  diagram->SnapGrid()->SetActive(true);
  diagram->Clear();
  EXPECT_EQ(diagram->DControlCount(), 0);
  EXPECT_EQ(diagram->BlockCount(), 0);
  EXPECT_TRUE(diagram->ShowLinkPoints());
  EXPECT_EQ(diagram->Zoom(), 100);
  EXPECT_FALSE(diagram->SnapGrid()->Active());
}

TEST(DiagramLifetime, FreeingTheFormFreesElementsBeforeTheDiagram) {
  // Allocated on the heap so its deletion tears down the diagram along with a block and a line
  // anchored to it.
  auto* form = new QWidget;
  auto* diagram = Create<TvxDiagram>(form);
  int removals = 0;
  diagram->OnRemoveDControl = [&](TvxDiagram*, TDiagramControl*) { ++removals; };
  auto* a = Create<TTestBlock>(form);
  a->SetDiagram(diagram);
  a->LinkPoints()->Add(0, 0, aoNone);
  auto* line = Create<TTestLine>(form);
  line->SetDiagram(diagram);
  line->LinkPoints()->Point(0)->SetAnchorLink(a->LinkPoints()->Point(0));
  delete form;  // sanitizers catch any use of a freed element or setting
  SUCCEED();
}

// Clearing takes the elements out of the form at once; the form's other children stay in
// their order, each element still leaves with its removal notice, lines before blocks.
TEST(DiagramLifetime, ClearLeavesTheFormsOtherChildrenAndNotifiesEachRemoval) {
  // 50 block-and-line pairs are added in turn, yet all 50 lines (indices 0 to 49) are reported
  // removed before the first block (index 50). The form's other children keep their order, and
  // counter 1 is free again afterwards.
  QWidget form;
  QObject before(&form);
  auto* diagram = Create<TvxDiagram>(&form);
  std::vector<TTestBlock*> blocks;
  for (int i = 0; i < 50; ++i) {
    blocks.push_back(Create<TTestBlock>(&form));
    blocks.back()->SetDiagram(diagram);
    auto* line = Create<TTestLine>(&form);
    line->SetDiagram(diagram);
  }
  QObject after(&form);
  QStringList removed;
  diagram->OnRemoveDControl = [&](TvxDiagram*, TDiagramControl* c) { removed << (c->IsLine() ? "line" : "block"); };
  diagram->Clear();
  EXPECT_EQ(form.children(), (QObjectList{&before, diagram, &after}));
  ASSERT_EQ(removed.size(), 100);
  EXPECT_EQ(removed.indexOf("block"), 50);
  EXPECT_EQ(removed.lastIndexOf("line"), 49);
  EXPECT_EQ(diagram->FindCompName(&after, QStringLiteral("TestBlock")), "TestBlock1");
  Create<TTestBlock>(&form)->SetDiagram(diagram);
  EXPECT_EQ(diagram->DControls(0)->Name(), "TestBlock1");
}

}  // namespace
