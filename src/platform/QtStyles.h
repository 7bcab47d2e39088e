#pragma once
// Our drawing styles as Qt's.

#include "platform/GraphicsTypes.h"

#include <Qt>

Qt::BrushStyle QtBrushStyle(TBrushStyle style);
