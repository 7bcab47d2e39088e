/*
 * Print preview. TPreviewModel keeps the current page (from 1) and the zoom, and turns them into a
 * view size, a position in the scroll area and a page bitmap. TfmDiagramPreview builds the toolbar
 * and the scroll area. After every page change, zoom change or resize it calls RefreshPreview,
 * which asks the model for these values, places the TPreviewPageView and hands it the bitmap. The
 * page view paints a frame, a drop shadow and the bitmap. Print and bitmap errors are reported
 * through the IPrintPrompt.
 */
#include "pages/PreviewWindow.h"
#include "document/vxDiagram.h"
#include "pages/PreviewBitmap.h"
#include "pages/PrintJob.h"
#include "platform/Exceptions.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

int TPreviewModel::PageCount() const { return FDiagram.PageCount(); }

void TPreviewModel::NextPage() {
  // The page stays within 1..PageCount, so Next on the last page does nothing.
  if (FPage < PageCount()) ++FPage;
}

void TPreviewModel::PreviousPage() {
  if (FPage > 1) --FPage;
}

const std::vector<int>& TPreviewModel::ZoomPercents() {
  // The zoom menu lists these in this order, largest first.
  static const std::vector<int> percents{500, 200, 150, 100, 75, 50, 25, 10};
  return percents;
}

QString TPreviewModel::PageLabel() const { return QStringLiteral("Page %1/%2").arg(FPage).arg(PageCount()); }

// The zoom is truncated, not rounded: 0.75 shows as "75%".
QString TPreviewModel::ZoomCaption() const { return QStringLiteral("%1%").arg(Trunc(FZoom * 100)); }

QSize TPreviewModel::ViewSize(int screenPixelsPerInch) const {
  const TDiagramPageSettings* page = FDiagram.PageSettings();
  // Millimetres divided by 25.4 give inches. For example, 210 mm at zoom 1 and 96 dpi gives 210 /
  // 25.4 * 96 ≈ 793.7, which becomes 794 pixels.
  const int w = Round(page->PaperWidth() / 25.4 * FZoom * screenPixelsPerInch);
  const int h = Round(page->PaperHeight() / 25.4 * FZoom * screenPixelsPerInch);
  return page->Orientation() == dpoLandscape ? QSize(h + 5, w + 5) : QSize(w + 5, h + 5);
}

QPoint TPreviewModel::ViewPosition(const QSize& view, const QSize& client) const {
  // The view is centred only when more than 12 pixels are spare. For example, a client 800 wide
  // with a view of 700 gives left 50, while a view of 790 (not below 788) is pinned 6 pixels in.
  const int left = view.width() < client.width() - 12 ? (client.width() - view.width()) / 2 : 6;
  const int top = view.height() < client.height() - 12 ? (client.height() - view.height()) / 2 : 6;
  return {left, top};
}

QImage TPreviewModel::PageBitmap(const QSize& view) const {
  // The 5 frame and shadow pixels are removed, so the bitmap matches the w-5 x h-5 target drawn in
  // paintEvent.
  return BuildPreviewBitmap(FDiagram, FPage, std::max(1, view.width() - 5), std::max(1, view.height() - 5));
}

// --- Page view ------------------------------------------------------------------------------------

TPreviewPageView::TPreviewPageView(QWidget* parent) : QWidget(parent) {
  // Qt does not erase this widget before paintEvent, so the widget's look comes only from what
  // paintEvent draws.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void TPreviewPageView::SetBitmap(QImage bitmap) {
  FBitmap = std::move(bitmap);
  update();
}

void TPreviewPageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width(), h = height();
  painter.setPen(Qt::blue);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(0, 0, w - 4, h - 4);  // (0, 0) to (w - 3, h - 3), edges inclusive
  // The shadow is 3-pixel black strips along the right and bottom edges, starting 3 pixels in from
  // the top and left.
  painter.fillRect(w - 3, 3, 3, h - 3, Qt::black);
  painter.fillRect(3, h - 3, w - 3, 3, Qt::black);
  const QColor own = palette().color(backgroundRole());
  // The two 3 x 3 corners beside the shadow take the widget's background colour, so the shadow
  // reads as offset from the frame.
  painter.fillRect(w - 3, 0, 3, 3, own);
  painter.fillRect(0, h - 3, 3, 3, own);
  const QRect target(1, 1, std::max(0, w - 5), std::max(0, h - 5));
  // drawImage scales the bitmap to the target, and the clip keeps it inside the frame.
  painter.setClipRect(target);
  if (!FBitmap.isNull()) painter.drawImage(target, FBitmap);
}

// --- Window ------------------------------------------------------------------------------------------

TfmDiagramPreview::TfmDiagramPreview(TvxDiagram& diagram, IPrintPrompt& prompt, QWidget* parent)
    : QDialog(parent), FModel(diagram), FPrompt(prompt) {
  setWindowTitle(QStringLiteral("Diagram Print Preview"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  bar->setFixedHeight(28);
  QAction* previous = bar->addAction(style()->standardIcon(QStyle::SP_ArrowLeft), QString());
  previous->setToolTip(QStringLiteral("Previous page"));
  QAction* next = bar->addAction(style()->standardIcon(QStyle::SP_ArrowRight), QString());
  next->setToolTip(QStringLiteral("Next page"));
  QAction* print = bar->addAction(style()->standardIcon(QStyle::SP_FileIcon), QString());
  print->setToolTip(QStringLiteral("Print"));
  FZoomButton = new QToolButton(bar);
  FZoomButton->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(FZoomButton);
  for (int percent : TPreviewModel::ZoomPercents()) {
    // Each menu entry captures its own percent and refreshes at once.
    menu->addAction(QStringLiteral("%1%").arg(percent), this, [this, percent] {
      FModel.SetZoomPercent(percent);
      RefreshPreview();
    });
  }
  FZoomButton->setMenu(menu);
  bar->addWidget(FZoomButton);
  QAction* close = bar->addAction(QStringLiteral("Close"));
  FPageLabel = new QLabel(bar);
  FPageLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bar->addWidget(FPageLabel);
  layout->addWidget(bar);
  FScroll = new QScrollArea(this);
  FScroll->setFocusPolicy(Qt::NoFocus);
  // The canvas is the scroll area's content, with no layout. RefreshPreview sizes it and sets the
  // view's geometry on it directly.
  auto* canvas = new QWidget(FScroll);
  FView = new TPreviewPageView(canvas);
  FScroll->setWidget(canvas);
  layout->addWidget(FScroll, 1);

  connect(previous, &QAction::triggered, this, [this] {
    FModel.PreviousPage();
    RefreshPreview();
  });
  connect(next, &QAction::triggered, this, [this] {
    FModel.NextPage();
    RefreshPreview();
  });
  connect(print, &QAction::triggered, this, [this] {
    // Print errors are shown through the prompt instead of leaving the slot.
    try {
      ::Print(FModel.Diagram(), true, FPrompt);
    } catch (const Exception& error) {
      FPrompt.ShowMessage(error.Message());
    }
  });
  connect(close, &QAction::triggered, this, &QDialog::reject);
  // The first refresh runs before the dialog is shown; resizeEvent refreshes again whenever the
  // size changes.
  RefreshPreview();
}

QString TfmDiagramPreview::PageCaption() const { return FPageLabel->text(); }
QString TfmDiagramPreview::ZoomButtonCaption() const { return FZoomButton->text(); }

void TfmDiagramPreview::RefreshPreview() {
  FPageLabel->setText(FModel.PageLabel());
  FZoomButton->setText(FModel.ZoomCaption());
  // A non-positive logical dpi falls back to 96.
  const QSize view = FModel.ViewSize(logicalDpiX() > 0 ? logicalDpiX() : 96);
  const QSize client = FScroll->viewport()->size();
  FScroll->horizontalScrollBar()->setValue(0);
  FScroll->verticalScrollBar()->setValue(0);
  const QPoint at = FModel.ViewPosition(view, client);
  // The canvas is at least as large as the viewport, so a small view stays centred, and it keeps a
  // 6-pixel margin right and bottom to match the left and top margin.
  FScroll->widget()->resize(std::max(client.width(), at.x() + view.width() + 6),
                            std::max(client.height(), at.y() + view.height() + 6));
  FView->setGeometry(QRect(at, view));
  try {
    // On success the stored error is cleared. On failure the view shows no bitmap, and the message
    // is kept for LastError and shown to the user.
    FView->SetBitmap(FModel.PageBitmap(view));
    FLastError.clear();
  } catch (const Exception& error) {
    FView->SetBitmap(QImage());
    FLastError = error.Message();
    FPrompt.ShowMessage(FLastError);
  }
}

void TfmDiagramPreview::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Every resize rebuilds the page bitmap at the new size.
  RefreshPreview();
}

void TfmDiagramPreview::keyPressEvent(QKeyEvent* event) {
  QScrollBar* horizontal = FScroll->horizontalScrollBar();
  QScrollBar* vertical = FScroll->verticalScrollBar();
  const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const int sign = event->key() == Qt::Key_PageUp ? -1 : 1;
      // Shift with PageUp or PageDown scrolls sideways by one widget width; QScrollBar clamps
      // values to its range.
      if (shift) horizontal->setValue(horizontal->value() + sign * FScroll->width());
      else vertical->setValue(vertical->value() + sign * FScroll->height());
      return;
    }
    case Qt::Key_Home:
      vertical->setValue(vertical->minimum());
      horizontal->setValue(horizontal->minimum());
      return;
    case Qt::Key_End:
      vertical->setValue(vertical->maximum());
      horizontal->setValue(horizontal->maximum());
      return;
    case Qt::Key_Left: horizontal->setValue(horizontal->value() - horizontal->singleStep()); return;
    case Qt::Key_Right: horizontal->setValue(horizontal->value() + horizontal->singleStep()); return;
    case Qt::Key_Up: vertical->setValue(vertical->value() - vertical->singleStep()); return;
    case Qt::Key_Down: vertical->setValue(vertical->value() + vertical->singleStep()); return;
    // Other keys, such as Escape, get QDialog's handling.
    default: QDialog::keyPressEvent(event);
  }
}

void Preview(TvxDiagram& diagram) {
  // The window is modal and lives on the stack until exec returns.
  TfmDiagramPreview window(diagram, WidgetPrintPrompt(), QApplication::activeWindow());
  window.setWindowState(Qt::WindowMaximized);
  window.exec();
}
