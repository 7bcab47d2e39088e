// dgr info: what a diagram file holds: its elements by kind, its layers and the extent of
// its content, as text or as JSON.
#include "Commands.h"
#include "DocumentOwner.h"

#include "document/vxDiagram.h"
#include "elements/DiagramControl.h"
#include "elements/DiagramLayers.h"
#include "platform/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {

// Printed when an argument is unknown or the file count is wrong.
const char kUsage[] = "Usage: dgr info FILE [--json]\n";

struct TLayerInfo {
  QString Name;
  bool Visible = true;
  bool Editable = true;
  int Elements = 0;
};

// Kinds is a std::map so class names print in sorted order; Extent stays empty until the first
// element is seen, which tells an empty diagram apart.
struct TDiagramInfo {
  int Elements = 0;
  int Blocks = 0;
  int Lines = 0;
  std::map<QString, int> Kinds;  // class name: count, sorted by name
  std::vector<TLayerInfo> Layers;
  int WithoutLayer = 0;
  std::optional<TSquare> Extent;  // the elements' surrounding rectangles together
};

// Smallest rectangle holding both: (0, 0, 10, 10) with (5, -2, 20, 8) gives (0, -2, 20, 10).
TSquare Union(const TSquare& a, const TSquare& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

// Layers are listed first in index order, so each element's layer->Index() picks its entry in
// info.Layers; one pass over the elements then fills kinds, layer counts and the extent.
TDiagramInfo Gather(const TvxDiagram& diagram) {
  TDiagramInfo info;
  info.Elements = diagram.DControlCount();
  info.Blocks = diagram.BlockCount();
  info.Lines = diagram.LinkCount();
  const TDiagramLayers* layers = diagram.Layers();
  for (int i = 0; i < layers->Count(); ++i) {
    const TDiagramLayer* layer = layers->Layer(i);
    info.Layers.push_back({layer->LayerName(), layer->Visible(), layer->Editable(), 0});
  }
  for (int i = 0; i < info.Elements; ++i) {
    const TDiagramControl* element = diagram.DControls(i);
    // The runtime class name, so each subclass is counted apart from its base.
    ++info.Kinds[QString::fromLatin1(element->metaObject()->className())];
    const TDiagramLayer* layer = element->LayerObj();
    if (layer) ++info.Layers[layer->Index()].Elements;
    else ++info.WithoutLayer;
    const TSquare bounds = element->SurroundRect();
    // The first element's rectangle starts the extent; later ones widen it.
    info.Extent = info.Extent ? Union(*info.Extent, bounds) : bounds;
  }
  return info;
}

// Two decimals are plenty to read; JSON gives the exact values.
QString Number(double value) { return QString::number(std::round(value * 100) / 100, 'g', 12); }

// Adds the plural s for every count but 1, so 0 gives "0 blocks".
QString Counted(int count, const char* noun) {
  return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(noun)).arg(count == 1 ? "" : "s");
}

void WriteText(const QString& file, const TDiagramInfo& info, QTextStream& out) {
  out << "File: " << file << "\n";
  out << "Elements: " << info.Elements << " (" << Counted(info.Blocks, "block") << ", " << Counted(info.Lines, "line")
      << ")\n";
  for (const auto& [kind, count] : info.Kinds) out << "  " << kind << ": " << count << "\n";
  out << "Layers: " << info.Layers.size() << "\n";
  for (const TLayerInfo& layer : info.Layers)
    out << "  " << layer.Name << ": " << Counted(layer.Elements, "element") << (layer.Visible ? "" : ", hidden")
        << (layer.Editable ? "" : ", locked") << "\n";
  // Shown only when the diagram has layers and some elements belong to none of them.
  if (info.WithoutLayer > 0 && !info.Layers.empty()) out << "  (no layer): " << Counted(info.WithoutLayer, "element") << "\n";
  out << "Extent: ";
  // No extent means no elements were gathered.
  if (!info.Extent) {
    out << "empty\n";
    return;
  }
  const TSquare& e = *info.Extent;
  out << Number(e.Left) << ", " << Number(e.Top) << " to " << Number(e.Right) << ", " << Number(e.Bottom) << " ("
      << Number(e.Right - e.Left) << " x " << Number(e.Bottom - e.Top) << ")\n";
}

// Same facts as WriteText with unrounded numbers; kinds become an object keyed by class name,
// layers an array in index order.
QJsonObject Json(const QString& file, const TDiagramInfo& info) {
  QJsonObject kinds;
  for (const auto& [kind, count] : info.Kinds) kinds.insert(kind, count);
  QJsonArray layers;
  for (const TLayerInfo& layer : info.Layers)
    layers.append(QJsonObject{{"name", layer.Name},
                              {"visible", layer.Visible},
                              {"editable", layer.Editable},
                              {"elements", layer.Elements}});
  QJsonValue extent;  // null for an empty diagram
  if (info.Extent) {
    const TSquare& e = *info.Extent;
    extent = QJsonObject{{"left", e.Left},
                         {"top", e.Top},
                         {"right", e.Right},
                         {"bottom", e.Bottom},
                         {"width", e.Right - e.Left},
                         {"height", e.Bottom - e.Top}};
  }
  return QJsonObject{{"file", file},
                     {"elements", info.Elements},
                     {"blocks", info.Blocks},
                     {"lines", info.Lines},
                     {"kinds", kinds},
                     {"layers", layers},
                     {"withoutLayer", info.WithoutLayer},
                     {"extent", extent}};
}

}  // namespace

int RunInfoCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
  // --json may come anywhere among the arguments; every other argument must be the one file name,
  // else exit code 2.
  bool json = false;
  QStringList positional;
  for (const QString& arg : args) {
    if (arg == QLatin1String("--json")) json = true;
    else if (!TakePositional("dgr info", arg, positional, err, kUsage)) return 2;
  }
  if (positional.size() != 1) {
    err << kUsage;
    return 2;
  }
  try {
    QWidget& owner = DocumentOwner();
    // Engine and zoom are fixed defaults, since only the content is read and nothing is drawn.
    const TvxDiagram* diagram = LoadDiagramFile(positional[0], owner, dglGDIPlus, 100);
    const TDiagramInfo info = Gather(*diagram);
    if (json) out << QJsonDocument(Json(positional[0], info)).toJson(QJsonDocument::Indented);
    else WriteText(positional[0], info, out);
    return 0;
  } catch (const Exception& e) {
    err << "dgr info: " << e.Message() << "\n";
    return 1;
  }
}
