#pragma once
// Small builders shared by the gallery wizard's pages: named spin boxes and
// lists, captions that move the focus to their control, and list indexes
// set from stored values.
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QString>
#include <span>

#include "core/settings/enum_member.h"
#include "gui/widget_name.h"

namespace pictaro::gui {

inline QSpinBox* NamedSpin(QWidget* parent, const char* name, int min, int max) {
  auto* s = Named(new QSpinBox(parent), name);
  s->setRange(min, max);
  return s;
}

inline QComboBox* NamedList(QWidget* parent, const char* name, std::span<const char* const> items) {
  auto* c = Named(new QComboBox(parent), name);
  for (const char* item : items) c->addItem(QString::fromUtf8(item));
  return c;
}

// A label that moves the focus to `buddy` with its Alt key.
inline QLabel* BuddyLabel(QWidget* parent, const QString& text, QWidget* buddy) {
  auto* l = new QLabel(text, parent);
  l->setBuddy(buddy);
  return l;
}

// The lists show an enumerated setting's values in the order of their stored
// numbers. A stored value the list cannot show reads as the first entry.
template <class E>
void SetListIndex(QComboBox* c, E value) {
  const int index = StoredNumber(value);
  c->setCurrentIndex(index >= 0 && index < c->count() ? index : 0);
}
// The value of the list's chosen entry.
template <class E>
E ListValue(const QComboBox* c) {
  return FromStoredNumber<E>(c->currentIndex());
}

}  // namespace pictaro::gui
