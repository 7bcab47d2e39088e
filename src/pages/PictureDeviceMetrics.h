#pragma once
// The metrics of the picture paint devices (metafile, SVG): a fixed pixel size at one
// logical resolution, 32 bits deep, no device pixel ratio.

#include <QPaintDevice>
#include <climits>
#include <cmath>

inline int PictureDeviceMetric(QPaintDevice::PaintDeviceMetric metric, int width, int height, int dpi) {
  switch (metric) {
    case QPaintDevice::PdmWidth: return width;
    case QPaintDevice::PdmHeight: return height;
    case QPaintDevice::PdmWidthMM: return static_cast<int>(std::lround(width * 25.4 / dpi));
    case QPaintDevice::PdmHeightMM: return static_cast<int>(std::lround(height * 25.4 / dpi));
    case QPaintDevice::PdmNumColors: return INT_MAX;
    case QPaintDevice::PdmDepth: return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiX:
    case QPaintDevice::PdmPhysicalDpiY: return dpi;
    case QPaintDevice::PdmDevicePixelRatio: return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
  }
  return 0;
}
