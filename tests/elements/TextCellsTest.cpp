// Text cells: their ties to the owner, and their text drawn on the raster canvas with
// "DejaVu Sans" (checked by where the ink lands).

#include "document/vxDiagram.h"
#include "elements/TextCells.h"
#include "elements/TextLayout.h"
#include "platform/Canvas.h"
#include "platform/ColorMaps.h"
#include "support/TestElements.h"

#include <QFontMetrics>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Test block that can turn its own angle. Cells that follow the owner's angle are told about it
// only through AngleChanged.
class TAngledBlock : public TTestBlock {
public:
  using TTestBlock::TTestBlock;
  void Turn(double angle) {
    const double old = Angle();
    // The new angle is stored before AngleChanged runs. The notification can then read the new
    // angle from Angle() and get the previous one from its argument.
    SetAngleField(angle);
    AngleChanged(old);
  }
};

// Every test here starts from a 200×120 block with one cell at left 10, top 10, 180 wide and 100
// high. That cell spans x 10..190 and y 10..110, so its centre (100, 60) is also the block's
// centre. The drawing tests below rely on this.
struct Cells : ::testing::Test {
  QWidget form;
  TvxDiagram* diagram = Create<TvxDiagram>(&form);
  TAngledBlock* block = Create<TAngledBlock>(&form);
  TTextCell* cell = nullptr;
  void SetUp() override {
    block->SetDiagram(diagram);
    block->Rect = {0, 0, 200, 120};
    // The auto-frame test measures text with a 14-pixel font of this same face, so its expected
    // pixels depend on this name and height.
    block->Font()->SetName(QStringLiteral("DejaVu Sans"));
    block->Font()->SetHeight(-14);
    block->Font()->SetColor(clBlack);
    // The default cell is fetched after the font is set up. It is then moved inside the block,
    // with a 10-unit margin on every side.
    cell = block->DefaultTextCell();
    cell->SetBounds(10, 10, 180, 100);
  }
};

// --- Ties to the owner ------------------------------------------------------------------

TEST_F(Cells, AnOwnAngleStaysWhenTheOwnerTurns) {
  // A fresh cell follows its owner, so turning the block to 30 turns the cell to 30 as well.
  block->Turn(30);
  EXPECT_EQ(cell->Angle(), 30);
  // Setting an angle on the cell itself clears DControlAngle. After that the owner's turn to 60
  // leaves the cell at 10.
  cell->SetAngle(10);
  EXPECT_FALSE(cell->DControlAngle());
  block->Turn(60);
  EXPECT_EQ(cell->Angle(), 10);
  // Switching back to owner control snaps the cell to the owner's current 60 at once, without
  // waiting for the next turn.
  cell->SetDControlAngle(true);
  EXPECT_EQ(cell->Angle(), 60);
}

TEST_F(Cells, WhileLoadingAnOwnAngleStartsFromZero) {
  block->Turn(45);
  // In the loading state, leaving owner control does not keep the owner's 45. It resets the cell
  // to 0, and the stream then sets any non-zero value.
  block->SetComponentState(csLoading);
  cell->SetDControlAngle(false);
  EXPECT_EQ(cell->Angle(), 0) << "the stream supplies the angle when it is not 0";
}

TEST_F(Cells, AssignCopiesTextAndLayoutButNotFrameOrTransparency) {
  // The source cell has every copied and non-copied property set away from its default. Each check
  // after Assign then shows which way that property went.
  TTextCell* other = block->TextCells()->Add();
  other->SetBounds(1, 2, 3, 4);
  other->SetText(QStringLiteral("copied"));
  other->SetAlignment(taRightJustify);
  other->SetVertAlign(ElementEnums::vaBottom);
  other->SetWordWrap(false);
  other->SetClip(true);
  other->SetRotateFont(false);
  other->CellFrame()->SetVisible(true);
  other->CellFrame()->SetColor(clRed);
  other->SetParentTransparency(false);
  other->SetTransparency(40);
  other->SetAngle(15);

  cell->Assign(other);
  // SetBounds takes left, top, width and height, while BoundsRect gives left, top, right and
  // bottom. So (1, 2, 3, 4) reads back as right 1+3=4 and bottom 2+4=6.
  EXPECT_EQ(cell->BoundsRect(), (TSquare{1, 2, 4, 6}));
  EXPECT_EQ(cell->Text(), "copied");
  EXPECT_EQ(cell->Alignment(), taRightJustify);
  EXPECT_EQ(cell->VertAlign(), ElementEnums::vaBottom);
  EXPECT_FALSE(cell->WordWrap());
  EXPECT_TRUE(cell->Clip());
  EXPECT_FALSE(cell->RotateFont());
  EXPECT_EQ(cell->Angle(), 15);
  // The copied angle counts as the cell's own, so after Assign the cell no longer follows the
  // owner's angle.
  EXPECT_FALSE(cell->DControlAngle());
  // The frame's visibility and colour and both transparency settings stay at their defaults:
  // hidden, white, parent transparency on, 0. The source's values are not copied.
  EXPECT_FALSE(cell->CellFrame()->Visible());
  EXPECT_EQ(cell->CellFrame()->Color(), clWhite);
  EXPECT_TRUE(cell->ParentTransparency());
  EXPECT_EQ(cell->Transparency(), 0);
  EXPECT_TRUE(cell->DControlFont()) << "the same font stays the owner's";

  // With the source font now 30 high, it no longer equals the owner's font. The cell takes the
  // height and also stops following the owner's font.
  other->Font()->SetHeight(-30);
  cell->Assign(other);
  EXPECT_EQ(cell->Font()->Height(), -30);
  EXPECT_FALSE(cell->DControlFont()) << "a different font becomes the cell's own";
}

// A frame's brush and pen are made when first asked for; assigning copies them either way,
// also a frame whose own are not made yet (which holds the defaults).
TEST_F(Cells, FrameAssignCopiesBrushAndPenMadeOrNot) {
  // The other cell's frame has never had its brush or pen asked for. Assigning from it tests the
  // copy from a frame whose brush and pen are not made yet.
  TTextCell* other = block->TextCells()->Add();
  TTextCellFrame& frame = *cell->CellFrame();
  TTextCellFrame& fresh = *other->CellFrame();
  frame.Brush()->SetColor(clRed);
  frame.Pen()->SetWidth(3);
  // The red brush and the 3-wide pen are replaced by default-built values, the same as copying
  // from made-but-default objects.
  frame.Assign(&fresh);
  EXPECT_EQ(frame.Brush()->Color(), TBrush().Color());
  EXPECT_EQ(frame.Pen()->Width(), TPen().Width());

  frame.Pen()->SetColor(clBlue);
  // In the other direction, the frame with no brush or pen of its own receives the blue pen.
  // Asking for it afterwards gives the copied colour, not a fresh default.
  fresh.Assign(&frame);
  EXPECT_EQ(fresh.Pen()->Color(), clBlue);
}

TEST_F(Cells, TransparencyIsKeptWithinZeroToHundred) {
  // Each pair is a given value and the value kept. Out-of-range inputs clamp to the nearer bound,
  // and 40 and the upper bound 100 pass through unchanged.
  const std::pair<int, int> cases[] = {{-5, 0}, {150, 100}, {40, 40}, {100, 100}};
  // With parent transparency off, the cell's own value is the effective one, so both getters must
  // agree for each case.
  cell->SetParentTransparency(false);
  for (const auto& [given, kept] : cases) {
    cell->SetTransparency(given);
    EXPECT_EQ(cell->Transparency(), kept) << given;
    EXPECT_EQ(cell->EffectiveTransparency(), kept) << given;
  }
  // With parent transparency on, the owner's 250 is clamped in the effective value as well, giving
  // 100.
  cell->SetParentTransparency(true);
  block->SetTransparency(250);
  EXPECT_EQ(cell->EffectiveTransparency(), 100);
}

// --- Drawing --------------------------------------------------------------------------------

bool IsInk(QRgb pixel) { return qGray(pixel) < 160; }

// Smallest rectangle holding every pixel darker than gray 160. It is built by uniting one-pixel
// rectangles, so on a blank image it stays an empty QRect.
QRect InkBox(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (IsInk(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

// Runs of rows that hold ink: the number of text lines.
int InkBands(const QImage& image) {
  int bands = 0;
  bool inBand = false;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    // The row scan stops at the first ink pixel. One hit is enough to mark the row as inked.
    for (int x = 0; x < image.width() && !ink; ++x) ink = IsInk(image.pixel(x, y));
    // A band is counted only when an inked row follows a clear row or the image top. Several rows
    // of one line therefore count once.
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  return bands;
}

// Lowest gray value anywhere in the image. It is 255 when nothing darker than pure white was
// drawn, and that is what the full-transparency check relies on.
int DarkestGray(const QImage& image) {
  int darkest = 255;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  return darkest;
}

// Drawing tests reuse the same block and cell. Each Draw paints only the block's cells onto a
// fresh white image.
struct CellDrawing : Cells {
  QImage Draw() {
    // The image is larger than the 200×120 block, so text that overflows the cell or the block
    // still lands on it and can be measured.
    QImage image(260, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    block->DrawCells({&canvas});
    // The canvas is unbound before the image is returned and read.
    canvas.Unbind();
    return image;
  }
  // Reference font for QFontMetrics. Expected text widths and heights come from the same face and
  // pixel size the block uses.
  QFont Font(int pixels) const {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    return font;
  }
};

// Each alignment is drawn separately against the cell's edges at x 10 and 190. The small
// tolerances allow for glyph side bearings.
TEST_F(CellDrawing, HorizontalAlignmentPlacesTheInk) {
  cell->SetText(QStringLiteral("Hello"));
  cell->SetAlignment(taLeftJustify);
  const QRect left = InkBox(Draw());
  EXPECT_GE(left.left(), 10);
  EXPECT_LE(left.left(), 13);
  cell->SetAlignment(taRightJustify);
  const QRect right = InkBox(Draw());
  EXPECT_LE(right.right(), 190);
  EXPECT_GE(right.right(), 186);
  cell->SetAlignment(taCenter);
  const QRect centre = InkBox(Draw());
  // Centred text has its ink centre at the cell centre, 10 + 180/2 = 100.
  EXPECT_NEAR(centre.center().x(), 100, 3);
}

// The vertical checks use the cell's top 10 and bottom 110. The top bound allows for the space
// above the capitals within the line height.
TEST_F(CellDrawing, VerticalAlignmentPlacesTheInk) {
  cell->SetText(QStringLiteral("Hello"));
  cell->SetVertAlign(ElementEnums::vaTop);
  const QRect top = InkBox(Draw());
  EXPECT_GE(top.top(), 10);
  EXPECT_LE(top.top(), 16);
  cell->SetVertAlign(ElementEnums::vaBottom);
  const QRect bottom = InkBox(Draw());
  EXPECT_LE(bottom.bottom(), 110);
  EXPECT_GE(bottom.bottom(), 102);
  cell->SetVertAlign(ElementEnums::vaCenter);
  const QRect middle = InkBox(Draw());
  // Centred vertically, the ink centre sits at 10 + 100/2 = 60. The wider tolerance allows for the
  // ascent and descent not being equal.
  EXPECT_NEAR(middle.center().y(), 60, 4);
}

TEST_F(CellDrawing, WordWrapBreaksAtTheCellWidth) {
  // The cell is only 60 wide, from x 10 to 70. No two four-letter words fit on one line, so
  // wrapping gives one line per word.
  cell->SetBounds(10, 10, 60, 100);
  cell->SetText(QStringLiteral("aaaa bbbb cccc dddd"));
  cell->SetAlignment(taLeftJustify);
  const QImage wrapped = Draw();
  EXPECT_EQ(InkBands(wrapped), 4);
  EXPECT_LE(InkBox(wrapped).right(), 70);
  cell->SetWordWrap(false);
  const QImage single = Draw();
  EXPECT_EQ(InkBands(single), 1);
  // Without wrap, the single line runs past the narrow cell's right edge at 70 and beyond x 100.
  EXPECT_GT(InkBox(single).right(), 100);
}

TEST_F(CellDrawing, LineBreaksStartNewLines) {
  // A bare line feed and a carriage return plus line feed each start a new line, so three separate
  // inked bands appear.
  cell->SetText(QStringLiteral("one\ntwo\r\nthree"));
  EXPECT_EQ(InkBands(Draw()), 3);
}

TEST_F(CellDrawing, TurnedTextRunsDownwardAboutTheBlockCentre) {
  // The cell is 40 high, y 40..80, so its centre matches the block's. Turning it a quarter keeps
  // the ink centred at y 60.
  cell->SetBounds(10, 40, 180, 40);  // centred on the block centre (100, 60)
  cell->SetText(QStringLiteral("HELLO"));
  cell->SetAngle(90);
  const QRect box = InkBox(Draw());
  // Turned text is much taller than it is wide. Unturned, the word "HELLO" would be wider than
  // tall.
  EXPECT_GT(box.height(), 2 * box.width()) << "glyphs turned a quarter";
  EXPECT_NEAR(box.center().y(), 60, 3);
  // The top of the cell turns to its right side: the line's top edge is at x = 120.
  EXPECT_LE(box.right(), 121);
  EXPECT_GE(box.right(), 114);
}

TEST_F(CellDrawing, WithoutRotateFontTheTextStaysUprightWhereTheCellCentreTurns) {
  cell->SetBounds(10, 10, 180, 20);  // centre (100, 20); turned 90 degrees about (100, 60): (140, 60)
  cell->SetText(QStringLiteral("HELLO"));
  cell->SetRotateFont(false);
  cell->SetAngle(90);
  const QRect box = InkBox(Draw());
  EXPECT_GT(box.width(), box.height());
  EXPECT_NEAR(box.center().x(), 140, 3);
  // The upright cell is 20 high and centred on y 60, so it spans y 50..70. The ink starts at its
  // top or a few pixels lower.
  EXPECT_GE(box.top(), 50);
  EXPECT_LE(box.top(), 56);
}

TEST_F(CellDrawing, AnAutoFrameHugsTheTextWithItsMargin) {
  // The auto-frame test draws the frame with a black pen and no fill, so only the outline is ink
  // and its box can be compared with the text metrics.
  cell->SetText(QStringLiteral("Hi"));
  TTextCellFrame* frame = cell->CellFrame();
  frame->SetVisible(true);
  frame->Brush()->SetStyle(bsClear);
  frame->Pen()->SetColor(clBlack);
  frame->SetAutoFrame(true);
  frame->SetAutoFrameMargin(4);
  const int width = QFontMetrics(Font(14)).horizontalAdvance(QStringLiteral("Hi"));
  const int height = QFontMetrics(Font(14)).height();
  const QRect box = InkBox(Draw());
  // With the default centred alignment, the line starts half the spare width in from the cell's
  // left edge 10. For example, a 15-pixel word gives 10 + 82.5 = 92.5.
  const double lineLeft = 10 + (180.0 - width) / 2;
  EXPECT_EQ(box.left(), Round(lineLeft - 4));
  // The line's top is the cell's top 10, so the frame's top is 10 − 4 = 6.
  EXPECT_EQ(box.top(), 6);
  EXPECT_EQ(box.right(), Round(lineLeft + width + 4));
  EXPECT_EQ(box.bottom(), 10 + height + 4);
  // With empty text there is no line to hug, so nothing is drawn, not even the outline.
  cell->SetText(QString());
  EXPECT_TRUE(InkBox(Draw()).isEmpty()) << "no text, no automatic frame";
}

TEST_F(CellDrawing, AFixedFrameOutlinesTheCellAndFillsUnlessTransparent) {
  TTextCellFrame* frame = cell->CellFrame();
  frame->SetVisible(true);
  frame->Pen()->SetColor(clBlack);
  frame->Brush()->SetStyle(bsClear);
  // The frame colour is yellow, but while the frame stays transparent its inside keeps the white
  // background.
  frame->SetColor(clYellow);
  QImage image = Draw();
  // The outline lies on the cell's edges at x 10 and 190, and one pixel beyond the right edge is
  // clear.
  EXPECT_TRUE(IsInk(image.pixel(10, 60)));
  EXPECT_TRUE(IsInk(image.pixel(190, 60)));
  EXPECT_FALSE(IsInk(image.pixel(191, 60)));
  EXPECT_EQ(image.pixel(100, 60), qRgb(255, 255, 255)) << "transparent frame";
  frame->SetTransparent(false);
  image = Draw();
  // Once the frame is not transparent, the cell is filled with the frame's yellow, even though the
  // brush style is clear.
  EXPECT_EQ(QColor(image.pixel(100, 60)), ColorToQColor(clYellow));
}

TEST_F(CellDrawing, ClipKeepsTheTextInsideTheCell) {
  // A cell from x 10 to 60 is far narrower than ten unwrapped W's, so without clipping the ink
  // runs past 60.
  cell->SetBounds(10, 10, 50, 20);
  cell->SetText(QStringLiteral("WWWWWWWWWW"));
  cell->SetAlignment(taLeftJustify);
  cell->SetWordWrap(false);
  EXPECT_GT(InkBox(Draw()).right(), 60);
  cell->SetClip(true);
  // Drawing by hand here keeps the canvas available after DrawCells, so it can be checked for a
  // leftover clip.
  QImage image(260, 160, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  TCanvas canvas(&image);
  block->DrawCells({&canvas});
  EXPECT_FALSE(canvas.ClipRegion().has_value()) << "the clip is given back";
  canvas.Brush()->SetColor(clBlack);
  // This square lies outside the cell. It still shows, which proves that drawing after DrawCells
  // is not clipped.
  canvas.Rectangle(200, 100, 210, 110);
  canvas.Unbind();
  EXPECT_TRUE(IsInk(image.pixel(205, 105)));
  // Only the left 150 columns are measured, so the test square at x 200..210 is not counted with
  // the text.
  const QRect box = InkBox(image.copy(0, 0, 150, 160));
  // The ink ends before x 60, the cell's right edge, and does not start left of 10.
  EXPECT_LE(box.right(), 59);
  EXPECT_GE(box.left(), 10);
}

TEST_F(CellDrawing, ATurnedClipFollowsTheTurnedCell) {
  // The cell spans x 60..140 and y 50..70, so it is centred on the block centre (100, 60).
  cell->SetBounds(60, 50, 80, 20);
  cell->SetText(QStringLiteral("WWWWWWWWWWWWWWW"));
  cell->SetWordWrap(false);
  cell->SetAngle(90);
  const QRect unclipped = InkBox(Draw());
  cell->SetClip(true);
  const QRect clipped = InkBox(Draw());
  // Turned a quarter about (100, 60) the cell covers x 90..110, y 20..100.
  EXPECT_GT(unclipped.height(), 82);
  // The clipped ink stays within y 20..100, with one pixel to spare at each end for anti-aliased
  // edges.
  EXPECT_GE(clipped.top(), 19);
  EXPECT_LE(clipped.bottom(), 101);
}

TEST_F(CellDrawing, TransparencyFadesTheText) {
  cell->SetText(QStringLiteral("Hello"));
  // With no transparency the text is close to black.
  EXPECT_LT(DarkestGray(Draw()), 60);
  // Owner transparency of 60 reaches the cell through its default parent transparency. The darkest
  // pixel then falls in a mid-gray range.
  block->SetTransparency(60);
  const int faded = DarkestGray(Draw());
  EXPECT_GT(faded, 120);
  EXPECT_LT(faded, 200);
  cell->SetParentTransparency(false);
  // At the cell's own full transparency nothing darker than white is drawn at all.
  cell->SetTransparency(100);
  EXPECT_EQ(DarkestGray(Draw()), 255);
}

TEST_F(CellDrawing, TheFontGrowsWithTheZoom) {
  cell->SetText(QStringLiteral("Hg"));
  cell->SetAlignment(taLeftJustify);
  const QRect normal = InkBox(Draw());
  // At 200 % both the font and the cell's position double. The cell's left edge 10 maps to 20.
  diagram->SetZoom(200);
  const QRect zoomed = InkBox(Draw());
  EXPECT_NEAR(zoomed.height(), 2 * normal.height(), 3);
  EXPECT_GE(zoomed.left(), 20) << "the cell is mapped too";
}

TEST_F(CellDrawing, ATinyZoomDoesNotFallBackToTheDefaultSize) {
  block->Font()->SetHeight(-8);  // 8 points on the image: 0.4 points at 5 %
  cell->SetText(QStringLiteral("Hg"));
  cell->SetWordWrap(false);
  diagram->SetZoom(5);
  const QRect box = InkBox(Draw());
  // At 5 % the text is only a few pixels high. It does not fall back to some default-sized font.
  EXPECT_LE(box.height(), 3);
}

TEST_F(CellDrawing, TheCanvasGetsItsToolsBack) {
  cell->SetText(QStringLiteral("Hello"));
  cell->CellFrame()->SetVisible(true);
  QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
  TCanvas canvas(&image);
  // The canvas starts with a brush, pen and font that the cell drawing would not use itself. Each
  // must read back unchanged after DrawCells.
  canvas.Brush()->SetStyle(bsDiagCross);
  canvas.Pen()->SetColor(clRed);
  canvas.Font()->SetName(QStringLiteral("Other"));
  block->DrawCells({&canvas});
  EXPECT_EQ(canvas.Brush()->Style(), bsDiagCross);
  EXPECT_EQ(canvas.Pen()->Color(), clRed);
  EXPECT_EQ(canvas.Font()->Name(), "Other");
  // The font orientation is back at 0 as well.
  EXPECT_EQ(canvas.Font()->Orientation(), 0);
}

TEST_F(CellDrawing, InvisibleCellsAreNotDrawn) {
  cell->SetText(QStringLiteral("Hello"));
  // A hidden cell leaves no ink even though it has text.
  cell->SetVisible(false);
  EXPECT_TRUE(InkBox(Draw()).isEmpty());
}

}  // namespace
