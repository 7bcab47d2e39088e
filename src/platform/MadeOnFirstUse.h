#pragma once
// Parts an owner makes when they are first asked for, not when the owner is made: most
// elements of a large diagram never use most of their parts.

#include <memory>
#include <utility>

// The part in slot, made now if it is not made yet: setUp gives it its starting looks, then
// onChange becomes its change hook. Both are called only when the part is made, so a getter
// can pass lambdas without cost on later calls.
template <typename T, typename SetUp, typename OnChange>
T* MadeOnFirstUse(std::unique_ptr<T>& slot, SetUp&& setUp, OnChange&& onChange) {
  if (!slot) {
    auto part = std::make_unique<T>();
    setUp(*part);
    part->OnChange = std::forward<OnChange>(onChange);
    slot = std::move(part);
  }
  return slot.get();
}

// A part that starts with its type's own looks.
template <typename T, typename OnChange>
T* MadeOnFirstUse(std::unique_ptr<T>& slot, OnChange&& onChange) {
  return MadeOnFirstUse(slot, [](T&) {}, std::forward<OnChange>(onChange));
}
