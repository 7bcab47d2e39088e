/*
 * Draws UML classifier blocks (class, data type, interface, utility, metaclass, signal, exception,
 * bound element, parametrised class, object, association class) as stacked text cells. Parameters,
 * attributes and operations live in collections, and each change notice makes the block reformat
 * one cell's text and redraw. TUMLBaseClassBlock keeps the name in cell 0, the sections after it,
 * and an optional parameter box after the sections. RebuildLayout measures the visible cells and
 * stacks them, and during loading it is deferred until Loaded. Subclasses call SetupClass after
 * the base AfterConstruction to pick the stereotype, the number of sections and the cell indexes.
 * The association class adds two end handles whose positions are stored as offsets from its bottom
 * corners or taken from anchored link points, and it saves those anchors by element name to
 * resolve them after loading.
 */
#include "families/UmlClassBlocks.h"

#include "drawing/DgrCanvas.h"
#include "drawing/Gradient.h"
#include "drawing/TextWidthCache.h"
#include "elements/BlockPaintGuards.h"
#include "elements/CustomDiagram.h"
#include "elements/StretchHandles.h"
#include "elements/TextLayout.h"
#include "platform/Canvas.h"
#include "platform/Filer.h"

#include <algorithm>
#include <cmath>

namespace {

// Separator between member lines inside one cell, so each attribute or operation is one paragraph
// that MeasureCell later splits.
const QString LineBreak = QStringLiteral("\r\n");

// Sets a flag for the life of a scope, also when an exception passes.
class TGuardFlag {
public:
  // The destructor sets the flag back to false, not to its earlier value, so RebuildLayout only
  // creates one when the flag is already false.
  explicit TGuardFlag(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TGuardFlag() { FFlag = false; }
  TGuardFlag(const TGuardFlag&) = delete;
  TGuardFlag& operator=(const TGuardFlag&) = delete;

private:
  bool& FFlag;
};

// Keeps a collection's change notices until the scope ends.
class TCollectionUpdate {
public:
  // BeginUpdate and EndUpdate stay paired even when the scope ends early or by exception.
  explicit TCollectionUpdate(TCollection& collection) : FCollection(collection) { FCollection.BeginUpdate(); }
  ~TCollectionUpdate() { FCollection.EndUpdate(); }
  TCollectionUpdate(const TCollectionUpdate&) = delete;
  TCollectionUpdate& operator=(const TCollectionUpdate&) = delete;

private:
  TCollection& FCollection;
};

// pkNone and any unlisted kind give an empty prefix, so the line starts with the name: "out x"
// against plain "x".
QString ParamKindPrefix(TUMLParamKind kind) {
  switch (kind) {
    case UmlEnums::pkIn: return QStringLiteral("in ");
    case UmlEnums::pkOut: return QStringLiteral("out ");
    case UmlEnums::pkInOut: return QStringLiteral("inout ");
    case UmlEnums::pkNone: break;
  }
  return {};
}

// prefix + name + " : type" + " = value"; a value without a type shows "<unspecified>".
QString TypedMember(const QString& prefix, const QString& name, QString type, QString value) {
  if (!value.isEmpty()) {
    value = QStringLiteral(" = ") + value;
    if (type.isEmpty()) type = QStringLiteral("<unspecified>");
  }
  if (!type.isEmpty()) type = QStringLiteral(" : ") + type;
  return prefix + name + type + value;
}

// Makes one string per item in index order; an empty collection gives an empty list, which joins
// to empty text.
template <class Items, class Format>
QStringList FormattedItems(const Items& items, Format format) {
  QStringList lines;
  for (int i = 0; i < items.Count(); ++i) lines << format(*items.Item(i));
  return lines;
}

}  // namespace

// --- Members --------------------------------------------------------------------------------

void TUMLParameter::Assign(const TPersistent* source) {
  // A source of another class, or null, goes to the base Assign; otherwise every field is copied
  // and one change notice follows.
  const auto* other = qobject_cast<const TUMLParameter*>(source);
  if (!other) {
    TUMLMember::Assign(source);
    return;
  }
  FCustomText = other->FCustomText;
  FParamType = other->FParamType;
  FName = other->FName;
  FVisibility = other->FVisibility;
  FDefaultValue = other->FDefaultValue;
  FParamKind = other->FParamKind;
  Changed(false);
}

// The factory lambda makes this collection create TUMLParameter items.
TUMLParameters::TUMLParameters(QObject* owner)
    : TUMLMembers(owner, [](TCollection* c) { return new TUMLParameter(c); }) {}

void TUMLAttribute::Assign(const TPersistent* source) {
  const auto* other = qobject_cast<const TUMLAttribute*>(source);
  if (!other) {
    TUMLMember::Assign(source);
    return;
  }
  FCustomText = other->FCustomText;
  FTypeName = other->FTypeName;
  FName = other->FName;
  FVisibility = other->FVisibility;
  FInitValue = other->FInitValue;
  Changed(false);
}

TUMLAttributes::TUMLAttributes(QObject* owner)
    : TUMLMembers(owner, [](TCollection* c) { return new TUMLAttribute(c); }) {}

// Edits to an operation's own parameter list are reported as a change of the operation, so the
// owning block reformats the operations cell.
TUMLOperation::TUMLOperation(TCollection* collection)
    : TUMLMember(collection), FParameters(std::make_unique<TUMLParameters>(this)) {
  FParameters->OnChanged = [this] { Changed(false); };
}

// Clears the callback so the parameter list, which is destroyed after this body, cannot call back
// into this operation.
TUMLOperation::~TUMLOperation() { FParameters->OnChanged = nullptr; }

void TUMLOperation::Assign(const TPersistent* source) {
  const auto* other = qobject_cast<const TUMLOperation*>(source);
  if (!other) {
    TUMLMember::Assign(source);
    return;
  }
  FCustomText = other->FCustomText;
  FReturnType = other->FReturnType;
  FName = other->FName;
  FVisibility = other->FVisibility;
  {
    // Item notices are held while the list is copied; the Changed(false) after the block reports
    // the whole operation as changed.
    TCollectionUpdate quiet(*FParameters);
    FParameters->Assign(other->FParameters.get());
  }
  Changed(false);
}

TUMLOperations::TUMLOperations(QObject* owner)
    : TUMLMembers(owner, [](TCollection* c) { return new TUMLOperation(c); }) {}

// Values not listed give no symbol.
QString VisibilitySymbol(TUMLVisibility visibility) {
  switch (visibility) {
    case uvPrivate: return QStringLiteral("-");
    case uvProtected: return QStringLiteral("#");
    case uvPublic: return QStringLiteral("+");
  }
  return {};
}

// Each parameter shows its custom text as is, or a TypedMember line; for example "in a : int" and
// "out b" join to "in a : int, out b".
QString FormatParameterList(const TUMLParameters& parameters) {
  QStringList items;
  for (int i = 0; i < parameters.Count(); ++i) {
    const TUMLParameter& p = *parameters.Item(i);
    items << (p.CustomText().isEmpty() ? TypedMember(ParamKindPrefix(p.ParamKind()), p.Name(), p.ParamType(), p.DefaultValue())
                                       : p.CustomText());
  }
  return items.join(QStringLiteral(", "));
}

// --- TUMLBaseClassBlock ---------------------------------------------------------------------

TUMLBaseClassBlock::TUMLBaseClassBlock(QObject* owner)
    : TUMLBlock(owner),
      FAttributes(std::make_unique<TUMLAttributes>(this)),
      FOperations(std::make_unique<TUMLOperations>(this)),
      FParameters(std::make_unique<TUMLParameters>(this)) {
  // Each list sends its changes through MembersChanged with the updater for its own cell.
  FAttributes->OnChanged = [this] { MembersChanged(&TUMLBaseClassBlock::UpdateAttributesText); };
  FOperations->OnChanged = [this] { MembersChanged(&TUMLBaseClassBlock::UpdateOperationsText); };
  FParameters->OnChanged = [this] { MembersChanged(&TUMLBaseClassBlock::UpdateParametersText); };
}

// Callbacks are cleared first, because the lists are destroyed after this body and could otherwise
// call into a block that is being destroyed.
TUMLBaseClassBlock::~TUMLBaseClassBlock() {
  FAttributes->OnChanged = nullptr;
  FOperations->OnChanged = nullptr;
  FParameters->OnChanged = nullptr;
}

// Sets a fixed starting size and rebuilds the cells with a parameter box. It makes the twelve side
// link points, blocks resize and rotation, and hides the handles that carry the listed data
// values.
void TUMLBaseClassBlock::AfterConstruction() {
  TUMLBlock::AfterConstruction();
  SetMinHeight(20);
  SetHeight(20);
  SetWidth(100);
  SetShape(ElementEnums::bsRectangle);
  TextCells()->Clear();
  EnsureTextCells(true);
  CreateUMLLinkPoints();
  SetRestrictions(Restrictions() | crNoResize | crNoRotation);
  for (const int data : {1, 3, 7, 5, 2, 6})
    if (TStretchHandle* handle = Handles()->FindByData(data)) handle->SetVisible(false);
}

// Clears and rebuilds the cells, so it must run after the base AfterConstruction. A cell index of
// -1 means the class has no such cell, because CellAt returns null for it. For example, the
// interface setup gives two sections, no attributes cell, operations in cell 1 and the box in cell
// 2.
void TUMLBaseClassBlock::SetupClass(const TClassSetup& setup) {
  FStereotype = QString::fromUtf8(setup.Stereotype);
  FSections = setup.Sections;
  FAttributesCellIndex = setup.AttributesCell;
  FOperationsCellIndex = setup.OperationsCell;
  FWithParamBox = setup.ParamBox;
  TextCells()->Clear();
  EnsureTextCells(setup.ParamBox);
  if (TTextCell* box = ParamBoxCell()) {
    box->SetVisible(false);
    box->SetAlignment(taCenter);
  }
  if (TTextCell* name = NameCell()) name->SetAlignment(taCenter);
  SetItemName(QString::fromUtf8(setup.Name));
}

// Bounds-checked lookup; negative or too-large indexes give null instead of failing.
TTextCell* TUMLBaseClassBlock::CellAt(int index) const {
  return index >= 0 && index < TextCells()->Count() ? TextCells()->Cell(index) : nullptr;
}

TTextCell* TUMLBaseClassBlock::NameCell() const { return CellAt(0); }

// Adds or removes trailing cells until there are FSections cells, plus one for the box: three
// sections with a box give four cells, and the box is index 3.
void TUMLBaseClassBlock::EnsureTextCells(bool withParamBox) {
  const int wanted = FSections + (withParamBox ? 1 : 0);
  TTextCells* cells = TextCells();
  while (cells->Count() < wanted) SetupClassCell(cells->Add());
  while (cells->Count() > wanted) cells->Delete(cells->Count() - 1);
}

// New cells are unclipped and single-line, so MeasureCell's width decides the block width; frames
// are visible but not filled.
void TUMLBaseClassBlock::SetupClassCell(TTextCell* cell) {
  cell->SetClip(false);
  cell->SetWordWrap(false);
  cell->SetAlignment(taLeftJustify);
  cell->SetVertAlign(ElementEnums::vaCenter);
  cell->SetVisible(true);
  TTextCellFrame* frame = cell->CellFrame();
  frame->SetTransparent(true);
  frame->Brush()->SetStyle(bsClear);
  frame->SetVisible(true);
  ApplyCellFramePen(cell);
}

// The frame pen copies the block pen; only the parameter box is dashed.
void TUMLBaseClassBlock::ApplyCellFramePen(TTextCell* cell) {
  TPen* pen = cell->CellFrame()->Pen();
  pen->Assign(Pen());
  if (cell == ParamBoxCell()) pen->SetStyle(psDash);
}

// Applied to every cell so frames keep matching the block pen after each change.
void TUMLBaseClassBlock::PenChanged() {
  TUMLBlock::PenChanged();
  for (int i = 0; i < TextCells()->Count(); ++i) ApplyCellFramePen(TextCells()->Cell(i));
}

// True while this block is read from a stream or while its diagram loads a whole file.
bool TUMLBaseClassBlock::BeingLoaded() const {
  return IsBeingRead() || (Diagram() && Diagram()->IsDiagramLoading());
}

void TUMLBaseClassBlock::SetItemName(const QString& name) {
  if (name == FItemName) return;
  FItemName = name;
  // While loading, the cell keeps the text that was read instead of being rebuilt.
  if (!BeingLoaded()) UpdateNameText();
  Redraw();
}

void TUMLBaseClassBlock::UpdateNameText() {
  TTextCell* cell = NameCell();
  if (!cell) return;
  // Wraps the stereotype in guillemets. An empty stereotype still leaves the leading space, so the
  // text becomes " Class1".
  const QString stereotype = FStereotype.isEmpty() ? QString() : QStringLiteral("\u00AB%1\u00BB").arg(FStereotype);
  cell->SetText(stereotype + u' ' + FItemName);
}

// False when the class has no attributes cell.
bool TUMLBaseClassBlock::ShowAttributes() const {
  const TTextCell* cell = AttributesCell();
  return cell && cell->Visible();
}

void TUMLBaseClassBlock::SetShowAttributes(bool value) {
  if (TTextCell* cell = AttributesCell()) cell->SetVisible(value);
}

bool TUMLBaseClassBlock::ShowOperations() const {
  const TTextCell* cell = OperationsCell();
  return cell && cell->Visible();
}

void TUMLBaseClassBlock::SetShowOperations(bool value) {
  if (TTextCell* cell = OperationsCell()) cell->SetVisible(value);
}

void TUMLBaseClassBlock::SetShowParameters(bool value) {
  if (value == FShowParameters) return;
  FShowParameters = value;
  // The cell shows only when the flag is on and there is text, matching UpdateParametersText.
  if (TTextCell* cell = ParametersCell()) cell->SetVisible(value && !cell->Text().isEmpty());
  Redraw();
}

TTextCell* TUMLBaseClassBlock::ParamBoxCell() const { return ParametersCell(); }

// The box is the cell right after the FSections section cells; without a box the result is null
// and the box code is skipped.
TTextCell* TUMLBaseClassBlock::ParametersCell() const { return FWithParamBox ? CellAt(FSections) : nullptr; }

// Runs the given text updater by member pointer; nothing runs while loading.
void TUMLBaseClassBlock::MembersChanged(void (TUMLBaseClassBlock::*update)()) {
  if (BeingLoaded()) return;
  (this->*update)();
  // The lists are stored even when the text they make stays the same.
  Redraw();
}

// One line per attribute, joined with CRLF.
void TUMLBaseClassBlock::UpdateAttributesText() {
  TTextCell* cell = AttributesCell();
  if (!cell) return;
  cell->SetText(FormattedItems(*FAttributes, [this](const TUMLAttribute& a) { return FormatAttribute(a); }).join(LineBreak));
}

void TUMLBaseClassBlock::UpdateOperationsText() {
  TTextCell* cell = OperationsCell();
  if (!cell) return;
  cell->SetText(FormattedItems(*FOperations, [this](const TUMLOperation& o) { return FormatOperation(o); }).join(LineBreak));
}

// Visibility is worked out again with the text, so an emptied list hides the box.
void TUMLBaseClassBlock::UpdateParametersText() {
  TTextCell* cell = ParametersCell();
  if (!cell) return;
  cell->SetText(FormatParameterList(*FParameters));
  // An empty parameter list hides the box even when parameters are to be shown.
  cell->SetVisible(FShowParameters && !cell->Text().isEmpty());
}

QString TUMLBaseClassBlock::FormatAttribute(const TUMLAttribute& attribute) const {
  // Custom text replaces the formatted line entirely.
  if (!attribute.CustomText().isEmpty()) return attribute.CustomText();
  return TypedMember(VisibilitySymbol(attribute.Visibility()), attribute.Name(), attribute.TypeName(),
                     attribute.InitialValue());
}

// For example, a public "run" with parameter "in a : int" and return type "bool" gives "+run(in a
// : int) : bool".
QString TUMLBaseClassBlock::FormatOperation(const TUMLOperation& operation) const {
  if (!operation.CustomText().isEmpty()) return operation.CustomText();
  const QString type = operation.ReturnType().isEmpty() ? QString() : QStringLiteral(" : ") + operation.ReturnType();
  return QStringLiteral("%1%2(%3)%4")
      .arg(VisibilitySymbol(operation.Visibility()), operation.Name(), FormatParameterList(*operation.Parameters()), type);
}

QString TUMLBaseClassBlock::FormatParameter(const TUMLParameter& parameter) const {
  if (!parameter.CustomText().isEmpty()) return parameter.CustomText();
  return TypedMember(ParamKindPrefix(parameter.ParamKind()), parameter.Name(), parameter.ParamType(),
                     parameter.DefaultValue());
}

// Makes twelve points at quarter steps, three each on top, bottom, left and right in that order.
// For a 0..100 by 0..20 rect, x is 25, 50, 75 and y is 5, 10, 15. The association class counts on
// this number for its indexes 12 and 13.
void TUMLBaseClassBlock::CreateUMLLinkPoints() {
  const TSquare r = Drawer()->OriginalRect();
  const double dx = (r.Right - r.Left) / 4;
  const double dy = (r.Bottom - r.Top) / 4;
  TLinkPoints* points = LinkPoints();
  points->Clear();
  for (int i = 1; i <= 3; ++i) points->Add(dx * i, r.Top, aoUp);
  for (int i = 1; i <= 3; ++i) points->Add(dx * i, r.Bottom, aoDown);
  for (int i = 1; i <= 3; ++i) points->Add(r.Left, dy * i, aoLeft);
  for (int i = 1; i <= 3; ++i) points->Add(r.Right, dy * i, aoRight);
}

// Without a diagram it returns a fixed 10 by 10.
TDot TUMLBaseClassBlock::MeasureCell(const TTextCell* cell) const {
  if (!Diagram()) return {10, 10};
  QString text = cell->Text().trimmed();
  // Empty text is measured as a sample line, so an empty cell keeps one line of height.
  if (text.isEmpty()) text = QStringLiteral("gh");
  TTextWidthCache::TFontWidths& widths = TTextWidthCache::Shared().For(cell->Font()->ToQFont(), nullptr);
  const QStringList lines = SplitParagraphs(text);
  double width = 0;
  for (const QString& line : lines) width = std::max(width, double(widths.Width(line)));
  // Height is line height times line count, at least one line.
  return {width, double(widths.Height()) * std::max<qsizetype>(lines.size(), 1)};
}

// Stacks the visible section cells from top 0, each 10 taller than its text. The first cell also
// grows by the box height when the box shows. The block is sized to the widest text plus 20.
// Example: texts 60 by 15 and 80 by 30 give heights 25 and 40 at tops 0 and 25, a minimum width of
// 100 and a height of 65.
void TUMLBaseClassBlock::RebuildLayout() {
  if (FBuilding) return;
  TGuardFlag building(FBuilding);
  ++FLayoutCount;
  TTextCells* cells = TextCells();
  // Holds the cells' notices while bounds change, so the layout pass does not re-trigger itself
  // through TextCellsChanged.
  TCollectionUpdate quiet(*cells);
  TTextCell* box = ParamBoxCell();
  double maxWidth = 0;
  double totalHeight = 0;
  const TTextCell* previous = nullptr;
  for (int i = 0; i < cells->Count(); ++i) {
    TTextCell* cell = cells->Cell(i);
    // The box is skipped here and placed separately, because it sits outside the stack.
    if (!cell->Visible() || cell == box) continue;
    const TDot extent = MeasureCell(cell);
    double height = extent.Y + 10;
    if (i == 0 && box && box->Visible()) height += MeasureCell(box).Y;
    // Each top follows the bounds just set on the last visible cell, so hidden cells leave no gap.
    const double top = previous ? previous->Top() + previous->Height() : 0;
    cell->SetBounds(0, top, 100, height);
    maxWidth = std::max(maxWidth, extent.X + 10);
    totalHeight += height;
    previous = cell;
  }
  if (box) {
    const TDot extent = MeasureCell(box);
    // The box is at least 100 wide and gets a negative top; SourceRectToClient finds it by
    // comparing rects, not by its position.
    box->SetBounds(0, -30, std::max(extent.X + 20, 100.0), extent.Y + 10);
  }
  SetMinWidth(Round(maxWidth + 10));
  SetMinHeight(Round(totalHeight));
  SetBoundsRect({Left(), Top(), Left() + maxWidth + 10, Top() + totalHeight});
}

// The box rect maps to a rect that starts 50 left of the block's right edge and is centred on the
// top edge. Example: Right 110, Top 20 and a 100 by 20 box give {60, 10, 160, 30}. Other rects are
// moved by the block's top-left and stretched to its right edge.
TSquare TUMLBaseClassBlock::SourceRectToClient(const TSquare& rect) const {
  const TTextCell* box = ParamBoxCell();
  const double height = rect.Bottom - rect.Top;
  if (box && rect == box->BoundsRect()) {
    const double left = Right() - 50;
    return {left, Top() - height / 2, left + (rect.Right - rect.Left), Top() + height / 2};
  }
  return {Left() + rect.Left, Top() + rect.Top, Right(), Top() + rect.Top + height};
}

namespace {
TSquare Union(const TSquare& a, const TSquare& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}
}  // namespace

// A visible box sticks out past the block, so it is added to the control rect.
TSquare TUMLBaseClassBlock::ControlRect() const {
  const TTextCell* box = ParamBoxCell();
  if (!box || !box->Visible()) return BoundsRect();
  return Union(BoundsRect(), SourceRectToClient(box->BoundsRect()));
}

TSquare TUMLBaseClassBlock::SurroundRect() const { return Union(TUMLBlock::SurroundRect(), ControlRect()); }

// Relayout is skipped inside RebuildLayout itself and during loading; Loaded does it once.
void TUMLBaseClassBlock::TextCellsChanged() {
  TUMLBlock::TextCellsChanged();
  if (!FBuilding && !BeingLoaded()) RebuildLayout();
}

void TUMLBaseClassBlock::DiagramChanged(TCustomDiagram* oldDiagram, TCustomDiagram* newDiagram) {
  TUMLBlock::DiagramChanged(oldDiagram, newDiagram);
  // Layout needs a diagram, because MeasureCell falls back to fixed sizes without one.
  if (newDiagram && !BeingLoaded()) RebuildLayout();
}

void TUMLBaseClassBlock::Loaded() {
  TUMLBlock::Loaded();
  // A file may hold fewer cells than the class shows: the missing ones are added, none is
  // taken away (they hold the user's text).
  const int wanted = FSections + (FWithParamBox ? 1 : 0);
  {
    TCollectionUpdate quiet(*TextCells());
    while (TextCells()->Count() < wanted) SetupClassCell(TextCells()->Add());
  }
  // Runs the layout that was skipped while reading, now with every cell present.
  RebuildLayout();
}

// --- The classes ----------------------------------------------------------------------------

void TUMLClassBlock::AfterConstruction() {
  TUMLBaseClassBlock::AfterConstruction();
  // Three sections (name, attributes 1, operations 2) and the box at cell 3.
  SetupClass({"", 3, 1, 2, true, "Class1"});
}

void TUMLDataTypeBlock::AfterConstruction() {
  TUMLBaseClassBlock::AfterConstruction();
  SetupClass({"datatype", 3, 1, 2, true, "Datatype1"});
}

// Data type attributes leave out the type: "-x = 3".
QString TUMLDataTypeBlock::FormatAttribute(const TUMLAttribute& attribute) const {
  if (!attribute.CustomText().isEmpty()) return attribute.CustomText();
  const QString value = attribute.InitialValue().isEmpty() ? QString() : QStringLiteral(" = ") + attribute.InitialValue();
  return VisibilitySymbol(attribute.Visibility()) + attribute.Name() + value;
}

void TUMLInterfaceBlock::AfterConstruction() {
  TUMLBaseClassBlock::AfterConstruction();
  // Two sections: no attributes cell, and operations in cell 1.
  SetupClass({"interface", 2, -1, 1, true, "Interface1"});
}

void TUMLUtilityBlock::AfterConstruction() {
  TUMLBaseClassBlock::AfterConstruction();
  SetupClass({"utility", 3, 1, 2, true, "Utility1"});
}

void TUMLMetaClassBlock::AfterConstruction() {
  // The class setup runs first, and then this SetupClass clears and rebuilds the cells again.
  TUMLClassBlock::AfterConstruction();
  SetupClass({"metaclass", 3, 1, 2, true, "Metaclass1"});
}

// Lists parameters in section cell 1 instead of a box; the signal and exception setups give two
// sections and no box, so this cell exists.
TTextCell* TUMLParameterListBlock::ParametersCell() const { return CellAt(1); }

void TUMLParameterListBlock::UpdateParametersText() {
  TTextCell* cell = ParametersCell();
  if (!cell) return;
  // One parameter per line, through the virtual FormatParameter.
  cell->SetText(FormattedItems(*Parameters(), [this](const TUMLParameter& p) { return FormatParameter(p); }).join(LineBreak));
  // Visibility follows ShowParameters even when the text is empty, unlike the base box.
  cell->SetVisible(ShowParameters());
}

void TUMLSignalBlock::AfterConstruction() {
  TUMLParameterListBlock::AfterConstruction();
  SetupClass({"signal", 2, -1, -1, false, "Signal1"});
}

void TUMLExceptionBlock::AfterConstruction() {
  TUMLParameterListBlock::AfterConstruction();
  SetupClass({"exception", 2, -1, -1, false, "Exception1"});
}

void TUMLBoundElementBlock::AfterConstruction() {
  TUMLClassBlock::AfterConstruction();
  // A bound element shows only its name section.
  SetShowAttributes(false);
  SetShowOperations(false);
  SetShowParameters(false);
}

void TUMLParamClassBlock::AfterConstruction() {
  TUMLClassBlock::AfterConstruction();
  // Starts the list with one parameter named "Parameter1".
  Parameters()->Add()->SetName(QStringLiteral("Parameter1"));
}

void TUMLObjectBlock::AfterConstruction() {
  TUMLBaseClassBlock::AfterConstruction();
  // Two sections: the name, and attributes in cell 1, with no operations cell but with a box.
  SetupClass({"", 2, 1, -1, true, ""});
  if (TTextCell* name = NameCell()) {
    // The name font is copied and underlined, then set back on the cell.
    TFont font;
    font.Assign(name->Font());
    font.SetStyle(font.Style() | fsUnderline);
    name->SetFont(&font);
  }
  FObjectName = QStringLiteral("Object1");
  UpdateObjectName();
}

void TUMLObjectBlock::SetUMLObjectName(const QString& name) {
  if (name == FObjectName) return;
  FObjectName = name;
  UpdateObjectName();
}

void TUMLObjectBlock::SetUMLClassName(const QString& name) {
  if (name == FClassName) return;
  FClassName = name;
  UpdateObjectName();
}

void TUMLObjectBlock::UpdateObjectName() {
  // For example, "o" and "C" give "o : C"; with no class name only "o" shows.
  SetItemName(FClassName.isEmpty() ? FObjectName : FObjectName + QStringLiteral(" : ") + FClassName);
  Redraw();
}

// --- Association class ----------------------------------------------------------------------

TUMLAssociationClassBlock::TUMLAssociationClassBlock(QObject* owner) : TUMLClassBlock(owner) {}

TUMLAssociationClassBlock::~TUMLAssociationClassBlock() = default;

void TUMLAssociationClassBlock::AfterConstruction() {
  TUMLClassBlock::AfterConstruction();
  // Two handles that can always be moved mark the association ends. Two free link points follow
  // the twelve side points at indexes 12 and 13; they can attach to other elements but accept no
  // anchors themselves.
  for (const int data : {LeftHandleData, RightHandleData}) Handles()->Add(0, 0, crHandPoint, data, hsCustom)->SetAlwaysMovable(true);
  for (int i = 0; i < 2; ++i) {
    TLinkPoint* link = LinkPoints()->Add(0, 0, aoNone);
    link->SetCanAnchor(true);
    link->SetAcceptAnchoreds(false);
  }
}

TStretchHandle* TUMLAssociationClassBlock::LeftHandle() const { return Handles()->FindByData(LeftHandleData); }
TStretchHandle* TUMLAssociationClassBlock::RightHandle() const { return Handles()->FindByData(RightHandleData); }

TLinkPoint* TUMLAssociationClassBlock::SideLink(TSide side) const {
  // Index 12 is the left end and 13 the right; null if those points were never added.
  const int index = side == TSide::Left ? 12 : 13;
  return index < LinkPoints()->Count() ? LinkPoints()->Point(index) : nullptr;
}

TLinkPoint* TUMLAssociationClassBlock::LeftLink() const { return SideLink(TSide::Left); }
TLinkPoint* TUMLAssociationClassBlock::RightLink() const { return SideLink(TSide::Right); }

// The order is: a temporary drag position first, then the anchored point on another element, then
// the stored offset from the bottom corner. Example: Left 10, Bottom 80 and offset (-20, 30) give
// (-10, 110).
TDot TUMLAssociationClassBlock::SidePoint(TSide side) const {
  const int i = side == TSide::Left ? 0 : 1;
  if (FTemp[i]) return *FTemp[i];
  if (const TLinkPoint* link = SideLink(side); link && link->AnchorLink()) return link->AnchorLink()->DiagramPoint();
  const TPoint offset = StoredPos(side);
  const double x = side == TSide::Left ? Left() : Right();
  return {x + offset.X, Bottom() + offset.Y};
}

// Inverse of SidePoint's offset case, rounded to whole units.
TPoint TUMLAssociationClassBlock::OffsetOf(TSide side, const TDot& point) const {
  const double x = side == TSide::Left ? Left() : Right();
  return {Round(point.X - x), Round(point.Y - Bottom())};
}

TPoint TUMLAssociationClassBlock::LeftHandlePos() const {
  const TLinkPoint* link = LeftLink();
  // When anchored, the offset is derived from the anchor rather than the stored field.
  return link && link->AnchorLink() ? OffsetOf(TSide::Left, link->AnchorLink()->DiagramPoint()) : FLeftHandlePos;
}

TPoint TUMLAssociationClassBlock::RightHandlePos() const {
  const TLinkPoint* link = RightLink();
  return link && link->AnchorLink() ? OffsetOf(TSide::Right, link->AnchorLink()->DiagramPoint()) : FRightHandlePos;
}

void TUMLAssociationClassBlock::SetLeftHandlePos(const TPoint& pos) {
  if (pos == FLeftHandlePos) return;
  FLeftHandlePos = pos;
  Redraw();
}

void TUMLAssociationClassBlock::SetRightHandlePos(const TPoint& pos) {
  if (pos == FRightHandlePos) return;
  FRightHandlePos = pos;
  Redraw();
}

// Copies anchored offsets into the stored fields, so they are saved and still hold if the anchor
// goes away.
void TUMLAssociationClassBlock::FollowAnchors() {
  SetLeftHandlePos(LeftHandlePos());
  SetRightHandlePos(RightHandlePos());
}

TDot TUMLAssociationClassBlock::HandleClientPoint(const TStretchHandle* handle) const {
  if (handle && handle == LeftHandle()) return SidePoint(TSide::Left);
  if (handle && handle == RightHandle()) return SidePoint(TSide::Right);
  return TUMLClassBlock::HandleClientPoint(handle);
}

TDot TUMLAssociationClassBlock::LinkPointClientPoint(const TLinkPoint* linkPoint) const {
  if (linkPoint && linkPoint == LeftLink()) return SidePoint(TSide::Left);
  if (linkPoint && linkPoint == RightLink()) return SidePoint(TSide::Right);
  return TUMLClassBlock::LinkPointClientPoint(linkPoint);
}

TLinkPoint* TUMLAssociationClassBlock::HandleLinkPoint(TStretchHandle* handle) {
  if (handle && handle == LeftHandle()) return LeftLink();
  if (handle && handle == RightHandle()) return RightLink();
  return TUMLClassBlock::HandleLinkPoint(handle);
}

// Other link points only get the base handling.
void TUMLAssociationClassBlock::LinkedAnchorChanged(TLinkPoint* linkPoint, TAnchorChange change) {
  TUMLClassBlock::LinkedAnchorChanged(linkPoint, change);
  if (linkPoint != LeftLink() && linkPoint != RightLink()) return;
  // The handle follows the line it hangs on; the offset is what the block stores.
  FollowAnchors();
  Redraw();
}

// Unlinks the side points whose anchor element is not selected; the two end links stay as they
// are.
void TUMLAssociationClassBlock::UnlinkUnselectedAnchors() {
  for (int i = 0; i < LinkPoints()->Count(); ++i) {
    TLinkPoint* point = LinkPoints()->Point(i);
    if (point == LeftLink() || point == RightLink()) continue;
    if (point->Anchor() && !point->Anchor()->Selected()) point->SetAnchorLink(nullptr);
  }
}

// Grows the base rect to take in the box spanned by both ends.
TSquare TUMLAssociationClassBlock::ControlRect() const {
  const TSquare b = TUMLClassBlock::ControlRect();
  const TDot l = SidePoint(TSide::Left);
  const TDot r = SidePoint(TSide::Right);
  return Union(b, {std::min(l.X, r.X), std::min(l.Y, r.Y), std::max(l.X, r.X), std::max(l.Y, r.Y)});
}

TSquare TUMLAssociationClassBlock::SurroundRect() const { return Union(TUMLClassBlock::SurroundRect(), ControlRect()); }

// Drops drag positions, so the ends come from the anchors or offsets while the block moves.
void TUMLAssociationClassBlock::StartMoving() {
  FTemp[0].reset();
  FTemp[1].reset();
  TUMLClassBlock::StartMoving();
}

// Records both ends before a handle drag; the dragged end is then origin plus delta.
void TUMLAssociationClassBlock::StartHandleMoving() {
  FTemp[0].reset();
  FTemp[1].reset();
  FDragOrigin[0] = SidePoint(TSide::Left);
  FDragOrigin[1] = SidePoint(TSide::Right);
  TUMLClassBlock::StartHandleMoving();
}

// The dragged point is the link point under the cursor when there is one, otherwise origin plus
// delta. Drawing and erasing use a pmNot dotted line, so drawing the same line twice erases it.
// haMoved stores both ends as offsets and relinks the dragged end. haPositionCursor keeps the
// dragged point so SidePoint follows it.
void TUMLAssociationClassBlock::HandleMoving(THandleMoveInfo& info) {
  const bool left = info.AHandle && info.AHandle == LeftHandle();
  if (!left && !(info.AHandle && info.AHandle == RightHandle())) {
    TUMLClassBlock::HandleMoving(info);
    return;
  }
  const int i = left ? 0 : 1;
  const TDot dragged = info.AnchorPoint ? info.AnchorPoint->DiagramPoint() : AddDots(FDragOrigin[i], info.Delta);
  switch (info.Action) {
    case haEraseCursor:
    case haDrawCursor: {
      if (!info.Canvas) break;
      TCanvas& canvas = *info.Canvas;
      TPenBrushSaver saver(canvas);
      canvas.Pen()->SetMode(pmNot);
      canvas.Pen()->SetStyle(psDot);
      canvas.Pen()->SetWidth(1);
      const TDot a = ToCanvas(left ? dragged : FDragOrigin[0]);
      const TDot b = ToCanvas(left ? FDragOrigin[1] : dragged);
      canvas.MoveTo(Round(a.X), Round(a.Y));
      canvas.LineTo(Round(b.X), Round(b.Y));
      break;
    }
    case haMoved: {
      FTemp[0].reset();
      FTemp[1].reset();
      const TDot l = left ? dragged : FDragOrigin[0];
      const TDot r = left ? FDragOrigin[1] : dragged;
      SetLeftHandlePos(OffsetOf(TSide::Left, l));
      SetRightHandlePos(OffsetOf(TSide::Right, r));
      const bool elementMakesPoint = info.DControl && info.DControl->AutoCreateLinkPoints();
      // When the target element makes its own link points, the link is left alone. Otherwise it is
      // set to the point under the cursor, or to null, which unlinks it.
      if (!elementMakesPoint) SideLink(left ? TSide::Left : TSide::Right)->SetAnchorLink(info.AnchorPoint);
      Redraw();
      break;
    }
    case haPositionCursor:
      FTemp[i] = dragged;
      SetCursorGeometry(BoundsRect(), Angle(), RotationCenter());
      break;
  }
}

void TUMLAssociationClassBlock::DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  TUMLClassBlock::DrawShape(info, blockInfo);
  DrawAssociation(info);
}

// Draws the line between the two ends and a dashed line from its midpoint to the nearest of the
// block's four edge midpoints. Example: ends (0, 100) and (200, 100) and a block from 50 to 150 by
// 0 to 60 pick (100, 60), the bottom. On a tie the earlier edge wins, the left one first.
void TUMLAssociationClassBlock::DrawAssociation(const TDiagramDrawInfo& info) {
  const TDot l = SidePoint(TSide::Left);
  const TDot r = SidePoint(TSide::Right);
  const TDot middle{(l.X + r.X) / 2, (l.Y + r.Y) / 2};
  const TSquare b = BoundsRect();
  const double cx = (b.Left + b.Right) / 2;
  const double cy = (b.Top + b.Bottom) / 2;
  TDot nearest{b.Left, cy};
  for (const TDot& edge : {TDot{b.Right, cy}, TDot{cx, b.Top}, TDot{cx, b.Bottom}})
    if (Distance(middle, edge) < Distance(middle, nearest)) nearest = edge;
  if (TDgrBlockDrawer* drawer = info.DgrDrawer) {
    TDgrCanvas& canvas = *drawer->Canvas();
    // The shadow and fill layers hide the pen: the association belongs to the outline alone.
    if (canvas.Pen()->Transparency() >= 100) return;
    TDgrCanvasStyleSaver saver(canvas);
    const std::unique_ptr<TDgrGraphicsPath> path = drawer->CreatePath();
    path->AddLine(l.X, l.Y, r.X, r.Y);
    canvas.DrawPath(*path);
    SetDashedPen(canvas.Pen());
    path->Reset();
    path->AddLine(middle.X, middle.Y, nearest.X, nearest.Y);
    canvas.DrawPath(*path);
    return;
  }
  // A clear pen means an invisible outline, so no association is drawn.
  if (!info.Canvas || info.Canvas->Pen()->Style() == psClear) return;
  TCanvas& canvas = *info.Canvas;
  TPenBrushSaver saver(canvas);
  const auto line = [&](const TDot& from, const TDot& to) {
    const TDot a = ToCanvas(from);
    const TDot c = ToCanvas(to);
    canvas.MoveTo(Round(a.X), Round(a.Y));
    canvas.LineTo(Round(c.X), Round(c.Y));
  };
  line(l, r);
  SetDashedPen(canvas.Pen());
  line(middle, nearest);
}

void TUMLAssociationClassBlock::DefineProperties(TFiler& filer) {
  TUMLClassBlock::DefineProperties(filer);
  // Positions are written only when either differs from the defaults.
  const bool moved = FLeftHandlePos != DefaultLeftPos || FRightHandlePos != DefaultRightPos;
  filer.DefineProperty(
      QStringLiteral("HandlePositions"),
      [this](TReader& reader) {
        reader.ReadListBegin();
        // Values missing from the file keep their defaults; values beyond four are read and
        // dropped.
        int values[4] = {DefaultLeftPos.X, DefaultLeftPos.Y, DefaultRightPos.X, DefaultRightPos.Y};
        for (int i = 0; !reader.EndOfList(); ++i) {
          const int value = reader.ReadInteger();
          if (i < 4) values[i] = value;
        }
        reader.ReadListEnd();
        FLeftHandlePos = {values[0], values[1]};
        FRightHandlePos = {values[2], values[3]};
      },
      [this](TWriter& writer) {
        writer.WriteListBegin();
        for (const int value : {FLeftHandlePos.X, FLeftHandlePos.Y, FRightHandlePos.X, FRightHandlePos.Y})
          writer.WriteInteger(value);
        writer.WriteListEnd();
      },
      moved);
  // Each end is written as the anchored element's object name and point index; an unlinked end
  // writes an empty name and -1.
  const bool anchored = (LeftLink() && LeftLink()->AnchorLink()) || (RightLink() && RightLink()->AnchorLink());
  filer.DefineProperty(
      QStringLiteral("HandleAnchors"),
      [this](TReader& reader) {
        reader.ReadListBegin();
        for (int i = 0; !reader.EndOfList(); ++i) {
          TPendingAnchor anchor;
          anchor.Name = reader.ReadString();
          anchor.Index = reader.ReadInteger();
          // Only the first two entries count, and empty names are skipped. The link waits until
          // ResolvePendingAnchors, because the target may not be loaded yet.
          if (i < 2 && !anchor.Name.isEmpty()) FPendingAnchors[i] = anchor;
        }
        reader.ReadListEnd();
      },
      [this](TWriter& writer) {
        writer.WriteListBegin();
        for (const TLinkPoint* link : {LeftLink(), RightLink()}) {
          const TLinkPoint* anchor = link ? link->AnchorLink() : nullptr;
          writer.WriteString(anchor ? anchor->DControl()->objectName() : QString());
          writer.WriteInteger(anchor ? anchor->Index() : -1);
        }
        writer.WriteListEnd();
      },
      anchored);
}

// Looks for each pending end's element by name among the other controls. An out-of-range index
// keeps the entry pending, and the search stops at the first control with that name.
void TUMLAssociationClassBlock::ResolvePendingAnchors() {
  TCustomDiagram* diagram = Diagram();
  if (!diagram) return;
  for (int i = 0; i < 2; ++i) {
    if (!FPendingAnchors[i]) continue;
    const TPendingAnchor anchor = *FPendingAnchors[i];
    for (int c = 0; c < diagram->ControlCount(); ++c) {
      TDiagramControl* control = diagram->ControlAt(c);
      if (control == this || control->objectName() != anchor.Name) continue;
      if (anchor.Index >= 0 && anchor.Index < control->LinkPoints()->Count()) {
        FPendingAnchors[i].reset();
        SideLink(i == 0 ? TSide::Left : TSide::Right)->SetAnchorLink(control->LinkPoints()->Point(anchor.Index));
      }
      break;
    }
  }
}

void TUMLAssociationClassBlock::Loaded() {
  TUMLClassBlock::Loaded();
  // Resolved after loading, once the other elements exist.
  ResolvePendingAnchors();
}

void TUMLAssociationClassBlock::DiagramChanged(TCustomDiagram* oldDiagram, TCustomDiagram* newDiagram) {
  TUMLClassBlock::DiagramChanged(oldDiagram, newDiagram);
  // Also resolved when the block joins a diagram, because the targets may only be there then.
  if (newDiagram) ResolvePendingAnchors();
}
