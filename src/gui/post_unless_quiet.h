#pragma once
// How the window's workers report from their threads: a call queued to the
// thread of the worker object, dropped if the window has gone quiet by then
// (it is closing and takes no more reports).
#include <QObject>
#include <atomic>
#include <functional>

namespace pictaro::gui {

// Runs `fn` on the thread of `target`, later, unless `quiet` is set by then.
// `quiet` lives as long as `target`; a call still queued when `target` is
// destroyed is dropped with it.
inline void PostUnlessQuiet(QObject& target, const std::atomic<bool>& quiet, std::function<void()> fn) {
  QMetaObject::invokeMethod(
      &target,
      [&quiet, fn = std::move(fn)] {
        if (!quiet) fn();
      },
      Qt::QueuedConnection);
}

}  // namespace pictaro::gui
