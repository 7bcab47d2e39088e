#include "drawing/PixelGrid.h"

#include <QPaintEngine>
#include <QPainter>
#include <cmath>

bool DrawsOnPixelGrid(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  return engine && engine->type() == QPaintEngine::Raster;
}

QTransform PixelCentreShift(const QTransform& toDevice) {
  const double scale = std::sqrt(std::abs(toDevice.determinant()));
  // A hair less than half: an aliased stroke edge that lands exactly on a pixel centre takes
  // the pixel on its left or top, as on the platform (QPainter and Cairo give it to the
  // right and bottom). Anti-aliased coverage moves by less than a step of the blend.
  constexpr double hair = 1.0 / 256;
  const double half = (std::isfinite(scale) ? 0.5 * scale : 0.5) - hair;
  return QTransform::fromTranslate(half, half);
}
