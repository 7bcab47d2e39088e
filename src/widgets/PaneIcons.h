#pragma once
// The small pictures of the tool panes, drawn in code at the screen's pixel ratio.

#include <QIcon>
#include <QPixmap>

enum class TPaneIcon { Add, Remove, DeleteContents, MoveUp, MoveDown, Edit, ShowColumns };

QIcon PaneIcon(TPaneIcon icon);
// The layer row marks (16 x 16): an open or closed eye, a pencil or a padlock.
QPixmap VisibleMark(bool visible, qreal pixelRatio = 1);
QPixmap EditableMark(bool editable, qreal pixelRatio = 1);
