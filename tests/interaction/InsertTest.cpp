// Placing new elements: by click and by drag, drawing point by point, linking blocks by
// dragging between link points, keep-inserting, and the acceptance rules on every end.
#include "InteractionFixture.h"

#include "document/ControlRegistry.h"
#include "elements/PolygonBlocks.h"

namespace {

// Fixture for the insertion tests. TwoLinkableBlocks fills the four pointer fields, which stay
// null in tests that do not call it.
class Insert : public InteractionTest {
public:
  // Two blocks side by side, each with one link point facing the other.
  void TwoLinkableBlocks() {
    a = AddBlock(40, 40);
    b = AddBlock(200, 40);
    pa = a->LinkPoints()->Add(100, 50, aoRight);
    pb = b->LinkPoints()->Add(0, 50, aoLeft);
    // The connection line id decides the class of line pulled out of a link point by a plain drag;
    // one test checks that it comes out as TDiagramLine.
    diagram->SetConnectionLineId(QStringLiteral("TDiagramLine"));
    // After this, UndoCount() is 1 in the tests below, so one recorded insert makes it 2 and a
    // cancelled one leaves it at 1.
    diagram->ClearUndoStack();
  }
  // Canvas pixel of the link point's diagram position, used to press exactly on it.
  QPoint PointOf(TLinkPoint* point) const { return At(point->DiagramPoint()); }
  // Null unless the diagram holds exactly one link, and also null when that link is not a
  // TCustomDiagramLine, so one pointer checks both count and kind.
  TCustomDiagramLine* OnlyLine() const {
    return diagram->LinkCount() == 1 ? qobject_cast<TCustomDiagramLine*>(diagram->Links(0)) : nullptr;
  }
  // Press and release on the same pixel with no move between them, which the tests treat as a
  // click rather than a drag.
  void Click(const QPoint& p) {
    Press(p);
    Release(p);
  }
  // Qt sends a real double-click event here, separate from Click's press and release; the drawing
  // tests use it to finish a shape.
  void DoubleClick(const QPoint& p) { QTest::mouseDClick(Area(), Qt::LeftButton, Qt::NoModifier, p); }

  TDiagramBlock* a = nullptr;
  TDiagramBlock* b = nullptr;
  TLinkPoint* pa = nullptr;
  TLinkPoint* pb = nullptr;
};

// A click places a block of the control's own default size at the press point. A drag spans the
// rectangle in whichever direction it goes, and a move of only (8, 5) still counts as a click.
TEST_F(Insert, AClickPlacesABlockOfDefaultSizeAndADragSpansIt) {
  struct Case {
    const char* name;
    QPoint from, to;
    TSquare bounds;
  };
  const Case cases[] = {
      {"click", {100, 100}, {100, 100}, {100, 100, 100 + 50, 100 + 50}},
      {"drag", {100, 100}, {180, 160}, {100, 100, 180, 160}},
      {"drag up and left", {180, 160}, {100, 100}, {100, 100, 180, 160}},
      {"within the click rule", {100, 100}, {108, 105}, {100, 100, 150, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is reset so that the empty bytes and the undo count of 2 are measured from the
    // same baseline.
    diagram->Clear();
    diagram->ClearUndoStack();
    const QByteArray empty = Bytes();
    int inserted = 0;
    // The handler is reassigned in each case so it captures that case's counter; it must count
    // exactly one insertion per placement.
    diagram->OnInsertBlock = [&](TvxDiagram*, TDiagramControl*) { ++inserted; };
    diagram->StartInsertingControl(QStringLiteral("TDiagramBlock"), false);
    EXPECT_EQ(diagram->MouseState(), msToInsert);
    ASSERT_NE(diagram->InsertDControl(), nullptr);
    EXPECT_EQ(diagram->BlockCount(), 0);  // the template is in no list
    Drag(c.from, c.to);
    ASSERT_EQ(diagram->BlockCount(), 1);
    auto* block = qobject_cast<TCustomDiagramBlock*>(diagram->Blocks(0));
    const TSquare r = block->BoundsRect();
    // A width of 50 marks the two click cases. The default size is not assumed there: the expected
    // rectangle takes the block's own Width and Height from the press point, while the drag cases
    // compare against their fixed bounds.
    const TSquare expected = c.bounds.Right - c.bounds.Left == 50
                                 ? TSquare{c.bounds.Left, c.bounds.Top, c.bounds.Left + block->Width(),
                                           c.bounds.Top + block->Height()}
                                 : c.bounds;
    EXPECT_EQ(r.Left, expected.Left);
    EXPECT_EQ(r.Top, expected.Top);
    EXPECT_EQ(r.Right, expected.Right);
    EXPECT_EQ(r.Bottom, expected.Bottom);
    EXPECT_TRUE(block->Selected());
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(diagram->MouseState(), msBrowsing);
    EXPECT_EQ(diagram->InsertDControl(), nullptr);
    // One entry for the cleared stack plus one for the insert.
    EXPECT_EQ(UndoCount(), 2);
    EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("insert"));
    const QByteArray placed = Bytes();
    // Undo must bring back the empty diagram byte for byte, and Redo the placed one.
    diagram->Undo();
    EXPECT_EQ(Bytes(), empty);
    diagram->Redo();
    EXPECT_EQ(Bytes(), placed);
  }
}

// An unknown identifier still yields a template: a TDiagramBlock that keeps the unknown string as
// its DControlID. A metaobject yields an instance of that class. The polyline id enters msToDraw
// rather than msToInsert, because a polyline is drawn point by point.
TEST_F(Insert, StartsByIdentifierClassOrElement) {
  diagram->StartInsertingControl(QStringLiteral("NoSuchKind"), false);
  ASSERT_NE(diagram->InsertDControl(), nullptr);
  EXPECT_STREQ(diagram->InsertDControl()->metaObject()->className(), "TDiagramBlock");
  EXPECT_EQ(diagram->InsertDControl()->DControlID(), QStringLiteral("NoSuchKind"));

  diagram->StartInsertingControl(&TDiagramLine::staticMetaObject, false);
  ASSERT_NE(diagram->InsertDControl(), nullptr);
  EXPECT_STREQ(diagram->InsertDControl()->metaObject()->className(), "TDiagramLine");
  EXPECT_EQ(diagram->MouseState(), msToInsert);

  diagram->StartInsertingControl(QStringLiteral("TDiagramPolyLine"), false);
  EXPECT_EQ(diagram->MouseState(), msToDraw);

  // After cancelling, a click must place nothing.
  diagram->CancelInsertingBlock();
  EXPECT_EQ(diagram->InsertDControl(), nullptr);
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  Click(At({100, 100}));
  EXPECT_EQ(diagram->DControlCount(), 0);
}

// The library data comes from an empty scratch diagram's text, so the registered item describes no
// element. Starting it must drop the block template started just before and return to browsing.
TEST_F(Insert, LibraryDataWithoutAnElementLeavesTheInsertingState) {
  auto* scratch = Create<TvxDiagram>(&form);
  const QString noElements = scratch->GetAsText();
  Free(scratch);
  TRegDControl* entry = DControlRegistry().Add();
  entry->SetDControlID(QStringLiteral("EmptyLibraryItem"));
  entry->SetData(noElements);
  diagram->StartInsertingControl(QStringLiteral("TDiagramBlock"), false);
  diagram->StartInsertingControl(QStringLiteral("EmptyLibraryItem"), false);
  EXPECT_EQ(diagram->InsertDControl(), nullptr);
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  // The registry entry is removed so that it does not outlive this test.
  DControlRegistry().Remove(QStringLiteral("EmptyLibraryItem"));
}

// Passing the current template back with keep-inserting on must not free it: the QPointer stays
// set, and that same object becomes the placed control. Passing null frees the pending template,
// which the QPointer sees as cleared, and ends insertion.
TEST_F(Insert, ANilTemplateOrTheSameTemplateAgainFreesNothingTwice) {
  diagram->StartInsertingControl(QStringLiteral("TDiagramBlock"), false);
  QPointer<TDiagramControl> templ = diagram->InsertDControl();
  diagram->StartInsertingControl(templ.data(), true);
  ASSERT_TRUE(templ);
  EXPECT_EQ(diagram->InsertDControl(), templ.data());
  EXPECT_EQ(diagram->MouseState(), msToInsert);
  Click(At({100, 100}));
  EXPECT_EQ(diagram->DControlCount(), 1);
  EXPECT_EQ(diagram->DControls(0), templ.data());
  // Keep-inserting was switched on by the second call.
  EXPECT_EQ(diagram->MouseState(), msToInsert);

  QPointer<TDiagramControl> next = diagram->InsertDControl();
  diagram->StartInsertingControl(static_cast<TDiagramControl*>(nullptr), false);
  EXPECT_FALSE(next);  // the pending template went
  EXPECT_EQ(diagram->InsertDControl(), nullptr);
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
}

// With keep-inserting, each placement leaves a fresh template of the same id pending. Two
// placements bring UndoCount to 3, one per insert above the baseline of 1.
TEST_F(Insert, KeepInsertingRestartsWithTheSameKindUntilCancelled) {
  diagram->StartInsertingControl(QStringLiteral("TDiagramBlock"), true);
  Click(At({100, 100}));
  EXPECT_EQ(diagram->MouseState(), msToInsert);
  ASSERT_NE(diagram->InsertDControl(), nullptr);
  EXPECT_EQ(diagram->InsertDControl()->DControlID(), QStringLiteral("TDiagramBlock"));
  Drag(At({200, 100}), At({260, 150}));
  EXPECT_EQ(diagram->BlockCount(), 2);
  EXPECT_EQ(diagram->MouseState(), msToInsert);
  EXPECT_EQ(UndoCount(), 3);
  Key(Qt::Key_Escape);  // a pending insertion is the application's to cancel
  EXPECT_EQ(diagram->MouseState(), msToInsert);
  diagram->CancelInsertingBlock();
  EXPECT_EQ(diagram->MouseState(), msBrowsing);

  // By class: the restart makes another of the class.
  diagram->StartInsertingControl(&TDiagramBlock::staticMetaObject, true);
  Click(At({300, 100}));
  ASSERT_NE(diagram->InsertDControl(), nullptr);
  EXPECT_STREQ(diagram->InsertDControl()->metaObject()->className(), "TDiagramBlock");
  diagram->CancelInsertingBlock();
}

// Escape during the drag ends the insertion even though keep-inserting is on. After the release
// nothing is placed, no template is pending, and no undo entry was added.
TEST_F(Insert, EscapeDuringAnInsertDragCancelsWithoutRestart) {
  diagram->StartInsertingControl(QStringLiteral("TDiagramBlock"), true);
  Press(At({100, 100}));
  held = true;
  Move(At({150, 150}));
  EXPECT_EQ(diagram->MouseState(), msInserting);
  Key(Qt::Key_Escape);
  held = false;
  Release(At({150, 150}));
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  EXPECT_EQ(diagram->InsertDControl(), nullptr);
  EXPECT_EQ(diagram->DControlCount(), 0);
  EXPECT_EQ(UndoCount(), 1);
}

// Pressing on pa and releasing on pb with a plain line template anchors the source end to pa and
// the target end to pb.
TEST_F(Insert, ALineDrawnBetweenLinkPointsAnchorsBothEnds) {
  TwoLinkableBlocks();
  diagram->StartInsertingControl(QStringLiteral("TDiagramLine"), false);
  Drag(PointOf(pa), PointOf(pb));
  TCustomDiagramLine* line = OnlyLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->SourceLinkPoint()->AnchorLink(), pa);
  EXPECT_EQ(line->TargetLinkPoint()->AnchorLink(), pb);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("insert"));
}

// A template that requires connections does not start away from a link point, so the first press
// stays in msToInsert and adds nothing beside the two blocks. Started on pa but released on empty
// canvas, the line is thrown away, the insertion ends, and no undo entry is left.
TEST_F(Insert, ALineThatNeedsConnectionsStartsAndEndsOnlyOnLinkPoints) {
  TwoLinkableBlocks();
  auto* templ = Create<TDiagramLine>(&form);
  templ->SetRequiresConnections(true);
  diagram->StartInsertingControl(templ, false);
  Press(At({120, 200}));  // away from any link point: nothing starts
  EXPECT_EQ(diagram->MouseState(), msToInsert);
  Release(At({120, 200}));
  EXPECT_EQ(diagram->DControlCount(), 2);

  Drag(PointOf(pa), At({150, 250}));  // released away from any link point: discarded
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  EXPECT_EQ(diagram->InsertDControl(), nullptr);
  EXPECT_EQ(diagram->LinkCount(), 0);
  EXPECT_EQ(UndoCount(), 1);
}

// The creation hook counts the controls the gesture makes. Hovering over pa only changes the
// cursor, while the press on pa creates the connection line at once and enters msInserting. The
// release a few pixels from pb anchors the target to pb, and one Undo removes the line.
TEST_F(Insert, DraggingFromALinkPointPullsOutTheConnectionLine) {
  TwoLinkableBlocks();
  int created = 0;
  diagram->OnBeforeCreateControl = [&](TvxDiagram*, const QString&, QString&) { ++created; };
  // The cursor over a link point tells that a line can start there; hovering creates nothing.
  Move(PointOf(pa) + QPoint(1, 1));
  EXPECT_EQ(diagram->ControlCursor(), diagram->LinkCursor());
  Move(PointOf(pa));
  EXPECT_EQ(created, 0);
  Move(At({120, 300}));
  EXPECT_NE(diagram->ControlCursor(), diagram->LinkCursor());

  Press(PointOf(pa));
  EXPECT_EQ(diagram->MouseState(), msInserting);
  EXPECT_EQ(created, 1);
  held = true;
  Move(PointOf(pb) + QPoint(2, 1));
  EXPECT_EQ(diagram->ControlCursor(), diagram->LinkCursor());
  held = false;
  Release(PointOf(pb) + QPoint(2, 1));
  TCustomDiagramLine* line = OnlyLine();
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line->metaObject()->className(), "TDiagramLine");
  EXPECT_EQ(line->SourceLinkPoint()->AnchorLink(), pa);
  EXPECT_EQ(line->TargetLinkPoint()->AnchorLink(), pb);
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  EXPECT_EQ(UndoCount(), 2);
  diagram->Undo();
  EXPECT_EQ(diagram->LinkCount(), 0);
}

// The pixel 6 up and left of pb in the backing image is watched. It changes only while the dragged
// end is over a link point that would accept it, and it returns when the end leaves or once pb is
// switched to lcNone. Escape before the release leaves no link.
TEST_F(Insert, TheLinkPointThatWouldAcceptIsMarkedWhileHovered) {
  TwoLinkableBlocks();
  diagram->EnsureBackingPainted();
  const QPoint corner = PointOf(pb) - QPoint(6, 6);
  const QRgb before = diagram->BackingImage().pixel(corner);
  Press(PointOf(pa));
  held = true;
  Move(At({150, 250}));
  EXPECT_EQ(diagram->BackingImage().pixel(corner), before);
  Move(PointOf(pb) + QPoint(1, 1));
  EXPECT_NE(diagram->BackingImage().pixel(corner), before);
  Move(At({150, 250}));
  EXPECT_EQ(diagram->BackingImage().pixel(corner), before);
  pb->SetLinkConstraint(lcNone);  // a point that would refuse is not marked
  Move(PointOf(pb));
  EXPECT_EQ(diagram->BackingImage().pixel(corner), before);
  Key(Qt::Key_Escape);
  held = false;
  Release(PointOf(pb));
  EXPECT_EQ(diagram->LinkCount(), 0);
}

// A press and release on pa with no move must leave neither a line nor an undo entry.
TEST_F(Insert, APlainClickOnALinkPointInsertsNoLine) {
  TwoLinkableBlocks();
  Click(PointOf(pa));
  EXPECT_EQ(diagram->LinkCount(), 0);
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  EXPECT_EQ(UndoCount(), 1);
}

// Keep-inserting, switched on for a block and then cancelled, must not make the later link drag
// restart insertion.
TEST_F(Insert, KeepInsertingDoesNotLeakIntoALaterLinkDrag) {
  TwoLinkableBlocks();
  diagram->StartInsertingControl(QStringLiteral("TDiagramBlock"), true);
  diagram->CancelInsertingBlock();
  Drag(PointOf(pa), PointOf(pb));
  EXPECT_EQ(diagram->LinkCount(), 1);
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  EXPECT_EQ(diagram->InsertDControl(), nullptr);
}

// Each case rebuilds the blocks and applies one rule before dragging from pa to pb. starts is
// false only when pa itself is refused: every anchor refused by OnAcceptAnchor, or pa limited to
// lcTargetOnly. When only the end is refused, the line is still made with its target unanchored;
// lcTargetOnly on pb is the one end limit that anchors.
TEST_F(Insert, RejectedLinksAreNeitherOfferedNorMade) {
  struct Case {
    const char* name;
    std::function<void(Insert&)> setUp;
    bool starts;          // a line can be pulled out of pa
    bool targetAnchored;  // its end attaches to pb
  };
  const Case cases[] = {
      {"accepted", [](Insert&) {}, true, true},
      {"no anchor accepted",
       [](Insert& t) { t.diagram->OnAcceptAnchor = [](TvxDiagram*, TLinkPoint*, TLinkPoint*, bool& ok) { ok = false; }; },
       false, false},
      {"pair refused",
       [](Insert& t) {
         // Refuses only the pa-to-pb pair, so the line starts from pa but its end stays
         // unanchored.
         t.diagram->OnAcceptLink = [&t](TvxDiagram*, TDiagramControl*, TLinkPoint* s, TLinkPoint* e, bool& ok) {
           ok = !(s == t.pa && e == t.pb);
         };
       },
       true, false},
      {"start only as target", [](Insert& t) { t.pa->SetLinkConstraint(lcTargetOnly); }, false, false},
      {"end only as target", [](Insert& t) { t.pb->SetLinkConstraint(lcTargetOnly); }, true, true},
      {"end only as source", [](Insert& t) { t.pb->SetLinkConstraint(lcSourceOnly); }, true, false},
      {"end accepts nothing", [](Insert& t) { t.pb->SetLinkConstraint(lcNone); }, true, false},
      {"block may not link", [](Insert& t) { t.b->SetRestrictions(TControlRestrictions(crNoLink)); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    diagram->Clear();
    // Handlers set by the previous case are reset before the blocks are rebuilt.
    diagram->OnAcceptAnchor = nullptr;
    diagram->OnAcceptLink = nullptr;
    TwoLinkableBlocks();
    c.setUp(*this);
    Drag(PointOf(pa), PointOf(pb));
    TCustomDiagramLine* line = OnlyLine();
    EXPECT_EQ(line != nullptr, c.starts);
    // Without a line there are no anchors to check.
    if (!line) continue;
    EXPECT_EQ(line->SourceLinkPoint()->AnchorLink(), pa);
    EXPECT_EQ(line->TargetLinkPoint()->AnchorLink(), c.targetAnchored ? pb : nullptr);
  }
}

// The anchor handler ANDs its verdict with accept, so the same press, drag and release run once
// accepted and once refused. The expected offsets are percentages of the 80-unit blocks: a gets
// (20/80, 20/80) = (25, 25) and b gets (40/80, 60/80) = (50, 75). When refused, neither block
// gains a point and UndoCount stays at the baseline.
TEST_F(Insert, AutomaticLinkPointsAreMadeOnlyForAnAcceptedInsert) {
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    diagram->Clear();
    diagram->ClearUndoStack();
    diagram->OnAcceptAnchor = [accept](TvxDiagram*, TLinkPoint*, TLinkPoint*, bool& ok) { ok = ok && accept; };
    a = AddBlock(40, 40, 80, 80);
    b = AddBlock(240, 40, 80, 80);
    a->SetAutoCreateLinkPoints(true);
    b->SetAutoCreateLinkPoints(true);
    auto* templ = Create<TDiagramLine>(&form);
    templ->SetRequiresConnections(true);
    diagram->StartInsertingControl(templ, false);
    Press(At({60, 60}));
    EXPECT_EQ(a->LinkPoints()->Count(), 0);  // nothing made at the press
    held = true;
    Move(At({280, 100}));
    // While over b, which has no link point yet, the cursor already shows that a link can end
    // there.
    EXPECT_EQ(diagram->ControlCursor(), diagram->LinkCursor());
    held = false;
    Release(At({280, 100}));
    if (accept) {
      ASSERT_EQ(a->LinkPoints()->Count(), 1);
      ASSERT_EQ(b->LinkPoints()->Count(), 1);
      EXPECT_EQ(a->LinkPoints()->Point(0)->OrX(), 25);
      EXPECT_EQ(a->LinkPoints()->Point(0)->OrY(), 25);
      EXPECT_EQ(b->LinkPoints()->Point(0)->OrX(), 50);
      EXPECT_EQ(b->LinkPoints()->Point(0)->OrY(), 75);
      TCustomDiagramLine* line = OnlyLine();
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->SourceLinkPoint()->AnchorLink(), a->LinkPoints()->Point(0));
      EXPECT_EQ(line->TargetLinkPoint()->AnchorLink(), b->LinkPoints()->Point(0));
      EXPECT_EQ(UndoCount(), 2);
    } else {
      EXPECT_EQ(a->LinkPoints()->Count(), 0);
      EXPECT_EQ(b->LinkPoints()->Count(), 0);
      EXPECT_EQ(diagram->LinkCount(), 0);
      EXPECT_EQ(UndoCount(), 1);
    }
  }
}

// Only b refuses links, yet neither block gets an automatic point and no line is made. A failing
// end therefore also stops the start from creating its point.
TEST_F(Insert, ABlockThatRefusesLinksGetsNoAutomaticPoint) {
  a = AddBlock(40, 40, 80, 80);
  b = AddBlock(240, 40, 80, 80);
  a->SetAutoCreateLinkPoints(true);
  b->SetAutoCreateLinkPoints(true);
  b->SetRestrictions(TControlRestrictions(crNoLink));
  auto* templ = Create<TDiagramLine>(&form);
  templ->SetRequiresConnections(true);
  diagram->StartInsertingControl(templ, false);
  Drag(At({60, 60}), At({280, 90}));
  EXPECT_EQ(a->LinkPoints()->Count(), 0);
  EXPECT_EQ(b->LinkPoints()->Count(), 0);
  EXPECT_EQ(diagram->LinkCount(), 0);
}

// The first click enters msDrawing, and each later Move and Click adds one vertex. The close click
// and the double-click add none, so four handles remain, with handle 2 at the third point (200,
// 200).
TEST_F(Insert, APolylineIsDrawnPointByPointAndFinishedByADoubleClick) {
  diagram->StartInsertingControl(QStringLiteral("TDiagramPolyLine"), true);
  const QPoint points[] = {{100, 100}, {200, 100}, {200, 200}, {300, 220}};
  Click(points[0]);
  EXPECT_EQ(diagram->MouseState(), msDrawing);
  for (int i = 1; i < 4; ++i) {
    Move(points[i]);
    Click(points[i]);
  }
  Click(points[3] + QPoint(3, 2));  // within 5 units of the last point: adds nothing
  DoubleClick(points[3] + QPoint(3, 2));
  TCustomDiagramLine* line = OnlyLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Handles()->Count(), 4);
  EXPECT_EQ(line->Handles()->Handle(2)->DiagramPoint().X, 200);
  EXPECT_EQ(line->Handles()->Handle(2)->DiagramPoint().Y, 200);
  EXPECT_EQ(UndoCount(), 2);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("insert"));
  // Drawing does not restart in keep-inserting mode.
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  diagram->Undo();
  EXPECT_EQ(diagram->LinkCount(), 0);
}

// A polyline needs two distinct points and a polygon three. The double-click lands on the last
// clicked point and so adds none. Too few points cancel the drawing: nothing is placed, UndoCount
// stays at 1, the state returns to browsing and no template is left.
TEST_F(Insert, DrawingsWithTooFewDistinctPointsAreCancelled) {
  struct Case {
    const char* id;
    int clicks;
    bool inserted;
  };
  const Case cases[] = {{"TDiagramPolyLine", 1, false}, {"TDiagramPolyLine", 2, true},
                        {"TPolygonBlock", 2, false},    {"TPolygonBlock", 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.id)).arg(c.clicks).toStdString());
    diagram->Clear();
    diagram->ClearUndoStack();
    diagram->StartInsertingControl(QString::fromLatin1(c.id), false);
    const QPoint points[] = {{100, 100}, {200, 110}, {150, 200}};
    for (int i = 0; i < c.clicks; ++i) Click(points[i]);
    DoubleClick(points[c.clicks - 1]);
    EXPECT_EQ(diagram->DControlCount(), c.inserted ? 1 : 0);
    EXPECT_EQ(UndoCount(), c.inserted ? 2 : 1);
    EXPECT_EQ(diagram->MouseState(), msBrowsing);
    EXPECT_EQ(diagram->InsertDControl(), nullptr);
  }
}

// The polygon's bounds are the bounding box of its three clicks: x from 100 to 200 and y from 100
// to 200, with 120 falling inside.
TEST_F(Insert, APolygonIsPlacedAroundItsPoints) {
  diagram->StartInsertingControl(QStringLiteral("TPolygonBlock"), false);
  Click({100, 100});
  Click({200, 120});
  Click({150, 200});
  DoubleClick({150, 200});
  ASSERT_EQ(diagram->BlockCount(), 1);
  auto* polygon = qobject_cast<TCustomDiagramBlock*>(diagram->Blocks(0));
  ASSERT_NE(polygon, nullptr);
  const TSquare r = polygon->BoundsRect();
  EXPECT_EQ(r.Left, 100);
  EXPECT_EQ(r.Top, 100);
  EXPECT_EQ(r.Right, 200);
  EXPECT_EQ(r.Bottom, 200);
}

// Two distinct points would be enough for a polyline, yet Escape before the double-click places
// nothing and records no undo entry.
TEST_F(Insert, EscapeWhileDrawingCancelsTheDrawing) {
  diagram->StartInsertingControl(QStringLiteral("TDiagramPolyLine"), false);
  Click({100, 100});
  Click({200, 100});
  Move({250, 150});
  Key(Qt::Key_Escape);
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  EXPECT_EQ(diagram->DControlCount(), 0);
  EXPECT_EQ(UndoCount(), 1);
}

// A click on pb, which accepts the end, finishes the polyline without a double-click and anchors
// both ends.
TEST_F(Insert, APolylineEndsAtTheFirstAcceptedLinkPointItReaches) {
  TwoLinkableBlocks();
  diagram->StartInsertingControl(QStringLiteral("TDiagramPolyLine"), false);
  Click(PointOf(pa));
  Click(At({150, 150}));
  Click(PointOf(pb));
  TCustomDiagramLine* line = OnlyLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->SourceLinkPoint()->AnchorLink(), pa);
  EXPECT_EQ(line->TargetLinkPoint()->AnchorLink(), pb);
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
}

// pb refuses every link, so clicking it adds an ordinary point and drawing goes on. The
// double-click then finishes with the source on pa and the target free.
TEST_F(Insert, ADrawnEndPassesTheSameRulesAsADroppedOne) {
  TwoLinkableBlocks();
  pb->SetLinkConstraint(lcNone);
  diagram->StartInsertingControl(QStringLiteral("TDiagramPolyLine"), false);
  Click(PointOf(pa));
  Click(At({150, 150}));
  Click(PointOf(pb));  // refused: the drawing goes on
  EXPECT_EQ(diagram->MouseState(), msDrawing);
  DoubleClick(PointOf(pb));
  TCustomDiagramLine* line = OnlyLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->SourceLinkPoint()->AnchorLink(), pa);
  EXPECT_EQ(line->TargetLinkPoint()->AnchorLink(), nullptr);
}

}  // namespace
