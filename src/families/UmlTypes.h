#pragma once
// The enumerations of the UML family (stored by name).

#include <QObject>

namespace UmlEnums {
Q_NAMESPACE
enum TUMLVisibility { uvPrivate, uvProtected, uvPublic };
Q_ENUM_NS(TUMLVisibility)
// Not brought to global scope: pkNone is taken by the engine classes.
enum TUMLParamKind { pkNone, pkIn, pkOut, pkInOut };
Q_ENUM_NS(TUMLParamKind)
enum TUMLLineType {
  ultExtends,
  ultUses,
  ultCommunicates,
  ultControlFlow,
  ultObjectFlow,
  ultMessage,
  ultMessageCall,
  ultMessageReturn,
  ultMessageAsync,
  ultGeneralize,
  ultDependency,
  ultBinding,
  ultTrace,
  ultRefinement,
  ultUsage
};
Q_ENUM_NS(TUMLLineType)
}  // namespace UmlEnums
using UmlEnums::TUMLVisibility;
using enum UmlEnums::TUMLVisibility;
using UmlEnums::TUMLParamKind;
using UmlEnums::TUMLLineType;
using enum UmlEnums::TUMLLineType;
