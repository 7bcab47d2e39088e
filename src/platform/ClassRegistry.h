#pragma once
// Every class registered with RegisterClass (Component.h), for code that visits them all.

#include "platform/Component.h"

#include <vector>

// Sorted by class name.
std::vector<const TRegisteredClass*> RegisteredClasses();
// Grows with every registration: callers caching "not registered" compare it.
int RegisteredClassCount();
