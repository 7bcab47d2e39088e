#pragma once
// Rulers along the top and the left of a diagram: ticks and numbers in a unit, the
// ruler-style grid, and the ruler's smallest thickness for its font.

#include "document/DiagramSettings.h"
#include "platform/Canvas.h"

#include <cstdint>
#include <memory>
#include <vector>

// A ruler on its own: drawing, tick arithmetic and the size its font needs.
class TCustomRuler : public TDiagramPersistent {
  Q_OBJECT
public:
  explicit TCustomRuler(TRulerPosition position);
  ~TCustomRuler() override;

  TRulerPosition Position() const { return FPosition; }
  // Percent; follows the diagram's zoom. Repaints, never changes the size.
  int Zoom() const { return FZoom; }
  void SetZoom(int percent);
  virtual TRulerUnits Units() const { return FUnits; }
  // Also resets Divisions to the unit's default, except while a stream is read (a file
  // lists Divisions before Units).
  void SetUnits(TRulerUnits value);
  // As stored; drawing uses the unit's default for values below 1 (EffectiveDivisions).
  int Divisions() const { return FDivisions; }
  void SetDivisions(int value) { SetRulerField(FDivisions, value); }
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* font) { FFont->Assign(font); }
  int Offset() const { return FOffset; }
  void SetOffset(int value) { SetRulerField(FOffset, value); }
  int MinorTickLength() const { return FMinorTickLength; }
  void SetMinorTickLength(int value) { SetRulerField(FMinorTickLength, value); }
  int MajorTickLength() const { return FMajorTickLength; }
  void SetMajorTickLength(int value) { SetRulerField(FMajorTickLength, value); }
  TColor Color() const { return FColor; }
  void SetColor(TColor value) { SetRulerField(FColor, value); }
  TColor TickColor() const { return FTickColor; }
  void SetTickColor(TColor value) { SetRulerField(FTickColor, value); }
  // Thickness in pixels; never below MinimumSize once it can be measured.
  int Size() const { return FSize; }
  void SetSize(int value) { SetRulerField(FSize, value); }
  bool AutoFactor() const { return FAutoFactor; }
  void SetAutoFactor(bool value) { SetRulerField(FAutoFactor, value); }
  TColor GridColor() const { return FGridColor; }
  void SetGridColor(TColor value) { SetRulerField(FGridColor, value); }

  static int DefaultDivisions(TRulerUnits units) { return units == unInch ? 8 : units == unPixel ? 10 : 5; }
  int EffectiveDivisions() const { return FDivisions > 0 ? FDivisions : DefaultDivisions(Units()); }
  // Resolution the inch and centimetre steps are measured in (the screen's here).
  virtual int PixelsPerInch() const;
  // Height of the digits in the ruler font plus the minor tick length.
  int MinimumSize() const;
  // Gives a Size of 0 its minimum without signalling a change (a pass about to draw).
  void EnsureSize();

  // Factor by which ticks are spread at a zoom in percent (1 outside 1..1000).
  static double ZoomFactor(int zoom);
  double Factor() const { return FAutoFactor ? ZoomFactor(FZoom) : 1.0; }
  // Distance of two ticks in pixels.
  double TickStep() const;
  // Value of one major tick's label.
  double LabelFactor() const;
  // A label as "0.##" writes it.
  static QString FormatLabel(double value);

  // Draws the ruler into rect: tempOffset is the scroll position, maxSize where grid lines
  // end (the far edge of the view).
  void Draw(TCanvas& canvas, const TRect& rect, int tempOffset, int maxSize, bool drawGrid);
  // Only the grid lines that Draw would add below (or right of) rect.
  void DrawGridLines(TCanvas& canvas, const TRect& rect, int tempOffset, int maxSize);

  void Assign(const TPersistent* source) override;

protected:
  // Whether the font can be measured yet (a diagram's rulers: once the diagram has a window).
  virtual bool CanMeasure() const { return true; }
  virtual bool ReadingStream() const { return ComponentState().testAnyFlags(csLoading | csReading); }
  template <class T, class U>
  void SetRulerField(T& field, const U& value) {
    if (field == value) return;
    field = value;
    RulerChanged();
  }
  // A published setting changed: the size minimum applies again, then the owner repaints.
  void RulerChanged();
  // The font at creation, set without signalling a change.
  void InitFont(const QString& name, int points);

  TRulerUnits FUnits = unCenti;

private:
  struct TTick {
    int Pos;       // x of a top ruler, y of a left one
    int64_t Number;
    bool Grid;
  };
  struct TTickLayout {
    std::vector<TTick> Ticks;
    std::vector<int> GridLines;
  };
  TTickLayout LayoutTicks(const TRect& rect, int tempOffset) const;
  void DrawTicks(TCanvas& canvas, const TRect& rect, const TTickLayout& layout);
  void DrawLines(TCanvas& canvas, const TRect& rect, const std::vector<int>& lines, int maxSize) const;
  void FontChanged();
  void UpdateTurnedFont();

  int FZoom = 100;
  std::unique_ptr<TFont> FFont;
  // The font turned by 90 degrees for the left ruler's labels.
  std::unique_ptr<TFont> FFont90;
  int FOffset = 0;
  int FMajorTickLength = 6;
  int FMinorTickLength = 4;
  TRulerPosition FPosition;
  int FDivisions = 5;
  TColor FColor = clWhite;
  int FSize = 0;
  TColor FTickColor = clBlack;
  bool FAutoFactor = true;
  TColor FGridColor = clSilver;
};

// The diagram's TopRuler and LeftRuler.
class TDiagramRuler : public TCustomRuler {
  Q_OBJECT
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_PROPERTY(int Divisions READ Divisions WRITE SetDivisions)
  Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
  Q_PROPERTY(DocumentEnums::TRulerUnits Units READ Units WRITE SetUnits)
  Q_PROPERTY(int MinorTickLength READ MinorTickLength WRITE SetMinorTickLength)
  Q_PROPERTY(int MajorTickLength READ MajorTickLength WRITE SetMajorTickLength)
  Q_PROPERTY(TColor Color READ Color WRITE SetColor)
  Q_PROPERTY(TColor TickColor READ TickColor WRITE SetTickColor)
  Q_PROPERTY(int Size READ Size WRITE SetSize)
  Q_PROPERTY(bool AutoFactor READ AutoFactor WRITE SetAutoFactor)
  Q_PROPERTY(TColor GridColor READ GridColor WRITE SetGridColor)
public:
  TDiagramRuler(TvxDiagram* diagram, TRulerPosition position);
  ~TDiagramRuler() override;

  TvxDiagram* Diagram() const { return FDiagram; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { SetRulerField(FVisible, value); }
  int VisibleSize() const { return FVisible ? Size() : 0; }
  // The diagram's measurement unit while its RulerAutoUnit is set.
  TRulerUnits Units() const override;
  int PixelsPerInch() const override;

  void Assign(const TPersistent* source) override;

protected:
  bool CanMeasure() const override;
  bool ReadingStream() const override;

private:
  TvxDiagram* FDiagram;
  bool FVisible = false;
};

// Both rulers of a diagram's screen pass and their corner; drawGrid adds the ruler-style grid.
void DrawDiagramRulers(TvxDiagram& diagram, TCanvas& canvas, bool drawGrid);
// Only the ruler-style grid lines (what the first of a pass's two ruler drawings leaves
// that the second one does not cover).
void DrawDiagramRulerGrid(TvxDiagram& diagram, TCanvas& canvas);
