#pragma once
// Image and arc helpers shared by the path engines.

#include <QByteArray>
#include <QImage>
#include <QSize>

class TCanvas;
class TGraphic;
struct TRect;

// Decodes an image for drawing: any raster graphic the engines can read, as premultiplied
// ARGB; null for an empty graphic and for graphics that are no raster image (metafiles).
QImage DecodeGraphicImage(const TGraphic& graphic);

// The image size from the header; an invalid size when the bytes are not a readable image.
QSize ReadImageBytesSize(const QByteArray& bytes);
// Decodes the bytes as premultiplied ARGB; a null image when they are unreadable or larger
// than pictures may be.
QImage DecodeImageBytes(const QByteArray& bytes);
// The image as premultiplied ARGB (shared when it already is).
QImage PremultipliedImage(const QImage& image);
// The pixels of the bottom-left pixel's colour made fully transparent.
QImage ColorKeyedImage(const QImage& image);
// Every alpha multiplied by (100 - transparency) / 100.
QImage FadedImage(const QImage& image, int transparency);
// The image of a brush texture: the graphic decoded, faded by the transparency; null
// without a graphic.
QImage TextureImage(const TGraphic* graphic, int transparency);
// Draws a decoded image into rect of a raster canvas; colourKey drops the colour of its
// bottom-left pixel.
void DrawDecodedImage(TCanvas& canvas, const TRect& rect, const QImage& image, bool colourKey);

// The ellipse parameter (degrees) of the point that lies at the geometric angle `angle`
// (degrees, clockwise on screen) from the centre of an ellipse with radii rx and ry, taken
// in the same turn as the angle.
double EllipseParameter(double angle, double rx, double ry);
