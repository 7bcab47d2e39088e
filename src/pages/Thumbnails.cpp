/*
 * Renders a thumbnail by asking the diagram for its netto export frame, shrinking that frame so
 * its longer side fits the requested size, and drawing the diagram through that frame.
 */
#include "pages/Thumbnails.h"

#include "document/vxDiagram.h"
#include "platform/Exceptions.h"

#include <algorithm>

namespace {

TExportFrame ThumbnailFrame(const TvxDiagram& diagram, int size) {
  const TExportFrame natural = diagram.ExportFrame(esNetto);
  const double longer = std::max(natural.Width, natural.Height);
  if (longer <= size) return natural;
  // Scale is size over the longer side; for example, 400 by 200 content with size 100 is asked for
  // at scale 0.25.
  TExportFrame frame = diagram.ExportFrame(esNetto, size / longer);
  // Rounding of the sides must not overshoot the size asked for.
  frame.Width = std::clamp(frame.Width, 1, size);
  frame.Height = std::clamp(frame.Height, 1, size);
  return frame;
}

}  // namespace

QImage DiagramThumbnail(TvxDiagram& diagram, int size) {
  if (size < 1) throw EInvalidOperation(QStringLiteral("A thumbnail must be at least one pixel wide"));
  return diagram.RenderExportImage(ThumbnailFrame(diagram, size));
}
