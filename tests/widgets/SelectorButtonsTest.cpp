/*
 * Tests the drop-down selector buttons that apply colour, pen, brush, transparency, shadow and
 * gradient choices to the diagram's selection. A choice goes through Choose, which changes the
 * selection as one undo step with the selector's label, records the chosen entry and fires
 * OnSelect. Entries backed by a dialog use the scripted prompts installed by the fixture's guard,
 * and a cancelled dialog leaves the diagram and undo stack untouched. Further tests cover the
 * drop-down panel: where it opens, its row layout, keyboard and mouse choice, the colour cube and
 * spectrum panels and its palette colours.
 */
#include "ActionFixture.h"
#include "ScriptedPrompts.h"
#include "platform/ColorMaps.h"
#include "widgets/SelectorButtons.h"

#include <QApplication>
#include <QTest>

namespace {

// Adds to ActionTest a reader for the newest undo label and a selector factory; the prompts member
// installs scripted prompts for each test and restores the previous ones when the fixture is
// destroyed.
class SelectorTest : public ActionTest {
public:
  QString LastUndoLabel() const {
    const TDiagramUndoStack* stack = diagram->UndoStack();
    // A negative Current() means there is nothing to undo, which gives an empty label.
    return stack->Current() >= 0 ? stack->Item(stack->Current())->ActionName : QString();
  }
  template <class T>
  T* Make() {
    // Parented to the form and attached to the fixture's diagram, so choices act on its selection.
    auto* selector = new T(&form);
    selector->SetDiagram(diagram);
    return selector;
  }
  ScriptedPrompts::Guard prompts;
};

// One selector case: how to build it, the entry to choose, the expected undo label and a check
// that the block took the value.
struct TChoiceCase {
  const char* Name;
  std::function<TDgrCustomSelector*(SelectorTest&)> Make;
  int Index;
  QString Label;
  std::function<bool(TDiagramBlock&)> BlockTook;
};

TEST_F(SelectorTest, EachSelectorAppliesItsChoiceAsOneLabelledStep) {
  const std::vector<TChoiceCase> cases = {
      {"fill colour", [](SelectorTest& t) { return t.Make<TDgrColorSelector>(); }, 17, "color",
       [](TDiagramBlock& b) { return b.Color() == MakeColor(0x0000FF) && b.SelColor() == MakeColor(0x0000FF); }},
      {"text colour", [](SelectorTest& t) { return t.Make<TDgrTextColorSelector>(); }, 14, "text color",
       [](TDiagramBlock& b) { return b.Font()->Color() == MakeColor(0xFF0000); }},
      {"pen colour", [](SelectorTest& t) { return t.Make<TDgrPenColorSelector>(); }, 12, "pen color",
       [](TDiagramBlock& b) { return b.Pen()->Color() == MakeColor(0x008000); }},
      {"pen style Dot", [](SelectorTest& t) { return t.Make<TDgrPenStyleSelector>(); }, 1, "pen style",
       [](TDiagramBlock& b) { return b.Pen()->Style() == psDot && static_cast<int>(psDot) == 2; }},
      {"pen width", [](SelectorTest& t) { return t.Make<TDgrPenWidthSelector>(); }, 4, "pen width",
       [](TDiagramBlock& b) { return b.Pen()->Width() == 5; }},
      {"brush style", [](SelectorTest& t) { return t.Make<TDgrBrushStyleSelector>(); }, 5, "brush style",
       [](TDiagramBlock& b) {
         // Besides the cross style on both brushes, the brush colour must follow the pen colour.
         return b.Brush()->Style() == bsCross && b.SelBrush()->Style() == bsCross && b.Brush()->Color() == b.Pen()->Color();
       }},
      {"transparency", [](SelectorTest& t) { return t.Make<TDgrTransparencySelector>(); }, 3, "transparency",
       [](TDiagramBlock& b) { return b.Transparency() == 30; }},
      {"shadow", [](SelectorTest& t) { return t.Make<TDgrShadowSelector>(); }, 4, "shadow",
       [](TDiagramBlock& b) { return b.Shadow()->Visible(); }},
      {"gradient", [](SelectorTest& t) { return t.Make<TDgrGradientDirectionSelector>(); }, 3, "gradient",
       [](TDiagramBlock& b) { return b.Gradient()->Visible() && b.Gradient()->Direction() == grLeftRight; }},
  };
  // Each case starts from a fresh selected block and an empty undo stack, so exactly one step is
  // expected.
  for (const TChoiceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDiagramBlock* block = AddBlock(10, 10);
    Select({block});
    diagram->ClearUndoStack();
    TDgrCustomSelector* selector = c.Make(*this);
    // Pen width entry 4 gives width 5 and transparency entry 3 gives 30, as the checks above
    // state.
    selector->Choose(c.Index);
    EXPECT_TRUE(c.BlockTook(*block));
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(LastUndoLabel(), c.Label);
    EXPECT_EQ(selector->SelectedIndex(), c.Index);
    // Choosing the same item again applies it again.
    selector->Choose(c.Index);
    EXPECT_EQ(UndoSteps(), 2);
    // The selector is deleted and the block freed so the next case starts clean.
    delete selector;
    Free(block);
  }
}

TEST_F(SelectorTest, LinesTakePenAndSelectionPenAndNothingIsRecordedWithoutSelection) {
  TDiagramLine* line = AddLine({10, 10}, {100, 100});
  auto* width = Make<TDgrPenWidthSelector>();
  // With nothing selected the choice records no undo step; once the line is selected, pen width
  // entry 2 gives width 3.
  width->Choose(2);
  EXPECT_EQ(UndoSteps(), 0) << "nothing selected";
  Select({line});
  width->Choose(2);
  EXPECT_EQ(line->Pen()->Width(), 3);
  // Lines take both the normal and the selection pen.
  EXPECT_EQ(line->SelPen()->Width(), 3);
  auto* colour = Make<TDgrPenColorSelector>();
  colour->Choose(2);
  EXPECT_EQ(line->Pen()->Color(), MakeColor(0x003399));
  EXPECT_EQ(line->SelPen()->Color(), MakeColor(0x003399));
}

TEST_F(SelectorTest, MoreColorsAsksThroughThePromptsAndCancelChangesNothing) {
  TDiagramBlock* block = AddBlock(10, 10);
  Select({block});
  auto* selector = Make<TDgrColorSelector>();
  // The More Colors entry is the last one; entry 16 is chosen first so there is an earlier choice
  // to keep.
  const int more = selector->Tools().IndexOfValue(TDgrCustomColorSelector::MoreColorsValue);
  ASSERT_EQ(more, selector->Tools().Count() - 1);
  selector->Choose(16);
  diagram->ClearUndoStack();
  const TColor before = block->Color();

  // With Color empty the scripted dialog counts a request and returns nullopt, so block colour,
  // undo stack and selected entry stay as they were.
  prompts->Color.reset();
  selector->Choose(more);
  EXPECT_EQ(prompts->ColorRequests, 1);
  EXPECT_EQ(block->Color(), before);
  EXPECT_EQ(UndoSteps(), 0);
  EXPECT_EQ(selector->SelectedIndex(), 16) << "the button keeps its choice";

  prompts->Color = MakeColor(0x123456);
  selector->Choose(more);
  EXPECT_EQ(block->Color(), MakeColor(0x123456));
  EXPECT_EQ(selector->SelectedColor(), MakeColor(0x123456));
  EXPECT_EQ(UndoSteps(), 1);

  // The handler receives the last chosen colour and sets apply to false; it runs instead of the
  // colour dialog, so the request count stays at 2 and no step is added.
  selector->OnMoreColorsOption = [](TDgrCustomColorSelector*, TColor& colour, bool& apply) {
    EXPECT_EQ(colour, MakeColor(0x123456));
    apply = false;
  };
  selector->Choose(more);
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(prompts->ColorRequests, 2) << "the handler replaces the dialog";
}

TEST_F(SelectorTest, RepeatingWithoutAColourDoesNothing) {
  TDiagramBlock* block = AddBlock(10, 10);
  Select({block});
  auto* selector = Make<TDgrColorSelector>();
  int selects = 0;
  selector->OnSelect = [&](TDgrCustomSelector*, int, const TDgrSelectorItem*) { ++selects; };
  // Before any choice there is nothing to repeat: no undo step and no OnSelect; after Choose(20)
  // the repeat applies the colour again and fires OnSelect a second time.
  selector->RepeatChoice();
  EXPECT_EQ(UndoSteps(), 0);
  EXPECT_EQ(selects, 0);
  selector->Choose(20);
  selector->RepeatChoice();
  EXPECT_EQ(UndoSteps(), 2);
  EXPECT_EQ(selects, 2);
}

TEST_F(SelectorTest, MoreColorsEntryExistsOnceAndGoesWhenCleared) {
  TDgrTextColorSelector selector;
  // Turning the option on twice must not add a second entry; turning it off leaves 41 entries.
  selector.SetShowMoreColors(true);
  selector.SetShowMoreColors(true);
  int entries = 0;
  for (int i = 0; i < selector.Tools().Count(); ++i)
    entries += selector.Tools()[i].Caption == QStringLiteral("More Colors...");
  EXPECT_EQ(entries, 1);
  selector.SetShowMoreColors(false);
  EXPECT_EQ(selector.Tools().IndexOfValue(TDgrCustomColorSelector::MoreColorsValue), -1);
  EXPECT_EQ(selector.Tools().Count(), 41);
}

TEST_F(SelectorTest, ShadowEntriesMirrorTheOffsetsAndCancelledSettingsChangeNothing) {
  TDiagramBlock* block = AddBlock(10, 10);
  Select({block});
  auto* selector = Make<TDgrShadowSelector>();
  // With both offsets at 2, entry 2 gives H +2 and V -2, entry 1 gives -2 and -2, and entry 0
  // hides the shadow.
  selector->Shadow().SetHOffset(2);
  selector->Shadow().SetVOffset(2);
  selector->Choose(2);
  EXPECT_EQ(block->Shadow()->HOffset(), 2);
  EXPECT_EQ(block->Shadow()->VOffset(), -2);
  EXPECT_TRUE(block->Shadow()->Visible());
  selector->Choose(1);
  EXPECT_EQ(block->Shadow()->HOffset(), -2);
  EXPECT_EQ(block->Shadow()->VOffset(), -2);
  selector->Choose(0);
  EXPECT_FALSE(block->Shadow()->Visible());

  // No ShadowEdit callback is set, so the settings dialog reports cancel and neither the undo
  // stack nor the selected entry changes.
  diagram->ClearUndoStack();
  selector->Choose(5);  // settings, cancelled
  EXPECT_EQ(UndoSteps(), 0);
  EXPECT_EQ(selector->SelectedIndex(), 0);

  prompts->ShadowEdit = [](TBlockShadow& shadow) {
    shadow.SetVisible(true);
    shadow.SetHOffset(5);
    shadow.SetVOffset(-3);
    return true;
  };
  // An edit to H 5, V -3 maps back to entry 2 and is applied as one step.
  selector->Choose(5);
  EXPECT_EQ(selector->SelectedIndex(), 2) << "H > 0, V <= 0";
  EXPECT_EQ(block->Shadow()->HOffset(), 5);
  EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(SelectorTest, CancelledGradientColourStillAssignsTheGradient) {
  TDiagramBlock* block = AddBlock(10, 10);
  Select({block});
  auto* selector = Make<TDgrGradientDirectionSelector>();
  const int start = selector->Tools().IndexOfValue(QStringLiteral("start"));
  const int end = selector->Tools().IndexOfValue(QStringLiteral("end"));
  prompts->Color.reset();
  // The colour prompt is cancelled, yet the gradient is still made visible with its default
  // colours and the selector moves to the 0 entry.
  selector->Choose(start);
  EXPECT_TRUE(block->Gradient()->Visible());
  EXPECT_EQ(block->Gradient()->StartColor(), clWhite);
  EXPECT_EQ(block->Gradient()->EndColor(), MakeColor(0x808080));
  EXPECT_EQ(selector->SelectedIndex(), selector->Tools().IndexOfValue(QStringLiteral("0")));
  prompts->Color = MakeColor(0x0000FF);
  selector->Choose(end);
  EXPECT_EQ(block->Gradient()->EndColor(), MakeColor(0x0000FF));
  selector->Choose(selector->Tools().IndexOfValue(QStringLiteral("no")));
  EXPECT_FALSE(block->Gradient()->Visible());
  selector->Choose(start);
  EXPECT_EQ(selector->SelectedIndex(), 0) << "an invisible gradient shows the first entry";
}

TEST_F(SelectorTest, SelectedIndexTakesOnlyMinusOneToCountMinusOne) {
  TDgrPenWidthSelector selector;
  // Values outside -1 to Count()-1, such as 9 and -2, are ignored and the index stays 3; 8 is
  // taken, so the list has at least nine entries, and -1 clears the choice.
  for (const auto& [value, expected] : std::vector<std::pair<int, int>>{{3, 3}, {9, 3}, {-2, 3}, {8, 8}, {-1, -1}}) {
    selector.SetSelectedIndex(value);
    EXPECT_EQ(selector.SelectedIndex(), expected) << value;
  }
  // With no entry chosen, PenWidth falls back to 1.
  EXPECT_EQ(selector.PenWidth(), 1) << "nothing chosen";
}

TEST_F(SelectorTest, WithoutADiagramChoosingOnlyReports) {
  TDgrTransparencySelector selector;
  int reported = -2;
  selector.OnSelect = [&](TDgrCustomSelector*, int index, const TDgrSelectorItem* item) {
    reported = index;
    EXPECT_NE(item, nullptr);
  };
  // With no diagram, Choose only records the entry and fires OnSelect with it; entry 4 gives
  // transparency 40.
  selector.Choose(4);
  EXPECT_EQ(reported, 4);
  EXPECT_EQ(selector.Transparency(), 40);
}

TEST(SelectorPlacement, OpensBelowAboveAndRightAligned) {
  const QRect work(0, 0, 1000, 800);
  const QSize button(34, 23);
  struct TCase {
    QPoint BottomLeft;
    QSize Window;
    QPoint Expected;
  };
  // The work area is 1000x800 and the button 34x23. At (100,100) the 300-pixel-high window opens
  // below at y 99. At y 600 it would end at 900, past 800, so it opens above: 600 - 23 - 300 + 1 =
  // 278. At x 900 a 200-wide window would end at 1100, past 1000, so it lines up with the button's
  // right edge: 900 + 34 - 200 = 734.
  const std::vector<TCase> cases = {
      {{100, 100}, {200, 300}, {100, 99}},         // fits below
      {{100, 600}, {200, 300}, {100, 600 - 23 - 300 + 1}},  // above
      {{900, 100}, {200, 300}, {900 + 34 - 200, 99}},       // right-aligned
      {{900, 700}, {200, 300}, {900 + 34 - 200, 700 - 23 - 300 + 1}},
  };
  for (const TCase& c : cases) EXPECT_EQ(DropDownPosition(work, c.BottomLeft, button, c.Window), c.Expected);
}

TEST_F(SelectorTest, PanelLaysOutRowsAndFullWidthItems) {
  auto* selector = Make<TDgrColorSelector>();
  selector->ShowDropDown();
  TDgrSelectorPanel* panel = selector->SelectorPanel();
  ASSERT_NE(panel, nullptr);
  const TDgrSelectorItems& items = panel->Items();
  // The first entry spans the panel less LeftOffset on each side; entries 1 to 8 share a row, 9
  // starts the next row under 1, and 41 sits below the bottom of 40.
  EXPECT_EQ(items[0].ItemRect.left(), TDgrSelectorPanel::LeftOffset);
  EXPECT_EQ(items[0].ItemRect.width(), panel->width() - 2 * TDgrSelectorPanel::LeftOffset);
  EXPECT_EQ(items[0].ItemRect.height(), 20);
  EXPECT_EQ(items[1].ItemRect.top(), items[8].ItemRect.top()) << "eight swatches a row";
  EXPECT_GT(items[9].ItemRect.top(), items[1].ItemRect.top());
  EXPECT_EQ(items[9].ItemRect.left(), items[1].ItemRect.left());
  EXPECT_GT(items[41].ItemRect.top(), items[40].ItemRect.bottom());
  // QRect::bottom() is top + height - 1, hence the + 1 before TopOffset is added.
  EXPECT_EQ(panel->height(), items[41].ItemRect.bottom() + 1 + TDgrSelectorPanel::TopOffset);
  selector->HideDropDown();
}

TEST_F(SelectorTest, F2OpensThePanelArrowsMoveAndEnterChooses) {
  TDiagramBlock* block = AddBlock(10, 10);
  Select({block});
  auto* selector = Make<TDgrPenWidthSelector>();
  // The selector is shown and focused so the F2 key click reaches it.
  selector->show();
  selector->setFocus();
  QTest::keyClick(selector, Qt::Key_F2);
  ASSERT_TRUE(selector->DroppedDown());
  TDgrSelectorPanel* panel = selector->SelectorPanel();
  // Home goes to entry 0 and two Downs reach entry 2, which Return chooses: pen width 3.
  QTest::keyClick(panel, Qt::Key_Home);
  QTest::keyClick(panel, Qt::Key_Down);
  QTest::keyClick(panel, Qt::Key_Down);
  EXPECT_EQ(panel->HotItemIndex(), 2);
  QTest::keyClick(panel, Qt::Key_Return);
  EXPECT_FALSE(selector->DroppedDown());
  EXPECT_EQ(block->Pen()->Width(), 3);
  EXPECT_EQ(LastUndoLabel(), QStringLiteral("pen width"));

  QTest::keyClick(selector, Qt::Key_F2);
  ASSERT_TRUE(selector->DroppedDown());
  // Escape closes the panel without choosing, so the single step from before remains.
  QTest::keyClick(selector->SelectorPanel(), Qt::Key_Escape);
  EXPECT_FALSE(selector->DroppedDown());
  EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(SelectorTest, ClickingASwatchChoosesIt) {
  TDiagramBlock* block = AddBlock(10, 10);
  Select({block});
  auto* selector = Make<TDgrColorSelector>();
  selector->show();
  // The arrow part opens the panel.
  QTest::mouseClick(selector, Qt::LeftButton, {}, QPoint(selector->width() - 4, 10));
  ASSERT_TRUE(selector->DroppedDown());
  TDgrSelectorPanel* panel = selector->SelectorPanel();
  // Press and release on swatch 18 choose it and close the panel.
  const QPoint swatch = panel->Items()[18].ItemRect.center();
  QTest::mouseMove(panel, swatch);
  QTest::mousePress(panel, Qt::LeftButton, {}, swatch);
  QTest::mouseRelease(panel, Qt::LeftButton, {}, swatch);
  EXPECT_FALSE(selector->DroppedDown());
  EXPECT_EQ(block->Color(), MakeColor(0x0099FF));
  // The face left of the arrow repeats the choice.
  QTest::mouseClick(selector, Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(SelectorTest, CubeAndSpectrumPickColours) {
  TDiagramBlock* block = AddBlock(10, 10);
  Select({block});
  auto* selector = Make<TDgrColorSelector>();
  selector->SetSelectionStyle(csColorCube);
  selector->ShowDropDown();
  auto* cube = qobject_cast<TDgrColorCubePanel*>(selector->DropDownWindow()->SelectorPanel());
  ASSERT_NE(cube, nullptr);
  const QPoint centre = cube->rect().center();
  // The colour under the point is read first; a click on the same point must then apply exactly
  // that colour.
  const TColor picked = cube->ColorAt(QPoint(centre.x(), centre.x()));
  ASSERT_NE(picked, clNone);
  QTest::mouseClick(cube, Qt::LeftButton, {}, QPoint(centre.x(), centre.x()));
  EXPECT_EQ(block->Color(), picked);
  EXPECT_EQ(selector->SelectedColor(), picked);

  selector->SetSelectionStyle(csSpectrum);
  selector->ShowDropDown();
  auto* spectrum = qobject_cast<TDgrColorSpectrumPanel*>(selector->DropDownWindow()->SelectorPanel());
  ASSERT_NE(spectrum, nullptr);
  // A point 4 pixels from the spectrum's left edge at mid height is expected to be mostly red.
  const TColor red = spectrum->ColorAt(QPoint(4, spectrum->height() / 2));
  QTest::mouseClick(spectrum, Qt::LeftButton, {}, QPoint(4, spectrum->height() / 2));
  EXPECT_EQ(block->Color(), red);
  EXPECT_GT(GetRValue(red), 200);
  EXPECT_EQ(UndoSteps(), 2);
}

}  // namespace

namespace {

TEST_F(SelectorTest, PanelChromeFollowsTheApplicationPalette) {
  auto* selector = Make<TDgrColorSelector>();
  QPalette dark;
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::Window, QColor(40, 40, 40));
  selector->setPalette(dark);
  selector->ShowDropDown();
  TDgrSelectorPanel* panel = selector->SelectorPanel();
  // Both the selector and its panel get the dark palette before the grab.
  panel->setPalette(dark);
  const QImage image = panel->grab().toImage();
  // Between the frame and the first item: background chrome.
  EXPECT_EQ(image.pixelColor(2, 2), QColor(30, 30, 30));
  // A swatch keeps its own colour: the yellow one (0x00FFFF) is content.
  const QPoint yellow = panel->Items()[27].ItemRect.center();
  // grab() returns device pixels, so the logical swatch centre is scaled by the image's device
  // pixel ratio.
  EXPECT_EQ(image.pixelColor(yellow * image.devicePixelRatio()), QColor(255, 255, 0));
  selector->HideDropDown();
}

}  // namespace
