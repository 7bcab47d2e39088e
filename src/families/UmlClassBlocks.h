#pragma once
// The class-like UML blocks: class, data type, interface, utility, metaclass, signal,
// exception, bound element, parameterized class, object and association class.
//
// A class block is a rectangle of stacked compartments (name, attributes, operations), each a
// text cell whose text is generated from structured member lists, with an optional dashed
// parameter box straddling the top-right corner. The block sizes itself to its text,
// measured in client units at zoom 1 (RebuildLayout), so the user cannot resize or turn it.
// Compartment offsets and heights are client units, not fractions of the reference space:
// SourceRectToClient places the cells.
//
// A member change rebuilds only its own block: the collection tells its owner, which
// rebuilds the compartment text, and the text change lays that block out again.

#include "families/UmlShapes.h"
#include "families/UmlTypes.h"
#include "platform/Collection.h"
#include "streaming/StreamClass.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>


// A collection of members that tells its owner about every change (outside update brackets).
class TUMLMembers : public TCollection {
  Q_OBJECT
public:
  TUMLMembers(QObject* owner, TItemFactory factory) : TCollection(owner, std::move(factory)) {}
  std::function<void()> OnChanged;

protected:
  void Update(TCollectionItem*) override {
    if (UpdateCount() == 0 && OnChanged) OnChanged();
  }
};

// A member item: setters change a field only when the value differs, then signal the change.
class TUMLMember : public TCollectionItem {
  Q_OBJECT
public:
  explicit TUMLMember(TCollection* collection) : TCollectionItem(collection) {}

protected:
  template <class T>
  void SetMemberField(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Changed(false);
  }
};

class TUMLParameter : public TUMLMember {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(QString ParamType READ ParamType WRITE SetParamType)
  Q_PROPERTY(QString DefaultValue READ DefaultValue WRITE SetDefaultValue)
  Q_PROPERTY(UmlEnums::TUMLParamKind ParamKind READ ParamKind WRITE SetParamKind)
  Q_PROPERTY(QString CustomText READ CustomText WRITE SetCustomText)
public:
  explicit TUMLParameter(TCollection* collection) : TUMLMember(collection) {}
  QString Name() const { return FName; }
  void SetName(const QString& v) { SetMemberField(FName, v); }
  QString ParamType() const { return FParamType; }
  void SetParamType(const QString& v) { SetMemberField(FParamType, v); }
  QString DefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(const QString& v) { SetMemberField(FDefaultValue, v); }
  TUMLParamKind ParamKind() const { return FParamKind; }
  void SetParamKind(TUMLParamKind v) { SetMemberField(FParamKind, v); }
  QString CustomText() const { return FCustomText; }
  void SetCustomText(const QString& v) { SetMemberField(FCustomText, v); }
  TUMLVisibility Visibility() const { return FVisibility; }
  void SetVisibility(TUMLVisibility v) { SetMemberField(FVisibility, v); }
  void Assign(const TPersistent* source) override;

private:
  QString FCustomText;
  QString FParamType;
  QString FName;
  TUMLVisibility FVisibility = uvPrivate;
  QString FDefaultValue;
  TUMLParamKind FParamKind = UmlEnums::pkNone;
};

class TUMLParameters : public TUMLMembers {
  Q_OBJECT
public:
  explicit TUMLParameters(QObject* owner);
  TUMLParameter* Add() { return static_cast<TUMLParameter*>(TCollection::Add()); }
  TUMLParameter* Item(int index) const { return ItemAs<TUMLParameter>(index); }
};

class TUMLAttribute : public TUMLMember {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(QString TypeName READ TypeName WRITE SetTypeName)
  Q_PROPERTY(UmlEnums::TUMLVisibility Visibility READ Visibility WRITE SetVisibility)
  Q_PROPERTY(QString InitialValue READ InitialValue WRITE SetInitialValue)
  Q_PROPERTY(QString CustomText READ CustomText WRITE SetCustomText)
public:
  explicit TUMLAttribute(TCollection* collection) : TUMLMember(collection) {}
  QString Name() const { return FName; }
  void SetName(const QString& v) { SetMemberField(FName, v); }
  QString TypeName() const { return FTypeName; }
  void SetTypeName(const QString& v) { SetMemberField(FTypeName, v); }
  TUMLVisibility Visibility() const { return FVisibility; }
  void SetVisibility(TUMLVisibility v) { SetMemberField(FVisibility, v); }
  QString InitialValue() const { return FInitValue; }
  void SetInitialValue(const QString& v) { SetMemberField(FInitValue, v); }
  QString CustomText() const { return FCustomText; }
  void SetCustomText(const QString& v) { SetMemberField(FCustomText, v); }
  void Assign(const TPersistent* source) override;

private:
  QString FCustomText;
  QString FTypeName;
  QString FName;
  TUMLVisibility FVisibility = uvPrivate;
  QString FInitValue;
};

class TUMLAttributes : public TUMLMembers {
  Q_OBJECT
public:
  explicit TUMLAttributes(QObject* owner);
  TUMLAttribute* Add() { return static_cast<TUMLAttribute*>(TCollection::Add()); }
  TUMLAttribute* Item(int index) const { return ItemAs<TUMLAttribute>(index); }
};

// An operation owns its parameters; a change of one of them is a change of the operation.
class TUMLOperation : public TUMLMember {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(QString ReturnType READ ReturnType WRITE SetReturnType)
  Q_PROPERTY(UmlEnums::TUMLVisibility Visibility READ Visibility WRITE SetVisibility)
  Q_PROPERTY(QString CustomText READ CustomText WRITE SetCustomText)
  Q_PROPERTY(TUMLParameters* Parameters READ Parameters WRITE SetParameters)
public:
  explicit TUMLOperation(TCollection* collection);
  ~TUMLOperation() override;
  QString Name() const { return FName; }
  void SetName(const QString& v) { SetMemberField(FName, v); }
  QString ReturnType() const { return FReturnType; }
  void SetReturnType(const QString& v) { SetMemberField(FReturnType, v); }
  TUMLVisibility Visibility() const { return FVisibility; }
  void SetVisibility(TUMLVisibility v) { SetMemberField(FVisibility, v); }
  QString CustomText() const { return FCustomText; }
  void SetCustomText(const QString& v) { SetMemberField(FCustomText, v); }
  TUMLParameters* Parameters() const { return FParameters.get(); }
  void SetParameters(const TUMLParameters* parameters) { FParameters->Assign(parameters); }
  // Copies the parameters too: a copied operation keeps its signature.
  void Assign(const TPersistent* source) override;

private:
  QString FCustomText;
  QString FReturnType;
  QString FName;
  TUMLVisibility FVisibility = uvPrivate;
  std::unique_ptr<TUMLParameters> FParameters;
};

class TUMLOperations : public TUMLMembers {
  Q_OBJECT
public:
  explicit TUMLOperations(QObject* owner);
  TUMLOperation* Add() { return static_cast<TUMLOperation*>(TCollection::Add()); }
  TUMLOperation* Item(int index) const { return ItemAs<TUMLOperation>(index); }
};

// The texts of members, as the compartments show them.
QString VisibilitySymbol(TUMLVisibility visibility);
QString FormatParameterList(const TUMLParameters& parameters);

class TUMLBaseClassBlock : public TUMLBlock {
  Q_OBJECT
public:
  explicit TUMLBaseClassBlock(QObject* owner = nullptr);
  ~TUMLBaseClassBlock() override;
  void AfterConstruction() override;

  QString ItemName() const { return FItemName; }
  void SetItemName(const QString& name);
  QString Stereotype() const { return FStereotype; }
  TUMLAttributes* Attributes() const { return FAttributes.get(); }
  void SetAttributes(const TUMLAttributes* attributes) { FAttributes->Assign(attributes); }
  TUMLOperations* Operations() const { return FOperations.get(); }
  void SetOperations(const TUMLOperations* operations) { FOperations->Assign(operations); }
  TUMLParameters* Parameters() const { return FParameters.get(); }
  void SetParameters(const TUMLParameters* parameters) { FParameters->Assign(parameters); }
  bool ShowAttributes() const;
  void SetShowAttributes(bool value);
  bool ShowOperations() const;
  void SetShowOperations(bool value);
  bool ShowParameters() const { return FShowParameters; }
  void SetShowParameters(bool value);
  int Sections() const { return FSections; }
  int AttributesCellIndex() const { return FAttributesCellIndex; }
  int OperationsCellIndex() const { return FOperationsCellIndex; }
  TTextCell* NameCell() const;
  TTextCell* AttributesCell() const { return CellAt(FAttributesCellIndex); }
  TTextCell* OperationsCell() const { return CellAt(FOperationsCellIndex); }
  // How many times the block laid itself out (a member change lays out its own block only).
  int LayoutCount() const { return FLayoutCount; }

  void CreateUMLLinkPoints() override;
  // Operations added by class blocks, in slot order.
  virtual TTextCell* ParamBoxCell() const;
  virtual TTextCell* ParametersCell() const;
  virtual void UpdateAttributesText();
  virtual void UpdateOperationsText();
  virtual void UpdateParametersText();
  virtual QString FormatAttribute(const TUMLAttribute& attribute) const;
  virtual QString FormatOperation(const TUMLOperation& operation) const;
  virtual QString FormatParameter(const TUMLParameter& parameter) const;

  // Sizes the compartments and the block to their texts.
  void RebuildLayout();

  TSquare SourceRectToClient(const TSquare& rect) const override;
  // The bounds and the parameter box, which straddles the top edge.
  TSquare ControlRect() const override;
  TSquare SurroundRect() const override;
  void TextCellsChanged() override;
  void DiagramChanged(TCustomDiagram* oldDiagram, TCustomDiagram* newDiagram) override;
  void PenChanged() override;
  void Loaded() override;

protected:
  struct TClassSetup {
    const char* Stereotype = "";
    int Sections = 3;
    int AttributesCell = 1;
    int OperationsCell = 2;
    bool ParamBox = true;
    const char* Name = "";
  };
  // A subclass's compartments, cells and initial name.
  void SetupClass(const TClassSetup& setup);
  void UpdateNameText();
  TTextCell* CellAt(int index) const;
  bool BeingLoaded() const;

private:
  void EnsureTextCells(bool withParamBox);
  void SetupClassCell(TTextCell* cell);
  void ApplyCellFramePen(TTextCell* cell);
  // Text extent of a cell at zoom 1, client units.
  TDot MeasureCell(const TTextCell* cell) const;
  void MembersChanged(void (TUMLBaseClassBlock::*update)());

  int FSections = 3;
  int FAttributesCellIndex = -1;
  int FOperationsCellIndex = -1;
  QString FItemName;
  QString FStereotype;
  std::unique_ptr<TUMLAttributes> FAttributes;
  std::unique_ptr<TUMLOperations> FOperations;
  std::unique_ptr<TUMLParameters> FParameters;
  bool FShowParameters = true;
  bool FWithParamBox = true;
  bool FBuilding = false;
  int FLayoutCount = 0;
};

// Attributes and operations, without parameters (data types and utilities).
#define DGR_UML_ATTRIBUTES_AND_OPERATIONS                                       \
  Q_PROPERTY(TUMLAttributes* Attributes READ Attributes WRITE SetAttributes)    \
  Q_PROPERTY(TUMLOperations* Operations READ Operations WRITE SetOperations)    \
  Q_PROPERTY(bool ShowAttributes READ ShowAttributes WRITE SetShowAttributes)   \
  Q_PROPERTY(bool ShowOperations READ ShowOperations WRITE SetShowOperations)

#define DGR_UML_CLASS_MEMBER_PROPERTIES                                                              \
  Q_PROPERTY(TUMLAttributes* Attributes READ Attributes WRITE SetAttributes)                         \
  Q_PROPERTY(TUMLOperations* Operations READ Operations WRITE SetOperations)                         \
  Q_PROPERTY(TUMLParameters* Parameters READ Parameters WRITE SetParameters)                         \
  Q_PROPERTY(bool ShowAttributes READ ShowAttributes WRITE SetShowAttributes)                        \
  Q_PROPERTY(bool ShowOperations READ ShowOperations WRITE SetShowOperations)                        \
  Q_PROPERTY(bool ShowParameters READ ShowParameters WRITE SetShowParameters)

class TUMLClassBlock : public TUMLBaseClassBlock {
  Q_OBJECT
  Q_PROPERTY(QString UMLClassName READ ItemName WRITE SetItemName)
  DGR_UML_CLASS_MEMBER_PROPERTIES
  DGR_ALWAYS_WRITTEN(UMLClassName)
public:
  explicit TUMLClassBlock(QObject* owner = nullptr) : TUMLBaseClassBlock(owner) {}
  void AfterConstruction() override;
};

class TUMLDataTypeBlock : public TUMLBaseClassBlock {
  Q_OBJECT
  Q_PROPERTY(QString UMLDataTypeName READ ItemName WRITE SetItemName)
  DGR_UML_ATTRIBUTES_AND_OPERATIONS
  DGR_ALWAYS_WRITTEN(UMLDataTypeName)
public:
  explicit TUMLDataTypeBlock(QObject* owner = nullptr) : TUMLBaseClassBlock(owner) {}
  void AfterConstruction() override;
  // Name and initial value, without the type.
  QString FormatAttribute(const TUMLAttribute& attribute) const override;
};

class TUMLInterfaceBlock : public TUMLBaseClassBlock {
  Q_OBJECT
  Q_PROPERTY(QString UMLInterfaceName READ ItemName WRITE SetItemName)
  Q_PROPERTY(TUMLOperations* Operations READ Operations WRITE SetOperations)
  Q_PROPERTY(bool ShowOperations READ ShowOperations WRITE SetShowOperations)
  DGR_ALWAYS_WRITTEN(UMLInterfaceName)
public:
  explicit TUMLInterfaceBlock(QObject* owner = nullptr) : TUMLBaseClassBlock(owner) {}
  void AfterConstruction() override;
};

class TUMLUtilityBlock : public TUMLBaseClassBlock {
  Q_OBJECT
  Q_PROPERTY(QString UMLUtilityName READ ItemName WRITE SetItemName)
  DGR_UML_ATTRIBUTES_AND_OPERATIONS
  DGR_ALWAYS_WRITTEN(UMLUtilityName)
public:
  explicit TUMLUtilityBlock(QObject* owner = nullptr) : TUMLBaseClassBlock(owner) {}
  void AfterConstruction() override;
};

class TUMLMetaClassBlock : public TUMLClassBlock {
  Q_OBJECT
public:
  explicit TUMLMetaClassBlock(QObject* owner = nullptr) : TUMLClassBlock(owner) {}
  void AfterConstruction() override;
};

// Signals and exceptions list their parameters one per line in their second compartment and
// have no parameter box.
class TUMLParameterListBlock : public TUMLBaseClassBlock {
  Q_OBJECT
public:
  explicit TUMLParameterListBlock(QObject* owner = nullptr) : TUMLBaseClassBlock(owner) {}
  TTextCell* ParamBoxCell() const override { return nullptr; }
  TTextCell* ParametersCell() const override;
  void UpdateParametersText() override;
};

class TUMLSignalBlock : public TUMLParameterListBlock {
  Q_OBJECT
  Q_PROPERTY(QString UMLSignalName READ ItemName WRITE SetItemName)
  Q_PROPERTY(TUMLParameters* Parameters READ Parameters WRITE SetParameters)
  Q_PROPERTY(bool ShowParameters READ ShowParameters WRITE SetShowParameters)
  DGR_ALWAYS_WRITTEN(UMLSignalName)
public:
  explicit TUMLSignalBlock(QObject* owner = nullptr) : TUMLParameterListBlock(owner) {}
  void AfterConstruction() override;
};

class TUMLExceptionBlock : public TUMLParameterListBlock {
  Q_OBJECT
  Q_PROPERTY(QString UMLExceptionName READ ItemName WRITE SetItemName)
  Q_PROPERTY(TUMLParameters* Parameters READ Parameters WRITE SetParameters)
  Q_PROPERTY(bool ShowParameters READ ShowParameters WRITE SetShowParameters)
  DGR_ALWAYS_WRITTEN(UMLExceptionName)
public:
  explicit TUMLExceptionBlock(QObject* owner = nullptr) : TUMLParameterListBlock(owner) {}
  void AfterConstruction() override;
};

class TUMLBoundElementBlock : public TUMLClassBlock {
  Q_OBJECT
public:
  explicit TUMLBoundElementBlock(QObject* owner = nullptr) : TUMLClassBlock(owner) {}
  void AfterConstruction() override;
};

class TUMLParamClassBlock : public TUMLClassBlock {
  Q_OBJECT
public:
  explicit TUMLParamClassBlock(QObject* owner = nullptr) : TUMLClassBlock(owner) {}
  void AfterConstruction() override;
};

// An object: "name : Class", underlined.
class TUMLObjectBlock : public TUMLBaseClassBlock {
  Q_OBJECT
  Q_PROPERTY(QString UMLObjectName READ UMLObjectName WRITE SetUMLObjectName)
  Q_PROPERTY(QString UMLClassName READ UMLClassName WRITE SetUMLClassName)
  Q_PROPERTY(TUMLAttributes* Attributes READ Attributes WRITE SetAttributes)
  Q_PROPERTY(bool ShowAttributes READ ShowAttributes WRITE SetShowAttributes)
  DGR_ALWAYS_WRITTEN(UMLObjectName)
public:
  explicit TUMLObjectBlock(QObject* owner = nullptr) : TUMLBaseClassBlock(owner) {}
  void AfterConstruction() override;
  QString UMLObjectName() const { return FObjectName; }
  void SetUMLObjectName(const QString& name);
  QString UMLClassName() const { return FClassName; }
  void SetUMLClassName(const QString& name);

private:
  void UpdateObjectName();
  QString FObjectName;
  QString FClassName;
};

// A class hung on an association: two extra handles mark the association segment, each with
// a link point that can anchor to a line, and a dashed line joins the segment's middle to the
// nearest edge middle of the class. Offsets and anchors are stored with the block.
class TUMLAssociationClassBlock : public TUMLClassBlock {
  Q_OBJECT
  Q_PROPERTY(TPoint LeftHandlePos READ LeftHandlePos WRITE SetLeftHandlePos STORED false)
  Q_PROPERTY(TPoint RightHandlePos READ RightHandlePos WRITE SetRightHandlePos STORED false)
public:
  static constexpr int LeftHandleData = 11;
  static constexpr int RightHandleData = 12;
  static constexpr TPoint DefaultLeftPos{-40, 30};
  static constexpr TPoint DefaultRightPos{40, 30};

  explicit TUMLAssociationClassBlock(QObject* owner = nullptr);
  ~TUMLAssociationClassBlock() override;
  void AfterConstruction() override;

  // Offsets from the bottom-left and bottom-right corners; an anchored handle follows its
  // anchor.
  TPoint LeftHandlePos() const;
  void SetLeftHandlePos(const TPoint& pos);
  TPoint RightHandlePos() const;
  void SetRightHandlePos(const TPoint& pos);
  TStretchHandle* LeftHandle() const;
  TStretchHandle* RightHandle() const;
  TLinkPoint* LeftLink() const;
  TLinkPoint* RightLink() const;

  TDot HandleClientPoint(const TStretchHandle* handle) const override;
  TDot LinkPointClientPoint(const TLinkPoint* linkPoint) const override;
  TLinkPoint* HandleLinkPoint(TStretchHandle* handle) override;
  void LinkedAnchorChanged(TLinkPoint* linkPoint, TAnchorChange change) override;
  void UnlinkUnselectedAnchors() override;
  TSquare ControlRect() const override;
  TSquare SurroundRect() const override;
  void StartMoving() override;
  void StartHandleMoving() override;
  void HandleMoving(THandleMoveInfo& info) override;
  void DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) override;
  void DefineProperties(TFiler& filer) override;
  void Loaded() override;
  void DiagramChanged(TCustomDiagram* oldDiagram, TCustomDiagram* newDiagram) override;

private:
  enum class TSide { Left, Right };
  TDot SidePoint(TSide side) const;
  TPoint StoredPos(TSide side) const { return side == TSide::Left ? FLeftHandlePos : FRightHandlePos; }
  TPoint OffsetOf(TSide side, const TDot& point) const;
  TLinkPoint* SideLink(TSide side) const;
  // Takes the anchored handles' offsets from their anchors.
  void FollowAnchors();
  void DrawAssociation(const TDiagramDrawInfo& info);

  TPoint FLeftHandlePos = DefaultLeftPos;
  TPoint FRightHandlePos = DefaultRightPos;
  // While a handle is dragged: where both handles started, and the dragged one's point.
  TDot FDragOrigin[2];
  std::optional<TDot> FTemp[2];
  // Anchors read from a stream (element name, link point index), taken once the elements
  // they name are in the diagram.
  struct TPendingAnchor {
    QString Name;
    int Index = -1;
  };
  std::optional<TPendingAnchor> FPendingAnchors[2];
  void ResolvePendingAnchors();
};
