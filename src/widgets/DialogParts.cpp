/*
 * Implements the shared dialog parts. TPaintBox renders its OnPaint function onto an image filled
 * with the window colour and draws that image, so the screen and Picture() show the same pixels.
 * TColorSwatch fills its frame's contents with its colour and emits Clicked on a left-button
 * release inside it. The free functions build the OK/Cancel row, set the dialog font and quote
 * text.
 */
#include "widgets/DialogParts.h"

#include "platform/Canvas.h"
#include "platform/ColorMaps.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

TPaintBox::TPaintBox(QSize size, QWidget* parent) : QWidget(parent) { setFixedSize(size); }

QImage TPaintBox::Picture() const {
  QImage image(size(), QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Window));
  if (OnPaint) {
    TCanvas canvas(&image);
    // The client rectangle always starts at the origin, whatever the widget's position in its
    // parent.
    OnPaint(canvas, QRect(QPoint(0, 0), size()));
    // The canvas lets go of the image before the image is returned.
    canvas.Unbind();
  }
  return image;
}

void TPaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Picture());
}

TColorSwatch::TColorSwatch(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  setCursor(Qt::PointingHandCursor);
}

void TColorSwatch::SetColor(TColor color) {
  FColor = color;
  update();
}

void TColorSwatch::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.fillRect(contentsRect(), ColorToQColor(FColor));
  }
  QFrame::paintEvent(event);
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
  // A press that is dragged off the swatch before release does not count as a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT Clicked();
}

QDialogButtonBox* NewOkCancelButtons(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  // The button texts are set to fixed English words rather than the style's own labels.
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

void SetDialogFont(QWidget* widget, const QString& family) {
  QFont font(family);
  // A fixed 8-point size, whatever the family.
  font.setPointSize(8);
  widget->setFont(font);
}

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
