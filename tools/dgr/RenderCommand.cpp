// dgr render: loads a diagram file and renders it into an image through the paint pass.
#include "Commands.h"
#include "DocumentOwner.h"

#include "document/DiagramLibrary.h"
#include "families/DiagramFamilies.h"
#include "document/vxDiagram.h"
#include "pages/ExportFiles.h"
#include "platform/Exceptions.h"
#include "streaming/ObjectText.h"

#include <QFile>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Besides the files, accepts a zoom, an engine and the shared picture options handled by
// ParsePictureOption.
const char kUsage[] =
    "Usage: dgr render IN.dgr OUT.png [--zoom N] [--engine gdi|gdiplus|direct2d] [--scale F] [--width N] [--height N]\n"
    "                  [--compression 0-9]\n"
    "  --width, --height: fit the picture into that many pixels (proportions kept); sides beyond\n"
    "  32767 pixels are always scaled down to fit\n";

// Without options, the zoom is 100 and the engine is GDI+.
struct TRenderArguments {
  QString Input;
  QString Output;
  int Zoom = 100;
  TDgrGraphicLib Engine = dglGDIPlus;
  TExportOptions Picture;
};

std::optional<TRenderArguments> ParseArguments(const QStringList& args, QTextStream& err) {
  TRenderArguments parsed;
  QStringList positional;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    // The value is consumed before the parser is chosen, so each of these options always takes the
    // next argument.
    if (arg == QLatin1String("--zoom") || arg == QLatin1String("--engine") || IsPictureOption(arg)) {
      if (i + 1 >= args.size()) {
        err << "dgr render: " << arg << " needs a value\n" << kUsage;
        return std::nullopt;
      }
      const QString value = args[++i];
      const bool ok = arg == QLatin1String("--zoom")     ? ParseZoom("dgr render", value, parsed.Zoom, err)
                      : arg == QLatin1String("--engine") ? ParseEngine("dgr render", value, parsed.Engine, err)
                                                         : ParsePictureOption("dgr render", arg, value, parsed.Picture, err);
      if (!ok) return std::nullopt;
    } else if (!TakePositional("dgr render", arg, positional, err, kUsage)) {
      return std::nullopt;
    }
  }
  if (positional.size() != 2) {
    err << kUsage;
    return std::nullopt;
  }
  parsed.Input = positional[0];
  parsed.Output = positional[1];
  return parsed;
}

// The whole drawing from the origin at the zoom: (width + 1) x (height + 1) diagram pixels.
TExportFrame RenderFrame(const TvxDiagram& diagram, const TExportOptions& picture, QString& note) {
  const double ratio = diagram.ZoomRatio();
  const double width = diagram.DiagramWidth() + 1.0, height = diagram.DiagramHeight() + 1.0;
  return FitRasterFrame([&](double scale, int64_t& w, int64_t& h) {
    TExportFrame frame;
    frame.Scale = scale;
    w = std::max<int64_t>(1, Round(width * ratio * scale));
    h = std::max<int64_t>(1, Round(height * ratio * scale));
    return frame;
  }, picture, &note);
}

// result is written even when out of range; callers only rely on it after a true return.
bool ParseWhole(const char* command, const QString& option, const QString& value, int low, int high, int& result,
                QTextStream& err) {
  bool ok = false;
  result = value.toInt(&ok);
  if (ok && result >= low && result <= high) return true;
  err << command << ": " << option << " must be a whole number from " << low << " to " << high << "\n";
  return false;
}

}  // namespace

// Accepts whole percentages from 1 to 1000; on failure the zoom holds whatever toInt produced.
bool ParseZoom(const char* command, const QString& value, int& zoom, QTextStream& err) {
  bool ok = false;
  zoom = value.toInt(&ok);
  if (ok && zoom >= 1 && zoom <= 1000) return true;
  err << command << ": the zoom must be a whole percentage from 1 to 1000\n";
  return false;
}

bool IsPictureOption(const QString& arg) {
  return arg == QLatin1String("--width") || arg == QLatin1String("--height") || arg == QLatin1String("--scale") ||
         arg == QLatin1String("--compression");
}

// Any option other than width, height or compression is parsed as --scale, so callers must check
// IsPictureOption first. The scale must be finite and in (0, 100].
bool ParsePictureOption(const char* command, const QString& option, const QString& value, TExportOptions& options,
                        QTextStream& err) {
  if (option == QLatin1String("--width")) return ParseWhole(command, option, value, 1, MaxRasterSide, options.Width, err);
  if (option == QLatin1String("--height")) return ParseWhole(command, option, value, 1, MaxRasterSide, options.Height, err);
  if (option == QLatin1String("--compression")) return ParseWhole(command, option, value, 0, 9, options.Compression, err);
  bool ok = false;
  options.Scale = value.toDouble(&ok);
  if (ok && std::isfinite(options.Scale) && options.Scale > 0 && options.Scale <= 100) return true;
  err << command << ": the scale must be a number above 0 and at most 100\n";
  return false;
}

// Names match exactly and case-sensitively; engine is left unchanged on failure.
bool ParseEngine(const char* command, const QString& value, TDgrGraphicLib& engine, QTextStream& err) {
  if (value == QLatin1String("gdi")) engine = dglGDI;
  else if (value == QLatin1String("gdiplus")) engine = dglGDIPlus;
  else if (value == QLatin1String("direct2d")) engine = dglDirect2D;
  else {
    err << command << ": unknown engine '" << value << "' (gdi, gdiplus or direct2d)\n";
    return false;
  }
  return true;
}

// Initializes the library and families on every call. The engine and zoom are set after the file
// has loaded. Throws EFilerError if the file cannot be opened.
TvxDiagram* LoadDiagramFile(const QString& path, QWidget& owner, TDgrGraphicLib engine, int zoom) {
  InitializeDiagramLibrary();
  RegisterDiagramFamilies();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw EFilerError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
  QByteArray data = file.readAll();
  auto* diagram = Create<TvxDiagram>(&owner);
  const bool text = !IsBinaryObjectStream(data);
  diagram->LoadFromBytes(std::move(data), text);
  diagram->SetGraphicLib(engine);
  diagram->SetZoom(zoom);
  return diagram;
}

int RunRenderCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
  const auto parsed = ParseArguments(args, err);
  if (!parsed) return 2;
  try {
    QWidget& owner = DocumentOwner();
    TvxDiagram* diagram = LoadDiagramFile(parsed->Input, owner, parsed->Engine, parsed->Zoom);
    QString note;
    const TExportFrame frame = RenderFrame(*diagram, parsed->Picture, note);
    // The note is flushed before the export so it appears before any later output or error.
    if (!note.isEmpty()) err << "dgr render: " << note << "\n" << Qt::flush;
    TPngOptions png;
    png.Compression = parsed->Picture.Compression;
    // The compression is the only picture option passed on here; the size options already shaped
    // the frame.
    ExportPngFile(*diagram, frame, parsed->Output, false, png);
    out << "Rendered " << diagram->DControlCount() << " elements into " << frame.Width << " x " << frame.Height
        << " pixels: " << parsed->Output << "\n";
    return 0;
  } catch (const Exception& e) {
    err << "dgr render: " << e.Message() << "\n";
    return 1;
  }
}
