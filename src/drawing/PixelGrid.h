#pragma once
// Where the path engines put their pixels. The platform path engine they stand in for takes a
// pixel's centre at whole coordinates; QPainter and Cairo take it at +0.5. On a raster device
// both engines therefore move their strokes by half a unit of the drawing's scale, so a 1-unit
// pen on whole units covers exactly one row of pixels at 100 % and two at 200 %, as on the
// platform, instead of two grey rows. Fills, text and images stay where they are: a shape from
// whole unit to whole unit already covers whole pixels, and pictures keep their pixels on the
// device's. Vector devices (PDF, SVG, metafiles) get the coordinates unchanged.

#include <QTransform>

class QPainter;

// Whether the painter draws into pixels (images, pixmaps, widgets).
bool DrawsOnPixelGrid(const QPainter& painter);
// The device translation that puts pixel centres where the platform engine has them, for a
// drawing mapped to the device by toDevice: half a unit of its average scale on both axes.
QTransform PixelCentreShift(const QTransform& toDevice);
