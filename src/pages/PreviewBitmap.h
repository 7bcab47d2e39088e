#pragma once
// One printed page as a picture: the page drawn in the preview style on a bitmap of the
// sheet's proportions, the margins left white.

#include <QImage>

class TvxDiagram;

// The largest preview bitmap, in pixels (128 MB); larger requests are scaled down to fit.
constexpr qint64 kMaxPreviewPixels = qint64(32) * 1024 * 1024;

// Page pageIndex (from 1) at width x height pixels (0: the sheet's size in printer pixels).
// A null image when the sheet has no size; EInvalidOperation when the bitmap cannot be
// allocated.
QImage BuildPreviewBitmap(TvxDiagram& diagram, int pageIndex, int width, int height,
                          qint64 maxPixels = kMaxPreviewPixels);
