#pragma once
// A screen's buttons and the handlers their clicks run (each through Guarded).

#include "widgets/FormConventions.h"

#include <QAbstractButton>
#include <initializer_list>
#include <type_traits>

namespace gabrolix::widgets {

template <class Form>
struct Click {
    QAbstractButton* button;
    void (Form::*handler)();
};

template <class Form>
void ConnectClicks(Form* form, std::initializer_list<Click<std::type_identity_t<Form>>> clicks)
{
    for (const auto& c : clicks)
        QObject::connect(c.button, &QAbstractButton::clicked, form, GuardedSlot(form, c.handler));
}

}  // namespace gabrolix::widgets
