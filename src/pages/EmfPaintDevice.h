#pragma once
// An enhanced metafile as a Qt paint device: whatever a QPainter draws on it (the paint
// pass, both drawing modes) is recorded as vector metafile records — lines, polygons,
// Bezier paths, ellipses, text as text, pens, solid and hatch brushes. Transforms are
// applied to the coordinates; gradients are written as bands of solid colour; clipping is
// applied to the geometry of fills and pen outlines; images are written as device-
// independent bitmaps.
//
// Coordinates are in device pixels at the given logical resolution; the metafile's frame
// is width x 2540 / dpi hundredths of a millimetre.

#include <QByteArray>
#include <QPaintDevice>
#include <memory>

class TEmfPaintEngine;

class TEmfPaintDevice : public QPaintDevice {
public:
  TEmfPaintDevice(int width, int height, int dpi);
  ~TEmfPaintDevice() override;
  TEmfPaintDevice(const TEmfPaintDevice&) = delete;
  TEmfPaintDevice& operator=(const TEmfPaintDevice&) = delete;

  QPaintEngine* paintEngine() const override;
  // The finished metafile, once the painter has ended (empty before). Raises EWriteError
  // ("Stream write error") when the recorder failed.
  QByteArray Bytes() const;

protected:
  int metric(PaintDeviceMetric metric) const override;

private:
  int FWidth;
  int FHeight;
  int FDpi;
  std::unique_ptr<TEmfPaintEngine> FEngine;
};
