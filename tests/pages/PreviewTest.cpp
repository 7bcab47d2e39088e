/*
 * Tests the preview bitmap and the preview window and model on the fixture's diagram.
 * BuildPreviewBitmap draws one page of the sheet at printer resolution or at a requested size,
 * capped by a pixel limit. TPreviewModel steps pages and zoom and sizes the page view;
 * TfmDiagramPreview shows the model, reports drawing errors through the prompt and scrolls with
 * keys.
 */
#include "PagesTestSupport.h"
#include "pages/PreviewBitmap.h"
#include "pages/PreviewWindow.h"
#include "platform/Exceptions.h"

#include <QImage>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using PreviewFixture = PrintingFixture;

TEST_F(PreviewFixture, ABitmapOfZeroSizeIsTheSheetInPrinterPixels) {
  AddBlock({0, 0, 100, 100}, clRed);
  // A size of 0 x 0 asks for the whole sheet in printer pixels: A4 at 300 dpi is 210 / 25.4 x 300
  // = 2480 by 297 / 25.4 x 300 = 3507.
  const QImage full = BuildPreviewBitmap(*diagram, 1, 0, 0);
  EXPECT_EQ(full.size(), diagram->PaperPixelSize());
  EXPECT_EQ(full.size(), QSize(2480, 3507));
  // Margins are white, the block starts at the printable rectangle's corner.
  EXPECT_EQ(full.pixel(150, 150), qRgb(255, 255, 255));
  EXPECT_EQ(full.pixel(350, 350), qRgb(255, 0, 0));
  EXPECT_EQ(full.pixel(2300, 350), qRgb(255, 255, 255));
}

TEST_F(PreviewFixture, AScaledBitmapShowsTheChosenPage) {
  ThreePages();
  // A tenth of the sheet: the blue block starts at (300 + 62.5) / 10 = 36 pixels and is about 31
  // wide, so (45, 45) lies inside it.
  const QImage page3 = BuildPreviewBitmap(*diagram, 3, 248, 351);
  ASSERT_EQ(page3.size(), QSize(248, 351));
  // The blue block sits just inside the margins of its page, scaled by a tenth.
  EXPECT_EQ(page3.pixel(45, 45), qRgb(0, 0, 255));
  const QImage page1 = BuildPreviewBitmap(*diagram, 1, 248, 351);
  EXPECT_EQ(page1.pixel(45, 45), qRgb(255, 0, 0));
}

TEST_F(PreviewFixture, HugeRequestsAreScaledDown) {
  // 4000 x 5600 is far over the cap of 100000 pixels, so the bitmap is scaled down to between
  // 90000 and 100000 pixels, keeping the aspect ratio.
  const QImage capped = BuildPreviewBitmap(*diagram, 1, 4000, 5600, 100000);
  ASSERT_FALSE(capped.isNull());
  EXPECT_LE(qint64(capped.width()) * capped.height(), 100000);
  EXPECT_GT(qint64(capped.width()) * capped.height(), 90000);
  EXPECT_NEAR(double(capped.width()) / capped.height(), 4000.0 / 5600, 0.01);
}

TEST_F(PreviewFixture, AFailedPageShowsAnError) {
  // Drawing throws on every paint; the window keeps the message, shows it through the prompt, and
  // the diagram is back in screen paint style with an adjust ratio of 1:1.
  diagram->OnAfterPaint = [](TvxDiagram*, TCanvas*) { throw EInvalidOperation(QStringLiteral("no room")); };
  TfmDiagramPreview window(*diagram, prompt);
  EXPECT_EQ(window.LastError(), "no room");
  EXPECT_EQ(prompt.Messages.value(0), "no room");
  EXPECT_EQ(diagram->PaintStyle(), psScreen);
  EXPECT_EQ(diagram->AdjustRatio(), (TDot{1, 1}));
  diagram->OnAfterPaint = nullptr;
  // With painting working again, a refresh clears the error.
  window.RefreshPreview();
  EXPECT_TRUE(window.LastError().isEmpty());
}

TEST_F(PreviewFixture, ASheetWithoutSizeHasNoBitmap) {
  // A sheet of zero width gives a null bitmap.
  diagram->PageSettings()->SetPaperWidth(0);
  EXPECT_TRUE(BuildPreviewBitmap(*diagram, 1, 0, 0).isNull());
}

TEST_F(PreviewFixture, ModelSteppingZoomAndSizes) {
  TPreviewModel model(*diagram);
  EXPECT_EQ(model.PageLabel(), "Page 1/1");
  EXPECT_EQ(model.ZoomCaption(), "100%");
  // With a single page NextPage stays on page 1.
  model.NextPage();
  EXPECT_EQ(model.Page(), 1);
  ThreePages();
  // The page count is read at each call, so after the blocks are added three steps stop at page 3.
  model.NextPage();
  model.NextPage();
  model.NextPage();
  EXPECT_EQ(model.PageLabel(), "Page 3/3");
  model.PreviousPage();
  EXPECT_EQ(model.Page(), 2);
  EXPECT_EQ(TPreviewModel::ZoomPercents(), (std::vector<int>{500, 200, 150, 100, 75, 50, 25, 10}));
  model.SetZoomPercent(50);
  EXPECT_EQ(model.ZoomCaption(), "50%");
  // A4 at 96 dpi and half size: 397 x 561 plus frame and shadow.
  EXPECT_EQ(model.ViewSize(96), QSize(402, 566));
  diagram->PageSettings()->SetOrientation(dpoLandscape);
  // Landscape swaps the view's width and height.
  EXPECT_EQ(model.ViewSize(96), QSize(566, 402));
  // The narrower width is centred, (500 - 100) / 2 = 200, while the taller height sits at an
  // offset of 6.
  EXPECT_EQ(model.ViewPosition(QSize(100, 1000), QSize(500, 400)), QPoint(200, 6));
}

TEST_F(PreviewFixture, WindowShowsPageAndZoom) {
  ThreePages();
  TfmDiagramPreview window(*diagram, prompt);
  window.resize(900, 700);
  window.RefreshPreview();
  EXPECT_EQ(window.windowTitle(), "Diagram Print Preview");
  EXPECT_EQ(window.PageCaption(), "Page 1/3");
  EXPECT_EQ(window.ZoomButtonCaption(), "100%");
  EXPECT_TRUE(window.LastError().isEmpty());
  // Grabbing renders the page view at its widget size.
  const QImage shot = window.PageView()->grab().toImage();
  EXPECT_EQ(shot.size(), window.PageView()->size());
  window.Model().SetZoomPercent(25);
  window.Model().NextPage();
  window.RefreshPreview();
  EXPECT_EQ(window.PageCaption(), "Page 2/3");
  EXPECT_EQ(window.ZoomButtonCaption(), "25%");
  // No refresh raised an error, so the prompt got no message.
  EXPECT_TRUE(prompt.Messages.isEmpty());
}

}  // namespace

namespace {

TEST_F(PreviewFixture, KeysScrollThePage) {
  TfmDiagramPreview window(*diagram, prompt);
  window.resize(400, 300);
  window.show();
  // 200% makes the page taller than the 400 x 300 window, so the vertical scroll bar has a range.
  window.Model().SetZoomPercent(200);
  window.RefreshPreview();
  // Processing events lets the shown window lay out, so the scroll bar ranges are set before keys
  // are sent.
  QApplication::processEvents();
  QScrollBar* vertical = window.ScrollArea()->verticalScrollBar();
  QScrollBar* horizontal = window.ScrollArea()->horizontalScrollBar();
  ASSERT_GT(vertical->maximum(), 0);
  auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&window, &event);
  };
  press(Qt::Key_Down);
  // Down moves one single step.
  EXPECT_EQ(vertical->value(), vertical->singleStep());
  press(Qt::Key_PageDown);
  // PageDown adds the scroll area's height, clamped to the maximum.
  EXPECT_EQ(vertical->value(), std::min(vertical->maximum(), vertical->singleStep() + window.ScrollArea()->height()));
  press(Qt::Key_PageDown, Qt::ShiftModifier);
  // Shift with PageDown scrolls sideways by the scroll area's width.
  EXPECT_EQ(horizontal->value(), std::min(horizontal->maximum(), window.ScrollArea()->width()));
  press(Qt::Key_End);
  EXPECT_EQ(vertical->value(), vertical->maximum());
  press(Qt::Key_Home);
  // Home returns both scroll bars to the top left.
  EXPECT_EQ(vertical->value(), 0);
  EXPECT_EQ(horizontal->value(), 0);
}

}  // namespace
