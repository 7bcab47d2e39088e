#pragma once
// What a newly created owner holds in its owned sub-objects. Reading starts from there, so
// a property of a sub-object (a block's Brush.Color, an arrow's Brush.Color, a cell's
// Font.Pitch) is left out of a stream when it holds the value a new owner holds, which may
// differ from the default the sub-object's own type declares.

#include "streaming/StreamClass.h"

#include <functional>
#include <vector>

class QObject;
class TCollection;
struct QMetaObject;

using TPrototypeFactory = std::function<QObject*()>;

// How to create a prototype of meta, also used for classes derived from it that have none
// of their own. Classes registered with RegisterClass need no registration here.
void RegisterStreamPrototype(const QMetaObject* meta, TPrototypeFactory factory);

// An object of class meta as its constructor leaves it, created on first need and freed
// with the application; nullptr when the class has none (or while it is being created).
// Prototypes must never be changed.
QObject* StreamPrototype(const QMetaObject* meta);

// The owned sub-object a prototype holds in property p, when it is of the class actual
// names; nullptr otherwise.
QObject* PrototypeSubObject(QObject* prototype, const TStreamProperty& p, const QMetaObject* actual);

// An item as the prototype collection adds one.
QObject* PrototypeItem(QObject* prototypeCollection);

// For each property of the prototype sub-object's class (aligned with its StreamClassOf
// list): the value the writer compares with, for the kinds a stream leaves out when they
// hold their default (ordinals with a declared default, floats, texts, 64-bit integers).
// Other properties are always written.
const std::vector<TDefaultOverride>& PrototypeDefaults(QObject* prototypeSubObject);
