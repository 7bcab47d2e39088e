// UML class blocks beyond the kinds table: member texts, compartments and the layout that
// follows them, what files and undo keep, and the association class's handles.

#include "FamilyDiagramFixture.h"
#include "drawing/TextWidthCache.h"
#include "families/UmlClassBlocks.h"

#include <QFont>
#include <gtest/gtest.h>

namespace {

struct UmlClassBlocks : FamilyDiagramFixture {
  UmlClassBlocks() : FamilyDiagramFixture(400) {}

  // Width of text in the font of cell, at zoom 1.
  static double TextWidth(const TTextCell& cell, const QString& text) {
    // Widths are measured through the shared cache for the cell's font with no paint device,
    // giving zoom-1 values.
    return TTextWidthCache::Shared().For(cell.Font()->ToQFont(), nullptr).Width(text);
  }
  static double LineHeight(const TTextCell& cell) {
    return TTextWidthCache::Shared().For(cell.Font()->ToQFont(), nullptr).Height();
  }
  // The only element of a diagram read back from what this diagram saves.
  template <class T>
  T* Reloaded(TvxDiagram& other, bool text = true) {
    other.LoadFromBytes(diagram->SaveToBytes(text), text);
    EXPECT_EQ(other.DControlCount(), 1);
    return qobject_cast<T*>(other.DControls(0));
  }
};

// --- Member texts ---------------------------------------------------------------------------

struct TAttributeCase {
  TUMLVisibility Visibility;
  const char* Name;
  const char* Type;
  const char* Value;
  const char* Custom;
  const char* Expected;
  const char* ExpectedInDataType;
};

TEST_F(UmlClassBlocks, AttributesShowAsTheirFormatsSay) {
  // Class blocks show name, type and initial value; data type blocks leave out the type; a missing
  // type shows as <unspecified> only when a value follows; custom text replaces everything.
  const TAttributeCase cases[] = {
      {uvProtected, "id", "Integer", "", "", "#id : Integer", "#id"},
      {uvPublic, "count", "Integer", "0", "", "+count : Integer = 0", "+count = 0"},
      {uvPrivate, "x", "", "1", "", "-x : <unspecified> = 1", "-x = 1"},
      {uvPrivate, "y", "", "", "", "-y", "-y"},
      {uvPublic, "ignored", "Integer", "3", "whatever I typed", "whatever I typed", "whatever I typed"},
  };
  auto* block = Add<TUMLClassBlock>({10, 10, 110, 60});
  auto* dataType = Add<TUMLDataTypeBlock>({200, 10, 300, 60});
  for (const TAttributeCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    for (TUMLBaseClassBlock* b : {static_cast<TUMLBaseClassBlock*>(block), static_cast<TUMLBaseClassBlock*>(dataType)}) {
      // Clearing first leaves one attribute per case, so the cell text is that attribute alone.
      b->Attributes()->Clear();
      TUMLAttribute* a = b->Attributes()->Add();
      a->SetVisibility(c.Visibility);
      a->SetName(QString::fromUtf8(c.Name));
      a->SetTypeName(QString::fromUtf8(c.Type));
      a->SetInitialValue(QString::fromUtf8(c.Value));
      a->SetCustomText(QString::fromUtf8(c.Custom));
    }
    EXPECT_EQ(block->AttributesCell()->Text(), QString::fromUtf8(c.Expected));
    EXPECT_EQ(dataType->AttributesCell()->Text(), QString::fromUtf8(c.ExpectedInDataType));
  }
}

TEST_F(UmlClassBlocks, OperationsListTheirParametersOnOneLineAndSignalsOnePerLine) {
  auto* block = Add<TUMLClassBlock>({10, 10, 110, 60});
  auto* signal = Add<TUMLSignalBlock>({200, 10, 300, 60});
  TUMLOperation* add = block->Operations()->Add();
  add->SetVisibility(uvPublic);
  add->SetName(QStringLiteral("Add"));
  add->SetReturnType(QStringLiteral("Integer"));
  for (TUMLParameters* parameters : {add->Parameters(), signal->Parameters()}) {
    TUMLParameter* a = parameters->Add();
    a->SetParamKind(UmlEnums::pkIn);
    a->SetName(QStringLiteral("a"));
    a->SetParamType(QStringLiteral("Integer"));
    TUMLParameter* b = parameters->Add();
    b->SetName(QStringLiteral("b"));
    b->SetParamType(QStringLiteral("Integer"));
    b->SetDefaultValue(QStringLiteral("0"));
  }
  EXPECT_EQ(block->OperationsCell()->Text(), QStringLiteral("+Add(in a : Integer, b : Integer = 0) : Integer"));
  // A signal lists its parameters in cell 1, one per line, joined by CR LF.
  EXPECT_EQ(signal->TextCells()->Cell(1)->Text(), QStringLiteral("in a : Integer\r\nb : Integer = 0"));

  TUMLOperation* second = block->Operations()->Add();
  // The second operation sets no visibility and shows the default "-"; its parameter shows only
  // its custom text.
  second->SetName(QStringLiteral("Clear"));
  second->Parameters()->Add()->SetCustomText(QStringLiteral("all"));
  EXPECT_EQ(block->OperationsCell()->Text(),
            QStringLiteral("+Add(in a : Integer, b : Integer = 0) : Integer\r\n-Clear(all)"));
}

TEST_F(UmlClassBlocks, NamesCarryTheStereotypeAndObjectsTheirClass) {
  auto* block = Add<TUMLClassBlock>({10, 10, 110, 60});
  auto* interface = Add<TUMLInterfaceBlock>({10, 100, 110, 160});
  auto* object = Add<TUMLObjectBlock>({10, 200, 110, 260});
  // The name text is the stereotype, a space and the name, so a class with no stereotype keeps a
  // leading space.
  EXPECT_EQ(block->NameCell()->Text(), QStringLiteral(" Class1"));
  EXPECT_EQ(block->NameCell()->Alignment(), taCenter);
  EXPECT_EQ(interface->NameCell()->Text(), QStringLiteral("\u00ABinterface\u00BB Interface1"));
  // Interfaces have no attributes cell at all, and ShowAttributes reads false.
  EXPECT_EQ(interface->AttributesCell(), nullptr);
  EXPECT_FALSE(interface->ShowAttributes());
  object->SetUMLObjectName(QStringLiteral("a"));
  object->SetUMLClassName(QStringLiteral("B"));
  EXPECT_EQ(object->NameCell()->Text(), QStringLiteral(" a : B"));
  EXPECT_TRUE(object->NameCell()->Font()->Style() & fsUnderline);
}

// --- Layout ---------------------------------------------------------------------------------

TEST_F(UmlClassBlocks, TheBlockIsAsLargeAsItsCompartments) {
  auto* block = Add<TUMLClassBlock>({10, 10, 110, 60});
  const TTextCell& name = *block->NameCell();
  const double line = LineHeight(name);
  // The width follows the longest line plus 20; the height is three compartments of one line plus
  // 10 each.
  EXPECT_EQ(block->Width(), TextWidth(name, QStringLiteral("Class1")) + 20);
  EXPECT_EQ(block->Height(), 3 * (line + 10));
  EXPECT_FALSE(block->CanResize());
  EXPECT_FALSE(block->CanRotate());

  TUMLAttribute* a = block->Attributes()->Add();
  a->SetVisibility(uvProtected);
  a->SetName(QStringLiteral("identifier"));
  a->SetTypeName(QStringLiteral("Integer"));
  // The attribute line is longer than the name, so it now sets the width.
  EXPECT_EQ(block->Width(), TextWidth(name, QStringLiteral("#identifier : Integer")) + 20);
  block->Attributes()->Add()->SetName(QStringLiteral("b"));
  EXPECT_EQ(block->Height(), 4 * line + 30) << "two lines in the attributes compartment";
  // The operations cell starts below the name compartment (line + 10) and the two-line attributes
  // compartment (2 * line + 10).
  EXPECT_EQ(block->OperationsCell()->Top(), 2 * line + 10 + line + 10);

  block->SetShowAttributes(false);
  // Hiding attributes leaves two compartments, and the operations cell moves up to line + 10.
  EXPECT_EQ(block->Height(), 2 * (line + 10));
  EXPECT_EQ(block->OperationsCell()->Top(), line + 10);
  // DiagramRect adds the block's own top of 10 to the cell's top.
  EXPECT_EQ(block->OperationsCell()->DiagramRect(), (TSquare{10, 10 + line + 10, block->Right(), 10 + 2 * (line + 10)}));
}

TEST_F(UmlClassBlocks, TheParameterBoxShowsOnlyWithParametersAndStraddlesTheTopRightCorner) {
  auto* block = Add<TUMLClassBlock>({10, 50, 110, 100});
  TTextCell* box = block->ParamBoxCell();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(block->ShowParameters());
  // ShowParameters alone does not show the box; a parameter is needed as well.
  EXPECT_FALSE(box->Visible());
  const double line = LineHeight(*block->NameCell());
  block->Parameters()->Add()->SetName(QStringLiteral("T"));
  EXPECT_TRUE(box->Visible());
  EXPECT_EQ(box->Text(), QStringLiteral("T"));
  EXPECT_EQ(box->CellFrame()->Pen()->Style(), psDash);
  EXPECT_EQ(block->NameCell()->Height(), 2 * line + 10) << "the name compartment grows by the box's text";
  const TSquare placed = box->DiagramRect();
  // The box's left edge is 50 units in from the right edge, and it is centred on the top edge with
  // height line + 10.
  EXPECT_EQ(placed.Left, block->Right() - 50);
  EXPECT_EQ(placed.Top, block->Top() - (line + 10) / 2);
  EXPECT_EQ(placed.Bottom, block->Top() + (line + 10) / 2);
  // The control rectangle reaches above the block's top to take in the box.
  EXPECT_LT(block->ControlRect().Top, block->Top()) << "the box is painted with the block";
  block->SetShowParameters(false);
  EXPECT_FALSE(box->Visible());
}

TEST_F(UmlClassBlocks, CompartmentLinesFollowTheBlockPen) {
  auto* block = Add<TUMLClassBlock>({10, 10, 110, 60});
  block->Parameters()->Add()->SetName(QStringLiteral("T"));
  block->Pen()->SetColor(TColor(0x0000FF));
  // The block pen's colour reaches the compartment frames, while the box keeps its dashed style.
  EXPECT_EQ(block->AttributesCell()->CellFrame()->Pen()->Color(), TColor(0x0000FF));
  EXPECT_EQ(block->ParamBoxCell()->CellFrame()->Pen()->Color(), TColor(0x0000FF));
  EXPECT_EQ(block->ParamBoxCell()->CellFrame()->Pen()->Style(), psDash);
}

TEST_F(UmlClassBlocks, EditingAMemberLaysOutItsOwnBlockOnly) {
  std::vector<TUMLClassBlock*> blocks;
  // Three blocks 120 units apart; only the middle one gets the attribute.
  for (int i = 0; i < 3; ++i) blocks.push_back(Add<TUMLClassBlock>({10.0 + 120 * i, 10, 110.0 + 120 * i, 60}));
  TUMLAttribute* attribute = blocks[1]->Attributes()->Add();
  std::vector<int> before;
  for (const TUMLClassBlock* b : blocks) before.push_back(b->LayoutCount());
  attribute->SetName(QStringLiteral("renamed"));
  EXPECT_EQ(blocks[0]->LayoutCount(), before[0]);
  // The change lays out its own block once and leaves the others untouched.
  EXPECT_EQ(blocks[1]->LayoutCount(), before[1] + 1);
  EXPECT_EQ(blocks[2]->LayoutCount(), before[2]);
  attribute->SetName(QStringLiteral("renamed"));
  EXPECT_EQ(blocks[1]->LayoutCount(), before[1] + 1) << "an unchanged value changes nothing";
}

// --- Files, undo and copies -----------------------------------------------------------------

TEST_F(UmlClassBlocks, MembersAndNamesSurviveFilesInBothForms) {
  auto* block = Add<TUMLClassBlock>({10, 10, 110, 60});
  TUMLAttribute* a = block->Attributes()->Add();
  a->SetName(QStringLiteral("count"));
  a->SetVisibility(uvPublic);
  TUMLOperation* op = block->Operations()->Add();
  op->SetName(QStringLiteral("Add"));
  op->Parameters()->Add()->SetName(QStringLiteral("a"));
  // The kind is set through Item(0), and pkInOut shows as inout in the operation text.
  op->Parameters()->Item(0)->SetParamKind(UmlEnums::pkInOut);
  for (const bool text : {true, false}) {
    SCOPED_TRACE(text ? "text" : "binary");
    QWidget otherForm;
    auto* other = Create<TvxDiagram>(&otherForm);
    auto* read = Reloaded<TUMLClassBlock>(*other, text);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Attributes()->Count(), 1);
    EXPECT_EQ(read->Operations()->Item(0)->Parameters()->Item(0)->ParamKind(), UmlEnums::pkInOut);
    // The operation had no visibility set, so it reads back with the default "-".
    EXPECT_EQ(read->OperationsCell()->Text(), QStringLiteral("-Add(inout a)"));
    EXPECT_EQ(read->BoundsRect(), block->BoundsRect());
  }
}

TEST_F(UmlClassBlocks, AnEmptyNameStaysEmpty) {
  auto* block = Add<TUMLClassBlock>({10, 10, 110, 60});
  block->SetItemName(QString());
  QWidget otherForm;
  auto* other = Create<TvxDiagram>(&otherForm);
  auto* read = Reloaded<TUMLClassBlock>(*other);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ItemName(), QString());
  // An empty name leaves only the separating space in the name cell, and the file keeps the name
  // empty.
  EXPECT_EQ(read->NameCell()->Text(), QStringLiteral(" "));
}

TEST_F(UmlClassBlocks, AFileWithFewerCellsGetsTheMissingOnesAndKeepsItsOwn) {
  auto* block = Add<TUMLClassBlock>({10, 10, 110, 60});
  block->NameCell()->SetText(QStringLiteral("Typed by hand"));
  while (block->TextCells()->Count() > 1) block->TextCells()->Delete(block->TextCells()->Count() - 1);
  QWidget otherForm;
  auto* other = Create<TvxDiagram>(&otherForm);
  auto* read = Reloaded<TUMLClassBlock>(*other);
  ASSERT_NE(read, nullptr);
  // Reading restores the full four cells while keeping the hand-typed name text.
  ASSERT_EQ(read->TextCells()->Count(), 4);
  EXPECT_EQ(read->NameCell()->Text(), QStringLiteral("Typed by hand"));
  read->Attributes()->Add()->SetName(QStringLiteral("x"));
  // A rebuilt attributes cell still follows the members.
  EXPECT_EQ(read->AttributesCell()->Text(), QStringLiteral("-x"));
}

TEST_F(UmlClassBlocks, UndoBringsMembersBack) {
  auto* block = Add<TUMLClassBlock>({10, 10, 110, 60});
  block->Attributes()->Add()->SetName(QStringLiteral("kept"));
  // The undo snapshot is taken after the first attribute, so Undo returns to the "kept" state.
  diagram->PushUndoStack(QStringLiteral("insert"));
  block->Attributes()->Add()->SetName(QStringLiteral("undone"));
  diagram->PushUndoStack(QStringLiteral("text edit"));
  diagram->Undo();
  // The block is looked up again from the diagram after Undo, not reached through the old pointer.
  auto* restored = qobject_cast<TUMLClassBlock*>(diagram->DControls(0));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->Attributes()->Count(), 1);
  EXPECT_EQ(restored->AttributesCell()->Text(), QStringLiteral("-kept"));
}

TEST_F(UmlClassBlocks, ACopiedOperationKeepsItsParameters) {
  auto* from = Add<TUMLClassBlock>({10, 10, 110, 60});
  auto* to = Add<TUMLClassBlock>({200, 10, 300, 60});
  TUMLOperation* op = from->Operations()->Add();
  op->SetName(QStringLiteral("Run"));
  op->Parameters()->Add()->SetName(QStringLiteral("speed"));
  // Assigning another block's collection copies each operation with its nested parameters.
  to->SetOperations(from->Operations());
  ASSERT_EQ(to->Operations()->Count(), 1);
  EXPECT_EQ(to->Operations()->Item(0)->Parameters()->Count(), 1);
  EXPECT_EQ(to->OperationsCell()->Text(), QStringLiteral("-Run(speed)"));
}

// --- Association class ----------------------------------------------------------------------

struct UmlAssociationClass : UmlClassBlocks {
  TUMLAssociationClassBlock* block = nullptr;
  TDiagramLine* association = nullptr;

  // The association is dragged along y 250 from x 20 to x 300, below the block that spans 100..200
  // by 50..100.
  void SetUp() override {
    UmlClassBlocks::SetUp();
    block = Add<TUMLAssociationClassBlock>({100, 50, 200, 100});
    association = Create<TDiagramLine>(&form);
    association->SetDiagram(diagram);
    TControlInsertInfo insert;
    insert.Action = iaInserted;
    insert.P1 = {20, 250};
    insert.P2 = {300, 250};
    association->ControlInserting(insert);
  }
  // Drops handle on the association's start.
  void DropOnAssociation(TStretchHandle* handle) {
    // StartHandleMoving comes first; the move then drops the handle onto the association's source
    // link point through AnchorPoint.
    block->StartHandleMoving();
    THandleMoveInfo info;
    info.AHandle = handle;
    info.AnchorPoint = association->SourceLinkPoint();
    info.Action = haMoved;
    block->HandleMoving(info);
  }
};

TEST_F(UmlAssociationClass, HandlesSitBelowTheCornersUntilMoved) {
  // Default offsets are measured from the bottom corners: the left handle sits at (60, 130) and
  // the right at (240, 130).
  EXPECT_EQ(block->LeftHandlePos(), (TPoint{-40, 30}));
  EXPECT_EQ(block->RightHandlePos(), (TPoint{40, 30}));
  EXPECT_EQ(block->LeftHandle()->DiagramPoint(), (TDot{block->Left() - 40, block->Bottom() + 30}));
  EXPECT_EQ(block->RightLink()->DiagramPoint(), (TDot{block->Right() + 40, block->Bottom() + 30}));
  block->StartHandleMoving();
  THandleMoveInfo info;
  info.AHandle = block->RightHandle();
  info.Delta = {10, 5};
  info.Action = haMoved;
  // A move adds its Delta to the moved handle's offset only: (40, 30) + (10, 5) = (50, 35).
  block->HandleMoving(info);
  EXPECT_EQ(block->RightHandlePos(), (TPoint{50, 35}));
  EXPECT_EQ(block->LeftHandlePos(), (TPoint{-40, 30}));
}

TEST_F(UmlAssociationClass, AnAttachedHandleFollowsItsLine) {
  DropOnAssociation(block->LeftHandle());
  ASSERT_EQ(block->LeftLink()->AnchorLink(), association->SourceLinkPoint());
  // Once attached, the handle sits on the line's start at (20, 250).
  EXPECT_EQ(block->LeftHandle()->DiagramPoint(), (TDot{20, 250}));
  association->MoveBy(0, 20);
  EXPECT_EQ(block->LeftHandle()->DiagramPoint(), (TDot{20, 270}));
  // The offset is recomputed from the bottom-left corner: (20 - 100, 270 - 100) = (-80, 170).
  EXPECT_EQ(block->LeftHandlePos(), (TPoint{20 - Round(block->Left()), 270 - Round(block->Bottom())}));
}

TEST_F(UmlAssociationClass, OffsetsAndAnchorsSurviveFilesAndUndo) {
  // The right handle gets an explicit offset and stays free, while the left one is attached.
  block->SetRightHandlePos({60, 45});
  DropOnAssociation(block->LeftHandle());
  const TPoint left = block->LeftHandlePos();
  for (const bool text : {true, false}) {
    SCOPED_TRACE(text ? "text" : "binary");
    QWidget otherForm;
    auto* other = Create<TvxDiagram>(&otherForm);
    other->LoadFromBytes(diagram->SaveToBytes(text), text);
    // The other diagram holds the line as well, so the block is found by name.
    auto* read = qobject_cast<TUMLAssociationClassBlock*>(other->FindDControl(block->objectName()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->RightHandlePos(), (TPoint{60, 45}));
    EXPECT_EQ(read->LeftHandlePos(), left);
    ASSERT_NE(read->LeftLink()->AnchorLink(), nullptr);
    EXPECT_EQ(read->LeftLink()->AnchorLink()->DControl()->objectName(), association->objectName());
    EXPECT_EQ(read->RightLink()->AnchorLink(), nullptr);
    // Both diagrams must then save to the same bytes.
    EXPECT_EQ(other->SaveToBytes(text), diagram->SaveToBytes(text));
  }
  const QString name = block->objectName();
  diagram->PushUndoStack(QStringLiteral("move"));
  block->SetRightHandlePos({0, 0});
  diagram->PushUndoStack(QStringLiteral("move"));
  // The snapshot before the change is the one Undo returns to, so the offset is back to (60, 45)
  // and the anchor is kept.
  diagram->Undo();
  auto* restored = qobject_cast<TUMLAssociationClassBlock*>(diagram->FindDControl(name));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->RightHandlePos(), (TPoint{60, 45}));
  EXPECT_NE(restored->LeftLink()->AnchorLink(), nullptr);
}

TEST_F(UmlAssociationClass, APastedCopyHangsOnThePastedLine) {
  DropOnAssociation(block->LeftHandle());
  diagram->UnselectAll();
  block->SetSelected(true);
  association->SetSelected(true);
  diagram->CopyToClipboard();
  diagram->PasteFromClipboard();
  TUMLAssociationClassBlock* copy = nullptr;
  for (int i = 0; i < diagram->SelectedCount(); ++i)
    if (auto* pasted = qobject_cast<TUMLAssociationClassBlock*>(diagram->Selecteds(i))) copy = pasted;
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, block);
  ASSERT_NE(copy->LeftLink()->AnchorLink(), nullptr);
  const TDiagramControl* line = copy->LeftLink()->AnchorLink()->DControl();
  // The copy's anchor points to the pasted line, which is selected, rather than the original.
  EXPECT_NE(line, association) << "the copy hangs on the line pasted with it";
  EXPECT_TRUE(line->Selected());
  // The original block stays on the original line.
  EXPECT_EQ(block->LeftLink()->AnchorLink()->DControl(), association);
}

TEST_F(UmlAssociationClass, MovingWithOthersKeepsTheHandleAnchors) {
  DropOnAssociation(block->LeftHandle());
  // The association is not selected here, yet the handle's anchor survives the unlinking.
  block->UnlinkUnselectedAnchors();
  EXPECT_NE(block->LeftLink()->AnchorLink(), nullptr);
}

}  // namespace
