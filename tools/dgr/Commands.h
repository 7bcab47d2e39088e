#pragma once
// The sub-commands of dgr. Each lives in its own source file and is listed in main.cpp.

#include "drawing/DgrTypes.h"

#include <QStringList>
#include <QTextStream>

class TvxDiagram;
class QWidget;
struct TExportOptions;

struct TDgrCommand {
  const char* Name;
  const char* Usage;    // one line: "convert IN OUT [--text|--binary]"
  const char* Summary;  // one line of help
  // Runs with the arguments after the command name; returns the process exit code: 0 done,
  // 1 bad input (unreadable or invalid files, a failed write), 2 wrong usage.
  int (*Run)(const QStringList& args, QTextStream& out, QTextStream& err);
};

// For the commands' argument loops: an argument that is none of the command's options is
// a positional one, unless it looks like an option; that is reported with the usage and
// answers false.
inline bool TakePositional(const char* command, const QString& arg, QStringList& positional, QTextStream& err,
                           const char* usage) {
  if (arg.startsWith(QLatin1String("--"))) {
    err << command << ": unknown option '" << arg << "'\n" << usage;
    return false;
  }
  positional << arg;
  return true;
}

// ConvertCommand.cpp
int RunConvertCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// RenderCommand.cpp
int RunRenderCommand(const QStringList& args, QTextStream& out, QTextStream& err);
// Option values shared by the drawing commands; false with a message on err when invalid.
bool ParseZoom(const char* command, const QString& value, int& zoom, QTextStream& err);
bool ParseEngine(const char* command, const QString& value, TDgrGraphicLib& engine, QTextStream& err);
// The raster picture options of render and export: --width N, --height N (fit the picture
// into that many pixels), --scale F and --compression 0-9 (PNG).
bool IsPictureOption(const QString& arg);
bool ParsePictureOption(const char* command, const QString& option, const QString& value, TExportOptions& options,
                        QTextStream& err);
// A diagram file (text or binary) loaded onto a new diagram owned by owner, set to draw
// with engine at zoom percent.
TvxDiagram* LoadDiagramFile(const QString& path, QWidget& owner, TDgrGraphicLib engine, int zoom);

// ExportCommand.cpp
int RunExportCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// GenerateCommand.cpp
int RunGenerateCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// PrintCommand.cpp
int RunPrintCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// LibraryCommand.cpp
int RunLibraryCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// InfoCommand.cpp
int RunInfoCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// ThumbnailCommand.cpp
int RunThumbnailCommand(const QStringList& args, QTextStream& out, QTextStream& err);
