#pragma once
// The print preview: one page at a time at a chosen zoom. The model holds the state and the
// sizes; the window shows it.

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QScrollArea;
class QToolButton;
class TvxDiagram;
class IPrintPrompt;

class TPreviewModel {
public:
  explicit TPreviewModel(TvxDiagram& diagram) : FDiagram(diagram) {}
  int Page() const { return FPage; }
  int PageCount() const;
  void NextPage();
  void PreviousPage();
  double Zoom() const { return FZoom; }
  void SetZoomPercent(int percent) { FZoom = percent / 100.0; }
  static const std::vector<int>& ZoomPercents();
  QString PageLabel() const;
  QString ZoomCaption() const;
  // The page view: the sheet at the zoom and screen resolution, with 5 pixels for frame and shadow.
  QSize ViewSize(int screenPixelsPerInch) const;
  // Where the view goes in a client area of that size (centred when it fits).
  QPoint ViewPosition(const QSize& view, const QSize& client) const;
  // The bitmap of the current page for a view of that size.
  QImage PageBitmap(const QSize& view) const;
  TvxDiagram& Diagram() const { return FDiagram; }

private:
  TvxDiagram& FDiagram;
  int FPage = 1;
  double FZoom = 1.0;
};

// The page view: frame, shadow and the page bitmap; it never erases its background.
class TPreviewPageView : public QWidget {
public:
  explicit TPreviewPageView(QWidget* parent);
  void SetBitmap(QImage bitmap);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage FBitmap;
};

class TfmDiagramPreview : public QDialog {
  Q_OBJECT
public:
  TfmDiagramPreview(TvxDiagram& diagram, IPrintPrompt& prompt, QWidget* parent = nullptr);
  TPreviewModel& Model() { return FModel; }
  void RefreshPreview();
  QString PageCaption() const;
  QString ZoomButtonCaption() const;
  TPreviewPageView* PageView() const { return FView; }
  QScrollArea* ScrollArea() const { return FScroll; }
  // The error of the last refresh (empty when the page was drawn).
  QString LastError() const { return FLastError; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  TPreviewModel FModel;
  IPrintPrompt& FPrompt;
  QToolButton* FZoomButton;
  QLabel* FPageLabel;
  QScrollArea* FScroll;
  TPreviewPageView* FView;
  QString FLastError;
};

// Shows the preview of the diagram modally.
void Preview(TvxDiagram& diagram);
