#pragma once
// What an exported picture covers and in which file format it is written.

#include "geometry/DiagramTypes.h"

enum TExportFormat { efAuto, efBMP, efWMF };

// esStandard: the whole scrollable area; esCentered: from the origin, with right and bottom
// margins equal to the content's left and top margins; esNetto: the content's bounding box
// plus NettoExportOffset on every side.
enum TExportSize { esStandard, esCentered, esNetto };

// The picture in output pixels: its size, and the shift (diagram pixels, applied before the
// zoom) that brings the covered part to the picture's origin. Scale enlarges the picture on
// top of the zoom (drawn at the larger size, not resampled).
struct TExportFrame {
  TPoint Offset;
  int Width = 0;
  int Height = 0;
  double Scale = 1;
};
