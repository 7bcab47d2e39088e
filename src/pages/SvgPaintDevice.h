#pragma once
// An SVG 1.1 document as a Qt paint device: whatever a QPainter draws on it is written as
// one SVG element per drawing call, with its style inline and the painter's transform only
// when it is not the identity. Gradients, hatch and texture patterns and clip paths go into
// definitions that later drawings with the same definition reuse; text stays text; images
// are embedded as PNG.
//
// Coordinates are device pixels; the document's width and height are the physical size at
// the given logical resolution in CSS pixels (the pixel size itself at 96 dpi), its view box
// the pixel size. Numbers are written
// with at most 3 decimals.

#include <QByteArray>
#include <QPaintDevice>
#include <QString>
#include <memory>

class TSvgPaintEngine;

class TSvgPaintDevice : public QPaintDevice {
public:
  TSvgPaintDevice(int width, int height, int dpi, const QString& title);
  ~TSvgPaintDevice() override;
  TSvgPaintDevice(const TSvgPaintDevice&) = delete;
  TSvgPaintDevice& operator=(const TSvgPaintDevice&) = delete;

  QPaintEngine* paintEngine() const override;
  // The finished document, once the painter has ended (empty before).
  QByteArray Bytes() const;

protected:
  int metric(PaintDeviceMetric metric) const override;

private:
  int FWidth;
  int FHeight;
  int FDpi;
  std::unique_ptr<TSvgPaintEngine> FEngine;
};
