#pragma once
// Lays out every level of a widget tree now, parents before children: what a
// tree that is not shown (a design render, a test) needs, since Qt delivers it
// no resize events.

#include <QLayout>
#include <QList>
#include <QWidget>

namespace Parvelle {

inline void layOutEveryLevel(QWidget* root) {
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (w->isHidden() || !w->layout()) continue;
        w->layout()->invalidate();
        w->layout()->activate();
    }
}

}  // namespace Parvelle
