#pragma once
// Gives a control its documented name, which is also how tests find it.
#include <QObject>
#include <QString>

namespace pictaro::gui {

template <typename T>
T* Named(T* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

}  // namespace pictaro::gui
