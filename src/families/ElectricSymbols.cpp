// The symbol and layout of every electric class, in its own reference space.

#include "families/ElectricBlocks.h"

namespace {

using TStrokes = std::vector<TSymbolStroke>;

// Resistor, capacitor and diode draw nothing but their symbol.
TElectricLayout FirstGroupLayout() {
  // Keeps the default layout (reference 0,0,80,40, size 60 by 20, left and right mid-edge points)
  // but turns pictures off.
  TElectricLayout layout;
  layout.Pictures = false;
  return layout;
}

// An 80 by 80 reference square with an initial size of 40 by 40.
TElectricLayout SquareLayout(std::vector<TClassLinkPoint> points) { return {{0, 0, 80, 80}, 40, 40, std::move(points)}; }

// These three unoriented points are the lead ends in TransistorSymbol: lower right, left middle
// and upper right of the 80 square.
const std::vector<TClassLinkPoint> TransistorPoints = {{80, 80, aoNone}, {0, 40, aoNone}, {80, 0, aoNone}};
// The bottom and top ends of the vertical lead at x 20 in a 40 by 60 space, facing down and up.
const std::vector<TClassLinkPoint> SourcePoints = {{20, 60, aoDown}, {20, 0, aoUp}};

// Lead to x 35, a bar at x 55 and a lead on to 80, plus the filled triangle from (35,0) through
// (55,20) to (35,40).
TElectricSymbol DiodeSymbol() {
  return {{Polyline({{0, 20}, {35, 20}}), Polyline({{55, 0}, {55, 40}}), Polyline({{55, 20}, {80, 20}})},
          {},
          {{{35, 0}, {55, 20}, {35, 40}}}};
}

// The inductor's five bumps: half ellipses on the path route, their polyline on the raster route.
TSymbolStroke InductorStroke(bool pathMode) {
  TSymbolStroke stroke;
  stroke.Pieces.push_back(PointsPiece({{0, 20}, {7, 20}}));
  // x takes 7, 17, 27, 37 and 47: five bumps 10 apart.
  for (double x = 7; x <= 47; x += 10) {
    if (pathMode) {
      // The box spans y 5 to 13, so the half ellipse rises from (x,9) over y 5 to (x+6,9). The
      // next piece starts at (x+6,20), and because pieces join in order, the drop from y 9 to 20
      // is drawn.
      stroke.Pieces.push_back(ArcPiece({x, 5, x + 6, 13}, 180, 180));
      stroke.Pieces.push_back({{{x + 6, 20}, {x + 10, 20}}, std::nullopt});
    } else {
      // The last raster bump carries its baseline to 60, the end of the reference space; for x 47
      // that is 60 rather than 57.
      const double end = x == 47 ? 60 : x + 10;
      stroke.Pieces.push_back({{{x, 20}, {x, 9}, {x + 2, 5}, {x + 4, 5}, {x + 6, 9}, {x + 6, 20}, {end, 20}}, std::nullopt});
    }
  }
  // The last loop lead ends at 57. Joined in order, this piece carries the baseline on to 60.
  if (pathMode) stroke.Pieces.push_back(PointsPiece({{59, 20}, {60, 20}}));
  return stroke;
}

// A transistor's circle, leads and arrow head; the base bar is a stroke on the path route and
// a filled bar on the raster route.
TElectricSymbol TransistorSymbol(bool pathMode, bool igbt, const TDotArray& arrow) {
  TElectricSymbol symbol;
  symbol.Circles = {{5, 5, 75, 75}};
  // An IGBT's base lead stops at x 30, where its extra bar stands; otherwise it runs to 40.
  symbol.Strokes = {Polyline({{0, 40}, {igbt ? 30.0 : 40.0, 40}}), Polyline({{40, 40}, {80, 0}}),
                    Polyline({{40, 40}, {80, 80}})};
  symbol.Fills = {arrow};
  if (pathMode) symbol.Strokes.push_back(Polyline({{40, 20}, {40, 60}}));
  else symbol.Fills.push_back({{40, 20}, {40, 60}, {35, 60}, {35, 20}});
  if (igbt) {
    if (pathMode) symbol.Strokes.push_back(Polyline({{30, 20}, {30, 60}}));
    else symbol.Fills.push_back({{30, 20}, {30, 60}, {26, 60}, {26, 20}});
  }
  return symbol;
}

// The NPN head sits at the outer end of the lower lead, (80,80); the PNP head sits near the base
// junction at (45,45).
const TDotArray NpnArrow = {{80, 80}, {75, 70}, {70, 75}};
const TDotArray PnpArrow = {{45, 45}, {55, 50}, {50, 55}};

TElectricSymbol PinSymbol(bool pathMode) {
  TElectricSymbol symbol;
  symbol.Circles = {{5, 5, 75, 75}};
  // The path route draws one lead across; the raster route leaves the lead out between x 35 and
  // 40.
  if (pathMode) symbol.Strokes = {Polyline({{0, 40}, {80, 40}})};
  else symbol.Strokes = {Polyline({{0, 40}, {35, 40}}), Polyline({{40, 40}, {80, 40}})};
  symbol.Strokes.push_back(Polyline({{40, 20}, {40, 60}}));
  // A filled triangle from the left side at x 20 to its point at (40,40) on the bar.
  symbol.Fills = {{{20, 20}, {20, 60}, {40, 40}}};
  return symbol;
}

// A column of half circles of diameter 6 from y = top, bulging left (outward on the left
// winding) or right, joined in one stroke.
void AddWindingBumps(TSymbolStroke& stroke, double x, double top, int count, bool bulgeLeft) {
  for (int i = 0; i < count; ++i) {
    const double y = top + 6 * i;
    // The box x-3 to x+3, y to y+6 gives a half circle of diameter 6. Start 270 with sweep -180 or
    // 180 picks the side. Each bump ends where the next begins.
    stroke.Pieces.push_back(ArcPiece({x - 3, y, x + 3, y + 6}, 270, bulgeLeft ? -180 : 180));
  }
}

TSymbolStroke Winding(double leadX, double coilX, double top, double bottom, int bumps, bool bulgeLeft) {
  TSymbolStroke stroke;
  // Example: Winding(0, 18, 7, 60, 7, true) runs (0,0) to (18,0) to (18,7), then bumps over y 7 to
  // 49, then (18,49) to (18,60) to (0,60), which meets the link points at (0,0) and (0,60).
  stroke.Pieces.push_back({{{leadX, top - 7}, {coilX, top - 7}, {coilX, top}}, std::nullopt});
  AddWindingBumps(stroke, coilX, top, bumps, bulgeLeft);
  stroke.Pieces.push_back({{{coilX, top + 6 * bumps}, {coilX, bottom}, {leadX, bottom}}, std::nullopt});
  return stroke;
}

}  // namespace

// --- First group ----------------------------------------------------------------------------

TElectricLayout TResistorBlock::Layout() const { return FirstGroupLayout(); }
TElectricSymbol TResistorBlock::Symbol(bool) const {
  // A zigzag of five peaks between y 0 and 40, with straight leads from 0 to 10 and from 70 to 80.
  return {{Polyline({{0, 20}, {10, 20}, {15, 0}, {25, 40}, {35, 0}, {45, 40}, {55, 0}, {65, 40}, {70, 20}, {80, 20}})}, {}, {}};
}

TElectricLayout TCapacitorBlock::Layout() const { return FirstGroupLayout(); }
TElectricSymbol TCapacitorBlock::Symbol(bool pathMode) const {
  if (pathMode)
    return {{Polyline({{0, 20}, {35, 20}, {35, 5}, {35, 35}, {35, 20}}), Polyline({{80, 20}, {45, 20}, {45, 5}, {45, 35}, {45, 20}})}, {}, {}};
  TSymbolStroke left = Polyline({{35, 5}, {35, 35}});
  TSymbolStroke right = Polyline({{45, 5}, {45, 35}});
  // On the raster route the plates are separate strokes drawn 3 wide.
  left.PlainWidth = right.PlainWidth = 3;
  return {{Polyline({{0, 20}, {35, 20}}), left, right, Polyline({{45, 20}, {80, 20}})}, {}, {}};
}

TElectricLayout TDiodeBlock::Layout() const { return FirstGroupLayout(); }
TElectricSymbol TDiodeBlock::Symbol(bool) const { return DiodeSymbol(); }

// --- Further symbols ------------------------------------------------------------------------

TElectricLayout TZenerDiodeBlock::Layout() const { return {}; }
TElectricSymbol TZenerDiodeBlock::Symbol(bool) const {
  TElectricSymbol symbol = DiodeSymbol();
  // Two short flags added at the ends of the diode's bar.
  symbol.Strokes.push_back(Polyline({{49, 0}, {55, 0}}));
  symbol.Strokes.push_back(Polyline({{60, 40}, {55, 40}}));
  return symbol;
}

TElectricLayout TComparatorBlock::Layout() const {
  return SquareLayout({{0, 0, aoLeft}, {0, 80, aoLeft}, {80, 80, aoRight}, {80, 40, aoRight}});
}
TElectricSymbol TComparatorBlock::Symbol(bool pathMode) const {
  // The final stroke starts at y 40 on the path route and at y 60 on the raster one.
  const double feedbackTop = pathMode ? 40 : 60;
  return {{Polyline({{0, 0}, {20, 0}}), Polyline({{0, 80}, {20, 80}}), Polyline({{60, 40}, {80, 40}}),
           Polyline({{40, feedbackTop}, {40, 80}, {80, 80}})},
          {},
          {{{20, 0}, {60, 40}, {20, 80}}}};
}

// The reference space and initial size are both 60 by 20, so the table draws at 1:1 initially; the
// link points are the ends of the baseline.
TElectricLayout TInductorBlock::Layout() const { return {{0, 0, 60, 20}, 60, 20, {{0, 20, aoNone}, {60, 20, aoNone}}}; }
TElectricSymbol TInductorBlock::Symbol(bool pathMode) const { return {{InductorStroke(pathMode)}, {}, {}}; }

TElectricLayout TNonLinearInductorBlock::Layout() const {
  return {{0, 0, 60, 20}, 60, 20, {{0, 20, aoNone}, {60, 20, aoNone}}};
}
TElectricSymbol TNonLinearInductorBlock::Symbol(bool pathMode) const {
  // A slanted line drawn across the coil.
  return {{InductorStroke(pathMode), Polyline({{6, 18}, {54, 7}})}, {}, {}};
}

TElectricLayout TGroundBlock::Layout() const { return {{0, 0, 20, 40}, 20, 40, {{10, 0, aoNone}}}; }
TElectricSymbol TGroundBlock::Symbol(bool pathMode) const {
  if (pathMode)
    return {{Polyline({{10, 0}, {10, 30}}), Polyline({{0, 30}, {20, 30}}), Polyline({{3, 35}, {17, 35}}),
             Polyline({{7, 40}, {13, 40}})},
            {},
            {}};
  // The raster route draws the three bars as filled rectangles 2 high, centred on y 30, 35 and 40;
  // the path route strokes them.
  return {{Polyline({{10, 0}, {10, 30}})},
          {},
          {{{0, 29}, {20, 29}, {20, 31}, {0, 31}}, {{3, 34}, {17, 34}, {17, 36}, {3, 36}}, {{7, 39}, {13, 39}, {13, 41}, {7, 41}}}};
}

TElectricLayout TNPNTransistorBlock::Layout() const { return SquareLayout(TransistorPoints); }
TElectricSymbol TNPNTransistorBlock::Symbol(bool pathMode) const { return TransistorSymbol(pathMode, false, NpnArrow); }

TElectricLayout TPNPTransistorBlock::Layout() const { return SquareLayout(TransistorPoints); }
TElectricSymbol TPNPTransistorBlock::Symbol(bool pathMode) const { return TransistorSymbol(pathMode, false, PnpArrow); }

TElectricLayout TPTIGBTBlock::Layout() const { return SquareLayout(TransistorPoints); }
TElectricSymbol TPTIGBTBlock::Symbol(bool pathMode) const { return TransistorSymbol(pathMode, true, NpnArrow); }

TElectricLayout TNPTIGBTBlock::Layout() const { return SquareLayout(TransistorPoints); }
TElectricSymbol TNPTIGBTBlock::Symbol(bool pathMode) const { return TransistorSymbol(pathMode, true, PnpArrow); }

TElectricLayout TPinBlock::Layout() const { return SquareLayout({{80, 40, aoNone}, {0, 40, aoNone}}); }
TElectricSymbol TPinBlock::Symbol(bool pathMode) const { return PinSymbol(pathMode); }

TElectricLayout TThyristorBlock::Layout() const {
  return SquareLayout({{80, 40, aoNone}, {0, 40, aoNone}, {80, 80, aoNone}});
}
TElectricSymbol TThyristorBlock::Symbol(bool pathMode) const {
  TElectricSymbol symbol = PinSymbol(pathMode);
  symbol.Strokes.push_back(Polyline({{40, 40}, {80, 80}}));
  return symbol;
}

TElectricLayout TMosfetBlock::Layout() const { return SquareLayout(TransistorPoints); }
// The same drawing on both routes, with a filled head at (40,40) on the lead that ends there.
TElectricSymbol TMosfetBlock::Symbol(bool) const {
  return {{Polyline({{0, 40}, {30, 40}}), Polyline({{30, 20}, {30, 60}}), Polyline({{40, 20}, {40, 60}}),
           Polyline({{80, 0}, {80, 20}}), Polyline({{80, 60}, {80, 80}}), Polyline({{80, 40}, {40, 40}})},
          {{5, 5, 75, 75}},
          {{{40, 40}, {50, 35}, {50, 45}}}};
}

TElectricLayout TSwitchBlock::Layout() const {
  return {{0, 0, 40, 40}, 40, 40, {{0, 0, aoLeft}, {0, 40, aoLeft}, {40, 40, aoRight}, {40, 0, aoRight}}};
}
TElectricSymbol TSwitchBlock::Symbol(bool pathMode) const {
  // Raster ends of the small cross at (7,8) reach one unit further than on the path route.
  const double plusEnd = pathMode ? 0 : 1;
  return {{Polyline({{0, 0}, {15, 0}, {15, 40}, {0, 40}}), Polyline({{40, 0}, {25, 0}, {25, 5}}),
           Polyline({{25, 35}, {25, 40}, {40, 40}}), Polyline({{20, 5}, {30, 5}, {30, 35}, {20, 35}, {20, 5}}),
           Polyline({{7, 5}, {7, 11 + plusEnd}}), Polyline({{4, 8}, {10 + plusEnd, 8}})},
          {},
          {}};
}

namespace {
const std::vector<TClassLinkPoint> DuoCoilPoints = {{0, 0, aoLeft}, {0, 60, aoLeft}, {40, 0, aoRight}, {40, 60, aoRight}};
}  // namespace

TElectricLayout TDuoCoilXFormBlock::Layout() const { return {{0, 0, 40, 60}, 40, 60, DuoCoilPoints}; }
TElectricSymbol TDuoCoilXFormBlock::Symbol(bool) const {
  // Two seven-bump windings: the left coil at x 18 bulges left, and the right coil at x 22 bulges
  // right.
  return {{Winding(0, 18, 7, 60, 7, true), Winding(40, 22, 7, 60, 7, false)}, {}, {}};
}

TElectricLayout TTriCoilXFormBlock::Layout() const {
  return {{0, 0, 40, 60},
          40,
          60,
          {{0, 0, aoLeft}, {0, 60, aoLeft}, {40, 0, aoRight}, {40, 20, aoRight}, {40, 40, aoRight}, {40, 60, aoRight}}};
}
TElectricSymbol TTriCoilXFormBlock::Symbol(bool) const {
  // The right side is split into two two-bump windings over y 7 to 20 and 47 to 60. Their leads
  // end at (40,0), (40,20), (40,40) and (40,60), which match the layout's link points.
  return {{Winding(0, 18, 7, 60, 7, true), Winding(40, 22, 7, 20, 2, false), Winding(40, 22, 47, 60, 2, false)}, {}, {}};
}

TElectricLayout TDCVoltageSourceBlock::Layout() const { return {{0, 0, 40, 60}, 40, 60, SourcePoints}; }
TElectricSymbol TDCVoltageSourceBlock::Symbol(bool pathMode) const {
  // d lengthens the raster ends of the two short marks by one unit.
  const double d = pathMode ? 0 : 1;
  return {{Polyline({{20, 0}, {20, 15}}), Polyline({{20, 45}, {20, 60}}), Polyline({{16, 24}, {24 + d, 24}}),
           Polyline({{20, 20}, {20, 28 + d}}), Polyline({{16, 37}, {23 + d, 37}})},
          {{5, 15, 35, 45}},
          {}};
}

TElectricLayout TDCCurrentSourceBlock::Layout() const { return {{0, 0, 40, 60}, 40, 60, SourcePoints}; }
TElectricSymbol TDCCurrentSourceBlock::Symbol(bool) const {
  // A lead through the circle, with a filled head whose tip is at (20,15).
  return {{Polyline({{20, 0}, {20, 60}})}, {{5, 15, 35, 45}}, {{{20, 15}, {22, 24}, {18, 24}}}};
}
