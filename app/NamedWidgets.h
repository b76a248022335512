#pragma once
// Widgets made with their object names, which tests and the accessibility
// table find them by, and the buttons of the tool's dialogs.
#include <QLatin1String>
#include <QPushButton>
#include <QString>
#include <QWidget>

template <class W> W *MakeNamed(QWidget *parent, const char *name) {
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A dialog's button with its hint as tooltip and accessible description; it
// never takes Enter from the dialog's other widgets.
inline QPushButton *DialogButton(QWidget *parent, const char *name, const QString &caption,
                                 const QString &hint) {
    auto *b = MakeNamed<QPushButton>(parent, name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAccessibleDescription(hint);
    b->setAutoDefault(false);
    return b;
}
