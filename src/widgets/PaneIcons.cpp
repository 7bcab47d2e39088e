/*
 * Draws the pane icons and the layer row marks in code with QPainter on 16 x 16 transparent
 * pixmaps. Every picture goes through Draw, which sets the pixel ratio, antialiasing and a dark
 * 1.3 pen before the picture's own lambda runs. PaneIcon chooses one such lambda per enum value
 * and renders it at ratios 1 and 2, so the QIcon has a sharper copy for high-density screens.
 */
#include "widgets/PaneIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <functional>

namespace {

constexpr int kSide = 16;

// The pixmap holds kSide times pixelRatio device pixels but, with the ratio set, is painted in 16
// x 16 logical units, so the same coordinates serve every size: at ratio 2 it is 32 x 32 pixels.
// The painter ends when the function returns, after the lambda has drawn.
QPixmap Draw(qreal pixelRatio, const std::function<void(QPainter&)>& paint) {
  QPixmap pixmap(QSize(kSide, kSide) * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(50, 50, 50), 1.3));
  paint(painter);
  return pixmap;
}

// Seven points make the shaft and head; the down arrow mirrors the up one about y = 8, so the tip
// at y 2 becomes y 14.
void Arrow(QPainter& p, bool up) {
  p.setBrush(QColor(40, 110, 200));
  const QPolygonF shape = up ? QPolygonF({{8, 2}, {14, 9}, {10, 9}, {10, 14}, {6, 14}, {6, 9}, {2, 9}})
                             : QPolygonF({{8, 14}, {14, 7}, {10, 7}, {10, 2}, {6, 2}, {6, 7}, {2, 7}});
  p.drawPolygon(shape);
}

}  // namespace

QIcon PaneIcon(TPaneIcon icon) {
  std::function<void(QPainter&)> paint;
  switch (icon) {
    case TPaneIcon::Add:
      paint = [](QPainter& p) {
        p.setPen(QPen(QColor(30, 140, 40), 2.5));
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
      };
      break;
    case TPaneIcon::Remove:
      paint = [](QPainter& p) {
        p.setPen(QPen(QColor(200, 40, 30), 2.5));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
      };
      break;
    case TPaneIcon::DeleteContents:
      paint = [](QPainter& p) {
        p.setPen(QPen(QColor(200, 40, 30), 2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
      };
      break;
    case TPaneIcon::MoveUp: paint = [](QPainter& p) { Arrow(p, true); }; break;
    case TPaneIcon::MoveDown: paint = [](QPainter& p) { Arrow(p, false); }; break;
    case TPaneIcon::Edit:
      paint = [](QPainter& p) {
        p.setBrush(QColor(250, 210, 90));
        p.drawPolygon(QPolygonF({{3, 13}, {4, 10}, {11, 3}, {13, 5}, {6, 12}}));
      };
      break;
    case TPaneIcon::ShowColumns:
      paint = [](QPainter& p) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
        p.drawLine(QPointF(8, 3.5), QPointF(8, 12.5));
      };
      break;
  }
  QIcon result;
  // Both pixmaps come from the same lambda; QIcon picks whichever fits the requested size and
  // screen.
  for (qreal ratio : {1.0, 2.0}) result.addPixmap(Draw(ratio, paint));
  return result;
}

QPixmap VisibleMark(bool visible, qreal pixelRatio) {
  return Draw(pixelRatio, [visible](QPainter& p) {
    // The open eye is two curves closing back on the left corner, filled white, with a dark pupil;
    // the closed eye keeps only a flatter upper curve and no fill.
    QPainterPath eye(QPointF(1.5, 8));
    eye.quadTo(QPointF(8, visible ? 1 : 5), QPointF(14.5, 8));
    if (visible) eye.quadTo(QPointF(8, 15), QPointF(1.5, 8));
    p.setBrush(visible ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    p.drawPath(eye);
    if (visible) {
      p.setBrush(QColor(40, 40, 40));
      p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
    }
  });
}

QPixmap EditableMark(bool editable, qreal pixelRatio) {
  return Draw(pixelRatio, [editable](QPainter& p) {
    if (editable) {
      p.setBrush(QColor(250, 210, 90));
      p.drawPolygon(QPolygonF({{3, 13}, {4, 10}, {11, 3}, {13, 5}, {6, 12}}));
      return;
    }
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree, so 180 * 16 draws the upper half of the ellipse as
    // the shackle; the two short lines carry it down onto the body rectangle.
    p.drawArc(QRectF(5, 2.5, 6, 8), 0, 180 * 16);
    p.drawLine(QPointF(5, 6.5), QPointF(5, 8));
    p.drawLine(QPointF(11, 6.5), QPointF(11, 8));
    p.setBrush(QColor(200, 160, 40));
    p.drawRect(QRectF(3.5, 7.5, 9, 6.5));
  });
}
