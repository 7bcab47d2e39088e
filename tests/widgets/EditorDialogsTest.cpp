/*
 * Tests the gradient and shadow editor dialogs. Each loads a copy of the element's settings, its
 * controls edit that copy, and the modal Edit call assigns the copy back only on Ok.
 * ScriptedPrompts::Guard supplies the colour-dialog answers, either a colour or nullopt for
 * cancel, and counts the requests. WhileModal runs the user's steps inside the modal loop and then
 * closes the dialog with a button.
 */
#include "ScriptedPrompts.h"
#include "platform/ColorMaps.h"
#include "widgets/GradientDialog.h"
#include "widgets/ShadowDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs what the user does inside the dialog's modal loop, then presses button.
void WhileModal(QDialog& dialog, QDialogButtonBox::StandardButton button, std::function<void()> steps = {}) {
  // A zero timer fires only once the event loop runs, which means inside the dialog's exec. The
  // lambda holds a copy of steps, but the dialog is captured by reference and must outlive the
  // call.
  QTimer::singleShot(0, &dialog, [&dialog, button, steps] {
    if (steps) steps();
    // Clicks the chosen button of the first button box found among the dialog's children.
    dialog.findChild<QDialogButtonBox*>()->button(button)->click();
  });
}

constexpr TColor kRed = static_cast<TColor>(0x0000FF);
constexpr TColor kBlue = static_cast<TColor>(0xFF0000);
constexpr TColor kGreen = static_cast<TColor>(0x00FF00);

// Converts through ColorToQColor, so TColor values can be compared with QImage pixels in the same
// QRgb form.
QRgb Rgb(TColor color) { return ColorToQColor(color).rgb(); }

// Bands step towards the end colour, so the edge bands are close to, not at, the colours.
::testing::AssertionResult Near(QRgb actual, TColor expected) {
  const QRgb want = Rgb(expected);
  // Takes the largest single-channel difference and allows up to 8 in any channel.
  const int diff = std::max({std::abs(qRed(actual) - qRed(want)), std::abs(qGreen(actual) - qGreen(want)),
                             std::abs(qBlue(actual) - qBlue(want))});
  if (diff <= 8) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hex << actual << " is not near " << want;
}

struct GradientEditorTest : ::testing::Test {
  ScriptedPrompts::Guard prompts;
  TGradientEditor dialog;
  TDiagramGradient gradient;
  GradientEditorTest() {
    gradient.SetStartColor(kRed);
    gradient.SetEndColor(kBlue);
    gradient.SetDirection(grLeftRight);
  }
};

// Captions are indexed by direction value, so captions[grInOut] is that direction's caption. The
// combo box holds one entry per caption.
TEST_F(GradientEditorTest, OffersTheFourteenDirectionsInOrdinalOrder) {
  const QStringList captions = TGradientEditor::DirectionCaptions();
  ASSERT_EQ(captions.size(), 14);
  EXPECT_EQ(captions.first(), QStringLiteral("Top Bottom"));
  EXPECT_EQ(captions[grInOut], QStringLiteral("In Out"));
  EXPECT_EQ(captions.last(), QStringLiteral("Vert. Out In"));
  EXPECT_EQ(dialog.findChild<QComboBox*>()->count(), 14);
}

TEST_F(GradientEditorTest, LoadingShowsTheGradientAndControlsEditTheCopy) {
  dialog.LoadGradient(&gradient);
  EXPECT_EQ(dialog.StartSwatchColor(), kRed);
  EXPECT_EQ(dialog.EndSwatchColor(), kBlue);
  EXPECT_EQ(dialog.DirectionIndex(), int(grLeftRight));

  // These edits go to dialog.Gradient(). The gradient that was passed in keeps its red start.
  dialog.SetDirectionIndex(grVertOutIn);
  prompts->Color = kGreen;
  dialog.PickStartColor();
  // nullopt makes the scripted colour prompt cancel, yet it still counts as a request, which gives
  // 2.
  prompts->Color = std::nullopt;
  dialog.PickEndColor();  // cancelled: nothing changes
  EXPECT_EQ(dialog.Gradient()->Direction(), grVertOutIn);
  EXPECT_EQ(dialog.Gradient()->StartColor(), kGreen);
  EXPECT_EQ(dialog.StartSwatchColor(), kGreen);
  EXPECT_EQ(dialog.Gradient()->EndColor(), kBlue);
  EXPECT_EQ(prompts->ColorRequests, 2);
  EXPECT_EQ(gradient.StartColor(), kRed);
}

TEST_F(GradientEditorTest, PreviewPaintsTheBandsEvenForAnInvisibleGradient) {
  // The preview paints even with Visible false. For TopBottom, the top row is near the start
  // colour and the bottom row near the end colour. Changing the direction repaints the preview at
  // once.
  gradient.SetVisible(false);
  gradient.SetDirection(grTopBottom);
  dialog.LoadGradient(&gradient);
  const QImage picture = dialog.PreviewPicture();
  ASSERT_EQ(picture.size(), QSize(337, 153));
  EXPECT_TRUE(Near(picture.pixel(168, 0), kRed));
  EXPECT_TRUE(Near(picture.pixel(168, 152), kBlue));
  dialog.SetDirectionIndex(grBottomTop);
  EXPECT_TRUE(Near(dialog.PreviewPicture().pixel(168, 0), kBlue));
}

TEST_F(GradientEditorTest, OkAssignsTheCopyBack) {
  prompts->Color = kGreen;
  WhileModal(dialog, QDialogButtonBox::Ok, [this] {
    dialog.PickEndColor();
    dialog.SetDirectionIndex(grInOut);
  });
  // On Ok the end colour and direction are copied back, and the untouched start colour stays red.
  EXPECT_TRUE(dialog.EditGradient(&gradient));
  EXPECT_EQ(gradient.EndColor(), kGreen);
  EXPECT_EQ(gradient.Direction(), grInOut);
  EXPECT_EQ(gradient.StartColor(), kRed);
}

TEST_F(GradientEditorTest, CancelLeavesTheGradientUntouchedAfterColourChanges) {
  prompts->Color = kGreen;
  WhileModal(dialog, QDialogButtonBox::Cancel, [this] {
    dialog.PickStartColor();
    dialog.PickEndColor();
    dialog.SetDirectionIndex(grOutIn);
  });
  // Cancel discards both colour picks and the direction change.
  EXPECT_FALSE(dialog.EditGradient(&gradient));
  EXPECT_EQ(gradient.StartColor(), kRed);
  EXPECT_EQ(gradient.EndColor(), kBlue);
  EXPECT_EQ(gradient.Direction(), grLeftRight);
}

struct ShadowEditorTest : ::testing::Test {
  ScriptedPrompts::Guard prompts;
  TShadowEditor dialog;
  TBlockShadow shadow;
  ShadowEditorTest() {
    shadow.SetColor(kBlue);
    shadow.SetVisible(true);
    shadow.SetHOffset(5);
    shadow.SetVOffset(7);
  }
};

TEST_F(ShadowEditorTest, LoadingShowsColourAndOffsets) {
  dialog.LoadShadow(&shadow);
  EXPECT_EQ(dialog.SwatchColor(), kBlue);
  EXPECT_EQ(dialog.VerticalUpDown()->value(), 7);
  EXPECT_EQ(dialog.HorizontalUpDown()->value(), 5);
  EXPECT_EQ(dialog.VerticalUpDown()->minimum(), -100);
  EXPECT_EQ(dialog.HorizontalUpDown()->maximum(), 100);
}

// For an invisible shadow, Ok stores kHiddenShadowColor in the shadow and shows the same colour in
// the swatch; the shadow stays invisible.
TEST_F(ShadowEditorTest, AnInvisibleShadowShowsAndStoresTheSameGrey) {
  shadow.SetVisible(false);
  WhileModal(dialog, QDialogButtonBox::Ok);
  EXPECT_TRUE(dialog.EditShadow(&shadow));
  EXPECT_EQ(dialog.SwatchColor(), TShadowEditor::kHiddenShadowColor);
  EXPECT_EQ(shadow.Color(), TShadowEditor::kHiddenShadowColor);
  EXPECT_FALSE(shadow.Visible());
}

TEST_F(ShadowEditorTest, TheVerticalUpArrowMovesTheShadowUp) {
  dialog.LoadShadow(&shadow);
  // The vertical spin box steps in reverse: stepUp lowers VOffset from 7 to 6, while the
  // horizontal stepUp raises HOffset from 5 to 6. At the minimum of -100, stepUp stays clamped and
  // stepDown gives -99.
  dialog.VerticalUpDown()->stepUp();
  dialog.HorizontalUpDown()->stepUp();
  EXPECT_EQ(dialog.Shadow()->VOffset(), 6);
  EXPECT_EQ(dialog.Shadow()->HOffset(), 6);
  dialog.VerticalUpDown()->setValue(-100);
  dialog.VerticalUpDown()->stepUp();
  EXPECT_EQ(dialog.Shadow()->VOffset(), -100);
  dialog.VerticalUpDown()->stepDown();
  EXPECT_EQ(dialog.Shadow()->VOffset(), -99);
}

TEST_F(ShadowEditorTest, PreviewDrawsTheShadowAtItsOffsetBehindAWhiteRectangle) {
  shadow.SetHOffset(10);
  shadow.SetVOffset(-10);
  // Offsets of +10 and -10 put the shadow to the right of and above the white rectangle. So
  // (140,10) has the shadow colour and (140,75) does not, while the background is grey.
  dialog.LoadShadow(&shadow);
  const QImage picture = dialog.PreviewPicture();
  ASSERT_EQ(picture.size(), QSize(153, 97));
  // Inner rectangle: 16..136 x 16..80 (right and bottom excluded).
  EXPECT_EQ(picture.pixel(16, 16), QColor(0xC0, 0xC0, 0xC0).rgb());
  EXPECT_EQ(picture.pixel(50, 50), qRgb(255, 255, 255));
  EXPECT_EQ(picture.pixel(140, 10), Rgb(kBlue));  // right of the inner rectangle, above it
  EXPECT_NE(picture.pixel(140, 75), Rgb(kBlue));
  EXPECT_EQ(picture.pixel(1, 1), QColor(0xC0, 0xC0, 0xC0).rgb());
}

TEST_F(ShadowEditorTest, OkStoresThePickedColourAndOffsets) {
  prompts->Color = kGreen;
  WhileModal(dialog, QDialogButtonBox::Ok, [this] {
    dialog.PickColor();
    dialog.VerticalUpDown()->stepUp();
  });
  // On Ok the picked colour and one vertical stepUp (7 to 6) are stored, and HOffset keeps 5.
  EXPECT_TRUE(dialog.EditShadow(&shadow));
  EXPECT_EQ(shadow.Color(), kGreen);
  EXPECT_EQ(shadow.VOffset(), 6);
  EXPECT_EQ(shadow.HOffset(), 5);
}

TEST_F(ShadowEditorTest, CancelLeavesTheShadowUntouched) {
  prompts->Color = kGreen;
  WhileModal(dialog, QDialogButtonBox::Cancel, [this] {
    dialog.PickColor();
    dialog.HorizontalUpDown()->setValue(-40);
  });
  // Cancel discards the colour pick and the horizontal offset of -40.
  EXPECT_FALSE(dialog.EditShadow(&shadow));
  EXPECT_EQ(shadow.Color(), kBlue);
  EXPECT_EQ(shadow.HOffset(), 5);
}

}  // namespace
