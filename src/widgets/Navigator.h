#pragma once
// A row of navigator buttons over a grid's dataset: first, prior, next, last, insert,
// delete, edit, post, cancel, refresh. The screen connects them and enables them.

#include <QWidget>

class QToolButton;

namespace gabrolix::widgets {

class Navigator : public QWidget {
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, Count };
    // Its buttons are named `name`_0 … `name`_9.
    Navigator(QWidget* parent, const char* name);
    QToolButton* button(Button b) const { return m_buttons[b]; }

private:
    QToolButton* m_buttons[Count] = {};
};

}  // namespace gabrolix::widgets
