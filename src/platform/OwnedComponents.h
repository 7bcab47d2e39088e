#pragma once
// Bookkeeping of the components an owner holds, for owners with very many of them.
#include <QtGlobal>
#include <vector>

class QObject;

// Takes objects out of their owner's list of children at once, ahead of deleting them. A
// deleted child leaves that list through a search from the front, which one child after
// another is quadratic in the number of children. The objects keep owner as parent() until
// they are deleted (their deletion then finds nothing to take out); ReadmitOwnedObjects puts
// back, at the end of the list, those that stay after all.
void ReleaseOwnedObjects(QObject* owner, const std::vector<QObject*>& objects);
void ReadmitOwnedObjects(QObject* owner, const std::vector<QObject*>& objects);

// Counts the times a component name may have become free: a named component renamed or
// destroyed, or a named child leaving an owner with a name index. While it stands still, a
// name found taken stays taken, so name searches may resume where they stopped.
quint64 ComponentNameReleases();

// Counts the times a child may have left an owner with a name index (moved elsewhere or
// deleted). While it stands still, every component such an owner held when it was read last
// still has that owner or is gone.
quint64 OwnedComponentDepartures();
