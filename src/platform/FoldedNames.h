#pragma once
// Component and class names are compared without regard to case, through their lower-case form.
#include <QString>

// name.toLower(), made without Unicode tables for the plain ASCII names that component and
// class names nearly always are (a name already in lower case is shared, not copied).
QString FoldedName(const QString& name);
