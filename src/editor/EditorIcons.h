#pragma once
// The designer's tool images, drawn in code at whatever size and pixel ratio a menu or tool
// button asks for, so they stay sharp on high-resolution screens.

#include <QIcon>
#include <QStringList>

// The icon of a command ("new", "open", "cut", "alignLeft", "bold", ...); a null icon for
// an unknown name.
QIcon EditorIcon(const QString& name);
QStringList EditorIconNames();
