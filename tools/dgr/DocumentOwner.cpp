/*
 * One lazily made owner widget sits in a function-local static; EndProcess exits at once or, under
 * the address sanitizer, frees it and returns.
 */
#include "DocumentOwner.h"

#include <QTextStream>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr bool kTearDownAtExit = true;
#else
constexpr bool kTearDownAtExit = false;
#endif

std::unique_ptr<QWidget>& OwnerSlot() {
  static std::unique_ptr<QWidget> owner;
  return owner;
}

}  // namespace

QWidget& DocumentOwner() {
  std::unique_ptr<QWidget>& owner = OwnerSlot();
  if (!owner) owner = std::make_unique<QWidget>();
  return *owner;
}

int EndProcess(int code, QTextStream& out, QTextStream& err) {
  out.flush();
  err.flush();
  if constexpr (!kTearDownAtExit) {
    // _Exit skips stdio flushing, so all C streams are flushed first.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  OwnerSlot().reset();
  return code;
}
