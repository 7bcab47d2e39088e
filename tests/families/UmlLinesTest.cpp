// UML lines: the generic line's type and look from its ID, what files keep of it, the
// activation bar's link points and handles, and the associations' end texts. Also the whole
// registry of element kinds once every family has registered.

#include "FamilyDiagramFixture.h"
#include "FamilyKindsTable.h"
#include "document/ControlRegistry.h"
#include "families/UmlClassBlocks.h"
#include "families/UmlLines.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh diagram from FamilyDiagramFixture; the elements below are placed on that
// `diagram`.
struct UmlLines : FamilyDiagramFixture {
  UmlLines() : FamilyDiagramFixture(400) {}

  // Builds the element through the registry from its ID and attaches it to the diagram. It then
  // applies an iaInserted insertion spanning from..to, so the element is placed the way an
  // inserted control is. The default span runs from (40,40) to (200,120).
  TDiagramControl* Insert(const char* id, const TDot& from = {40, 40}, const TDot& to = {200, 120}) {
    TDiagramControl* element = CreateDControlByID(diagram, QString::fromLatin1(id));
    element->SetDiagram(diagram);
    TControlInsertInfo insert;
    insert.Action = iaInserted;
    insert.P1 = from;
    insert.P2 = to;
    element->ControlInserting(insert);
    return element;
  }
  // qobject_cast yields nullptr when the ID creates some other class, which is why callers assert
  // on the result before using it.
  TUMLGenericLine* InsertGeneric(const char* id) { return qobject_cast<TUMLGenericLine*>(Insert(id)); }
};

// --- Generic line ---------------------------------------------------------------------------

TEST(UmlLineTypes, TheLongestTypeNameInTheIdWins) {
  // Each ID is paired with the type LineTypeFromID must give. "msgcall" must win over the shorter
  // "msg", and "dependencycomp" still maps to plain ultDependency. "MSGRETURN" shows the match
  // ignores case. An ID with no type suffix, or one outside the generic line, gives nullopt.
  const std::pair<const char*, std::optional<TUMLLineType>> cases[] = {
      {"TUMLGenericLine_extends", ultExtends},        {"TUMLGenericLine_uses", ultUses},
      {"TUMLGenericLine_comm", ultCommunicates},      {"TUMLGenericLine_object", ultObjectFlow},
      {"TUMLGenericLine_control", ultControlFlow},    {"TUMLGenericLine_msg", ultMessage},
      {"TUMLGenericLine_msgcall", ultMessageCall},    {"TUMLGenericLine_MSGRETURN", ultMessageReturn},
      {"TUMLGenericLine_msgasync", ultMessageAsync},  {"TUMLGenericLine_generalize", ultGeneralize},
      {"TUMLGenericLine_dependency", ultDependency},  {"TUMLGenericLine_dependencycomp", ultDependency},
      {"TUMLGenericLine_binding", ultBinding},        {"TUMLGenericLine_trace", ultTrace},
      {"TUMLGenericLine_refinement", ultRefinement},  {"TUMLGenericLine_usage", ultUsage},
      {"TUMLGenericLine", std::nullopt},              {"LIB_Something", std::nullopt}};
  // Streaming the ID into the expectation names the failing case in the test output.
  for (const auto& [id, expected] : cases) EXPECT_EQ(LineTypeFromID(QString::fromLatin1(id)), expected) << id;
}

// The component dependency takes the dependency type but a distinct look. Both the normal and the
// selection pen are dashed, the target gets an open arrow 15 wide and 11 high, and the source end
// is bare.
TEST_F(UmlLines, ADependencyForComponentsIsADashedSideLineWithAnOpenArrow) {
  TUMLGenericLine* line = InsertGeneric("TUMLGenericLine_dependencycomp");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->LineType(), ultDependency);
  EXPECT_EQ(line->LineStyle(), lsSideLine);
  EXPECT_EQ(line->Pen()->Style(), psDash);
  EXPECT_EQ(line->SelPen()->Style(), psDash);
  EXPECT_EQ(line->TargetArrow()->Shape(), asLineArrow);
  EXPECT_EQ(line->TargetArrow()->Width(), 15);
  EXPECT_EQ(line->TargetArrow()->Height(), 11);
  EXPECT_EQ(line->SourceArrow()->Shape(), asNone);
}

TEST_F(UmlLines, EachTypeHasItsLabelAndArrows) {
  // One row per line type: the first text cell's expected caption, both arrow shapes and the pen
  // style. Captions use the guillemet-wrapped stereotype form, and an empty caption means the cell
  // is blank.
  struct TLook {
    const char* Id;
    const char* Label;
    TArrowShape Source;
    TArrowShape Target;
    TPenStyle Pen;
  };
  const TLook looks[] = {
      {"TUMLGenericLine_extends", "\u00ABextends\u00BB", asSolidArrow, asNone, psSolid},
      {"TUMLGenericLine_uses", "\u00ABuses\u00BB", asSolidArrow, asNone, psSolid},
      {"TUMLGenericLine_control", "", asNone, asLineArrow, psSolid},
      {"TUMLGenericLine_object", "", asNone, asLineArrow, psDash},
      {"TUMLGenericLine_msg", "", asNone, asLineArrow, psSolid},
      {"TUMLGenericLine_msgcall", "", asNone, asSolidArrow, psSolid},
      {"TUMLGenericLine_msgreturn", "", asNone, asLineArrow, psDash},
      {"TUMLGenericLine_msgasync", "", asNone, asHalfLine, psSolid},
      {"TUMLGenericLine_generalize", "", asSolidArrow, asNone, psSolid},
      {"TUMLGenericLine_binding", "\u00ABbind\u00BB", asNone, asLineArrow, psDash},
      {"TUMLGenericLine_trace", "\u00ABtraces\u00BB", asNone, asLineArrow, psDash},
      {"TUMLGenericLine_refinement", "\u00ABrefines\u00BB", asNone, asLineArrow, psDash},
      {"TUMLGenericLine_usage", "\u00ABuses\u00BB", asNone, asLineArrow, psDash},
  };
  // Every type is inserted fresh from its own ID, so each row checks the look set at creation
  // rather than a change of type.
  for (const TLook& look : looks) {
    SCOPED_TRACE(look.Id);
    TUMLGenericLine* line = InsertGeneric(look.Id);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->TextCellsMode(), tmSingle);
    // Guards Cell(0) below: every type must start in single-cell mode with at least one cell.
    ASSERT_GE(line->TextCells()->Count(), 1);
    EXPECT_EQ(line->TextCells()->Cell(0)->Text(), QString::fromUtf8(look.Label));
    EXPECT_EQ(line->SourceArrow()->Shape(), look.Source);
    EXPECT_EQ(line->TargetArrow()->Shape(), look.Target);
    EXPECT_EQ(line->Pen()->Style(), look.Pen);
  }
}

// Starts from a dependency, which is dashed with an open target arrow. Switching to extends must
// clear the target arrow back to width 10, give the source a solid arrow filled white, make the
// pen solid and set the caption. The line style is not reset.
TEST_F(UmlLines, SwitchingToExtendsRestoresArrowsAndPenButStaysASideLine) {
  TUMLGenericLine* line = InsertGeneric("TUMLGenericLine_dependency");
  line->SetLineType(ultExtends);
  EXPECT_EQ(line->TargetArrow()->Shape(), asNone);
  EXPECT_EQ(line->TargetArrow()->Width(), 10);
  EXPECT_EQ(line->SourceArrow()->Shape(), asSolidArrow);
  EXPECT_EQ(line->SourceArrow()->Brush()->Color(), TColor(0xFFFFFF));
  EXPECT_EQ(line->SourceArrow()->Brush()->Style(), bsSolid);
  EXPECT_EQ(line->Pen()->Style(), psSolid);
  EXPECT_EQ(line->TextCells()->Cell(0)->Text(), QStringLiteral("\u00ABextends\u00BB"));
  EXPECT_EQ(line->LineStyle(), lsSideLine);
}

// The cell mode chosen by the user survives a type change. The communicates type has no arrows and
// a solid pen.
TEST_F(UmlLines, CommunicatesKeepsTheCellModeAndShowsAPlainLine) {
  TUMLGenericLine* line = InsertGeneric("TUMLGenericLine_extends");
  line->SetTextCellsMode(tmSegments);
  line->SetLineType(ultCommunicates);
  EXPECT_EQ(line->TextCellsMode(), tmSegments);
  EXPECT_EQ(line->SourceArrow()->Shape(), asNone);
  EXPECT_EQ(line->TargetArrow()->Shape(), asNone);
  EXPECT_EQ(line->Pen()->Style(), psSolid);
}

// The pen and caption are changed after insertion, away from the msgreturn defaults (dashed, empty
// caption). Reading must therefore keep the stored values, and only the type may come from the ID.
// Both the text and binary formats are checked.
TEST_F(UmlLines, AReadLineKeepsItsStoredLookAndTakesItsTypeFromItsId) {
  TUMLGenericLine* line = InsertGeneric("TUMLGenericLine_msgreturn");
  line->Pen()->SetStyle(psDot);
  line->TextCells()->Cell(0)->SetText(QStringLiteral("reply"));
  for (const bool text : {true, false}) {
    SCOPED_TRACE(text ? "text" : "binary");
    QWidget otherForm;
    auto* other = Create<TvxDiagram>(&otherForm);
    other->LoadFromBytes(diagram->SaveToBytes(text), text);
    auto* read = qobject_cast<TUMLGenericLine*>(other->DControls(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->LineType(), ultMessageReturn);
    EXPECT_EQ(read->Pen()->Style(), psDot);
    EXPECT_EQ(read->TextCells()->Cell(0)->Text(), QStringLiteral("reply"));
    // Saving the read diagram again must give the same bytes, so a load/save round trip loses
    // nothing.
    EXPECT_EQ(other->SaveToBytes(text), diagram->SaveToBytes(text));
  }
  // The line must be selected for the copy to include it; the pasted copy becomes the diagram's
  // second control, index 1.
  line->SetSelected(true);
  diagram->CopyToClipboard();
  diagram->PasteFromClipboard();
  ASSERT_EQ(diagram->DControlCount(), 2);
  auto* pasted = qobject_cast<TUMLGenericLine*>(diagram->DControls(1));
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->LineType(), ultMessageReturn);
  EXPECT_EQ(pasted->Pen()->Style(), psDot);
  EXPECT_EQ(pasted->TextCells()->Cell(0)->Text(), QStringLiteral("reply"));
}

// Made directly with a type and caption, then given an ID that merely contains a type word. The
// assertions require that neither the type nor the caption is replaced once the line joins the
// diagram.
TEST_F(UmlLines, AGenericLineUnderAnotherIdKeepsItsOwnLook) {
  auto* line = Create<TUMLGenericLine>(&form);
  line->SetLineType(ultMessage);
  line->TextCells()->Cell(0)->SetText(QStringLiteral("library label"));
  line->SetDControlID(QStringLiteral("LIB_uses_Something"));
  line->SetDiagram(diagram);
  EXPECT_EQ(line->LineType(), ultMessage);
  EXPECT_EQ(line->TextCells()->Cell(0)->Text(), QStringLiteral("library label"));
}

// --- Activation bar -------------------------------------------------------------------------

TEST_F(UmlLines, ANewBarCarriesElevenPairsOfSideLinkPoints) {
  // A bar made without a diagram already has 24 link points: 2 plus 11 left/right pairs. Pair k
  // sits 7 units either side of the top handle, 20k units down. For example, pair 3 is points 8
  // and 9 at (top.X∓7, top.Y+60).
  auto* bar = Create<TUMLActivationLine>(&form);
  ASSERT_EQ(bar->LinkPoints()->Count(), 24);
  bar->SetDiagram(diagram);
  const TDot top = bar->Handles()->Handle(0)->DiagramPoint();
  for (int pair = 0; pair < 11; ++pair) {
    SCOPED_TRACE(pair);
    EXPECT_EQ(bar->LinkPoints()->Point(2 + 2 * pair)->DiagramPoint(), (TDot{top.X - 7, top.Y + 20.0 * pair}));
    EXPECT_EQ(bar->LinkPoints()->Point(3 + 2 * pair)->DiagramPoint(), (TDot{top.X + 7, top.Y + 20.0 * pair}));
  }
}

// A bar from y 0 to 215 gets no link point past its end. A bar 5e7 tall has its pair count capped
// at MaxLinkPointPairs, and its last point still lies on the bar.
TEST_F(UmlLines, BarLinkPointsStayOnTheBarAndAreBounded) {
  auto* bar = qobject_cast<TUMLActivationLine*>(Insert("TUMLActivationLine", {50, 0}, {50, 215}));
  ASSERT_NE(bar, nullptr);
  for (int i = 2; i < bar->LinkPoints()->Count(); ++i) EXPECT_LE(bar->LinkPoints()->Point(i)->DiagramPoint().Y, 215) << i;
  auto* tall = qobject_cast<TUMLActivationLine*>(Insert("TUMLActivationLine", {50, 0}, {50, 5e7}));
  EXPECT_LE(tall->LinkPoints()->Count(), 2 + 2 * TUMLActivationLine::MaxLinkPointPairs);
  EXPECT_LE(tall->LinkPoints()->Point(tall->LinkPoints()->Count() - 1)->DiagramPoint().Y, 5e7);
}

// Inserted from (50,20) toward (120,220), the end handle takes the start's x, so the bar is
// vertical. Dragging it by (35,40) drops the x part, moving it from y 220 to 260. The length
// becomes 240, so there are 13 pairs, at 0, 20, …, 240.
TEST_F(UmlLines, BarHandlesMoveOnlyVertically) {
  auto* bar = qobject_cast<TUMLActivationLine*>(Insert("TUMLActivationLine", {50, 20}, {120, 220}));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Handles()->Handle(1)->DiagramPoint(), (TDot{50, 220})) << "vertical at the start's x";
  bar->StartHandleMoving();
  THandleMoveInfo info;
  info.AHandle = bar->Handles()->Handle(1);
  info.Delta = {35, 40};
  info.Action = haMoved;
  bar->HandleMoving(info);
  EXPECT_EQ(bar->Handles()->Handle(1)->DiagramPoint(), (TDot{50, 260}));
  EXPECT_EQ(bar->LinkPoints()->Count(), 2 + 2 * 13);
}

// --- Associations ---------------------------------------------------------------------------

TEST_F(UmlLines, AssociationsShowTheirEndNamesAndMultiplicities) {
  // The three IDs share the TUMLBaseAssociation base. A plain association shows End1/End2 with "*"
  // multiplicities, and a class link has the same names but empty multiplicities. A composition
  // draws an angled diamond 10 by 15 at its source.
  auto* association = qobject_cast<TUMLBaseAssociation*>(Insert("TUMLAssociation"));
  auto* link = qobject_cast<TUMLBaseAssociation*>(Insert("TUMLClassLink"));
  auto* composition = qobject_cast<TUMLBaseAssociation*>(Insert("TUMLComposition"));
  ASSERT_TRUE(association && link && composition);
  EXPECT_EQ(association->SourceEndName(), QStringLiteral("End1"));
  EXPECT_EQ(association->SourceMultiplicity(), QStringLiteral("*"));
  EXPECT_EQ(association->TargetEndName(), QStringLiteral("End2"));
  EXPECT_EQ(association->TargetMultiplicity(), QStringLiteral("*"));
  EXPECT_EQ(link->SourceEndName(), QStringLiteral("End1"));
  EXPECT_EQ(link->TargetEndName(), QStringLiteral("End2"));
  EXPECT_EQ(link->SourceMultiplicity(), QString());
  EXPECT_EQ(composition->SourceArrow()->Shape(), asAngledDiamond);
  EXPECT_EQ(composition->SourceArrow()->Width(), 10);
  EXPECT_EQ(composition->SourceArrow()->Height(), 15);
  EXPECT_EQ(association->LineStyle(), lsSideLine);
  // In single-cell mode the end-name cell does not exist, so setting the name has no effect and
  // reading it gives an empty string.
  association->SetTextCellsMode(tmSingle);
  association->SetSourceEndName(QStringLiteral("ignored"));
  EXPECT_EQ(association->SourceEndName(), QString()) << "without its cell the end name is empty";
}

// --- The whole registry ---------------------------------------------------------------------

TEST(WholeRegistry, HoldsEveryKindInPaletteOrderAndEachIdCreatesItsClass) {
  // Family registration runs first so the registry holds the family kinds after the core ones.
  RegisterDiagramFamilies();
  struct TEntry {
    const char* Id;
    const char* Caption;
    const char* Category;
    const char* ClassName;
  };
  // The nine core kinds, in the order they must head the registry, each with its caption, category
  // (empty for uncategorised) and class.
  const TEntry core[] = {{"TDiagramBlock", "TDiagramBlock", "", "TDiagramBlock"},
                         {"TDiagramLineJoin", "TDiagramLineJoin", "", "TDiagramLineJoin"},
                         {"TTextBlock", "Text", "", "TTextBlock"},
                         {"TDiagramLine", "Line", "Lines", "TDiagramLine"},
                         {"TDiagramSideLine", "Side line", "Lines", "TDiagramSideLine"},
                         {"TDiagramPolyLine", "Poly line", "Lines", "TDiagramPolyLine"},
                         {"TPolygonBlock", "Polygon", "", "TPolygonBlock"},
                         {"TDiagramArc", "Arc", "Lines", "TDiagramArc"},
                         {"TDiagramBezier", "Bezier", "Lines", "TDiagramBezier"}};
  std::vector<TEntry> expected(std::begin(core), std::end(core));
  // Table rows follow in their order; a row without a class name expects a class named like its
  // ID.
  for (const TKindRow& row : FamilyKindRows())
    expected.push_back({row.Id, row.Caption, row.Category, row.ClassName ? row.ClassName : row.Id});
  // Library items may follow the families; the families' entries come first.
  ASSERT_EQ(expected.size(), 112u);
  // Only a lower bound, because library items may be registered after the families.
  ASSERT_GE(DControlRegistry().Count(), 112);
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  // Position i in the registry must hold entry i, so this checks order as well as content.
  // Creating by ID must produce the named Qt class, carrying that same ID.
  for (size_t i = 0; i < expected.size(); ++i) {
    const TEntry& e = expected[i];
    SCOPED_TRACE(e.Id);
    const TRegDControl* entry = DControlRegistry().Items(int(i));
    EXPECT_EQ(entry->DControlID(), QLatin1String(e.Id));
    EXPECT_EQ(entry->Caption(), QLatin1String(e.Caption));
    EXPECT_EQ(entry->Category(), QLatin1String(e.Category));
    TDiagramControl* made = CreateDControlByID(diagram, QString::fromLatin1(e.Id));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(QLatin1String(made->metaObject()->className()), QLatin1String(e.ClassName));
    EXPECT_EQ(made->DControlID(), QLatin1String(e.Id));
  }
  // Both spellings of the metaclass ID must resolve to one registry entry.
  EXPECT_EQ(DControlRegistry().FindByID(QStringLiteral("TUMLMetaClassBlock")),
            DControlRegistry().FindByID(QStringLiteral("TUMLMetaclassBlock")));
  // The category list must match exactly, in this order.
  EXPECT_EQ(DControlCategories(),
            (QStringList{"All objects", "Lines", "Flowchart", "Electric", "Arrows", "Data Flow", "UML Use Case",
                         "UML Activity", "UML Sequence", "UML Static", "UML Component"}));
}

}  // namespace
