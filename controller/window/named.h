// Widgets are created with the object name the layout tests, the small-screen
// check and the session file find them by.
//
// Contract: GUI thread only.
#pragma once

#include <QString>
#include <QWidget>

namespace cncctl {

template <class T>
T* Make(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

}  // namespace cncctl
