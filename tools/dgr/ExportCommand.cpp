// dgr export: loads a diagram file and writes its picture in the format the output name
// asks for (PNG, BMP, EMF/WMF, SVG, PDF, JPEG, ...).
#include "Commands.h"
#include "DocumentOwner.h"

#include "document/vxDiagram.h"
#include "pages/ExportFiles.h"
#include "pages/PrintJob.h"
#include "platform/Exceptions.h"

#include <QWidget>
#include <cmath>
#include <optional>

namespace {

// Printed after every usage error of ParseArguments, including unknown options reported through
// TakePositional.
const char kUsage[] =
    "Usage: dgr export IN.dgr OUT.{png,svg,pdf,emf,bmp} [--size standard|centered|netto] [--zoom N] [--scale F]\n"
    "                  [--width N] [--height N] [--compression 0-9]\n"
    "                  [--transparent] [--engine gdi|gdiplus|direct2d] [--paged [--pages TEXT]]\n"
    "  --width, --height: fit a raster picture into that many pixels (proportions kept); sides\n"
    "  beyond 32767 pixels are always scaled down to fit; --compression: PNG zlib level\n"
    "  --paged: a PDF with one page for each page of the diagram's page settings (as printed);\n"
    "  --pages: which of them (\"1,3,5-12\"), every page without it\n";

// Defaults stand when an option is absent; Format is always replaced by the format read from the
// output name before the arguments are used.
struct TExportArguments {
  QString Input;
  QString Output;
  TPictureFormat Format = TPictureFormat::Png;
  TExportOptions Options;
  int Zoom = 100;
  TDgrGraphicLib Engine = dglGDIPlus;
};

// Only the three exact lowercase names are accepted; on failure size is left as it was.
bool ParseSize(const QString& value, TExportSize& size, QTextStream& err) {
  if (value == QLatin1String("standard")) size = esStandard;
  else if (value == QLatin1String("centered")) size = esCentered;
  else if (value == QLatin1String("netto")) size = esNetto;
  else {
    err << "dgr export: unknown size '" << value << "' (standard, centered or netto)\n";
    return false;
  }
  return true;
}

// The formats drawn as one raster pass at the scale and fit of the options.
bool ScaledRaster(TPictureFormat format) {
  return format == TPictureFormat::Png || format == TPictureFormat::Jpeg || format == TPictureFormat::Tiff ||
         format == TPictureFormat::Webp;
}

// Called only for the value-taking options that ParseArguments lets through, so the final
// ParseEngine call is reached only by --engine; each branch reports its own error on err.
bool ParseOption(const QString& option, const QString& value, TExportArguments& parsed, QTextStream& err) {
  if (option == QLatin1String("--size")) return ParseSize(value, parsed.Options.Size, err);
  if (option == QLatin1String("--zoom")) return ParseZoom("dgr export", value, parsed.Zoom, err);
  if (IsPictureOption(option)) return ParsePictureOption("dgr export", option, value, parsed.Options, err);
  if (option == QLatin1String("--pages")) {
    // Kept as raw text and expanded against the diagram's page count only when exporting.
    parsed.Options.Pages = value;
    return true;
  }
  return ParseEngine("dgr export", value, parsed.Engine, err);
}

std::optional<TExportArguments> ParseArguments(const QStringList& args, QTextStream& err) {
  TExportArguments parsed;
  QStringList positional;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--transparent")) {
      parsed.Options.Transparent = true;
    } else if (arg == QLatin1String("--paged")) {
      parsed.Options.Paged = true;
    } else if (arg == QLatin1String("--size") || arg == QLatin1String("--zoom") || IsPictureOption(arg) ||
               arg == QLatin1String("--engine") || arg == QLatin1String("--pages")) {
      if (i + 1 >= args.size()) {
        err << "dgr export: " << arg << " needs a value\n" << kUsage;
        return std::nullopt;
      }
      // The ++i consumes the value so the loop skips it; a following option is taken as the value,
      // so "--zoom --paged" hands "--paged" to ParseZoom.
      if (!ParseOption(arg, args[++i], parsed, err)) return std::nullopt;
    } else if (!TakePositional("dgr export", arg, positional, err, kUsage)) {
      return std::nullopt;
    }
  }
  // Exactly input and output: one file name, or a third one, prints the usage and the command
  // exits with 2.
  if (positional.size() != 2) {
    err << kUsage;
    return std::nullopt;
  }
  parsed.Input = positional[0];
  parsed.Output = positional[1];
  // The format comes from the output name, e.g. out.svg; unrecognized names fail.
  if (!PictureFormatOfFileName(parsed.Output, parsed.Format)) {
    err << "dgr export: cannot tell the picture format from '" << parsed.Output << "'; use one of: "
        << PictureFileFilter() << "\n";
    return std::nullopt;
  }
  // Rejects --paged with any format but PDF, and --pages without --paged: "out.png --paged" and
  // "out.pdf --pages 1-3" both fail, while "out.pdf --paged --pages 1-3" passes.
  if ((parsed.Options.Paged || !parsed.Options.Pages.isEmpty()) &&
      (parsed.Format != TPictureFormat::Pdf || !parsed.Options.Paged)) {
    err << "dgr export: --paged is for PDF output, and --pages needs --paged\n";
    return std::nullopt;
  }
  return parsed;
}

}  // namespace

// Exit codes follow TDgrCommand: 2 when the arguments fail, 1 when loading or exporting throws,
// else 0.
int RunExportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
  const auto parsed = ParseArguments(args, err);
  if (!parsed) return 2;
  try {
    // The diagram stays owned by this widget and is not freed here; see EndProcess.
    QWidget& owner = DocumentOwner();
    TvxDiagram* diagram = LoadDiagramFile(parsed->Input, owner, parsed->Engine, parsed->Zoom);
    // The standard size covers the view: a view just large enough for the drawing.
    diagram->resize(diagram->DiagramWidth() + 1, diagram->DiagramHeight() + 1);
    if (parsed->Options.Paged) {
      ExportPicture(*diagram, parsed->Output, parsed->Format, parsed->Options);
      // Used only for the report; when the selection is All, every page of the diagram is counted.
      const TPageSelection selection = ExpandPageSelection(parsed->Options.Pages, diagram->PageCount());
      const qint64 pages = selection.All ? diagram->PageCount() : qint64(selection.Pages.size());
      out << "Exported " << diagram->DControlCount() << " elements on " << pages << " of " << diagram->PageCount()
          << " pages: " << parsed->Output << "\n";
      return 0;
    }
    const bool raster = ScaledRaster(parsed->Format);
    QString note;
    // The frame is computed only for the report line; raster formats get their fitted size from
    // RasterExportFrame, which may leave a note, and the rest use the diagram's frame for size and
    // scale.
    const TExportFrame frame = raster ? RasterExportFrame(*diagram, parsed->Options, &note)
                                      : diagram->ExportFrame(parsed->Options.Size, parsed->Options.Scale);
    // Flushed at once so the note is out on err before ExportPicture runs.
    if (!note.isEmpty()) err << "dgr export: " << note << "\n" << Qt::flush;
    ExportPicture(*diagram, parsed->Output, parsed->Format, parsed->Options);
    out << "Exported " << diagram->DControlCount() << " elements into " << frame.Width << " x " << frame.Height
        << " pixels: " << parsed->Output << "\n";
    return 0;
  } catch (const Exception& e) {
    err << "dgr export: " << e.Message() << "\n";
    return 1;
  }
}
