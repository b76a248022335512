#pragma once
// Connects a signal to a handler of the window that runs inside the guard of the
// general error box, so that no failure crosses Qt's event dispatch.
#include "app/GeneralErrorBox.h"

#include <QObject>

template <class Form, class Sender, class Signal>
void ConnectGuarded(Form *form, Sender *sender, Signal signal, void (Form::*handler)()) {
    QObject::connect(sender, signal, form,
                     [form, handler] { Guarded([&] { (form->*handler)(); }); });
}
