#pragma once
// Small builders shared by the gallery wizard's pages: named spin boxes and
// lists, captions that move the focus to their control, and list indexes
// set from stored values.
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QString>
#include <span>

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

// A stored list index that the list cannot show reads as the first entry.
inline void SetListIndex(QComboBox* c, int index) { c->setCurrentIndex(index >= 0 && index < c->count() ? index : 0); }

}  // namespace pictaro::gui
