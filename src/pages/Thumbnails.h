#pragma once
// Small previews of a diagram (file managers, library panes): the content's bounding box,
// shrunk to fit a square.

#include <QImage>

class TvxDiagram;

// The diagram's content (the netto export picture) drawn at the scale that makes its longer
// side size pixels; a diagram that fits already is drawn at its own size, not enlarged.
// Raises EInvalidOperation for an empty diagram or a size below one pixel.
QImage DiagramThumbnail(TvxDiagram& diagram, int size);
