#pragma once
// The real window, shown offscreen on TestHooks: every message box is answered
// at once and recorded together with the page and the focus at the moment it
// opened.
#include "app/Main.h"
#include "link/Transport.h"
#include "serial/TComm.h"
#include "support/TestHooks.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

struct ShownMessage {
    QString caption;
    QString text;
    MsgIcon icon;
    int page;       // of pctrlProfile while the box was open; -1 before the window is there
    QWidget *focus; // while the box was open
};

class ShownWindow {
public:
    // before sets up the hooks (the port lists, say) before the window is made;
    // line, when given, is the line the window's link talks over.
    explicit ShownWindow(const std::function<void(TestHooks &)> &before = {},
                         Transport *line = nullptr) {
        hooks.onMessage = [this](const MessageRequest &r) {
            messages.append({r.caption, r.text, r.icon,
                             form ? form->pctrlProfile->currentIndex() : -1,
                             QApplication::focusWidget()});
            if (onMessage)
                onMessage(r);
        };
        if (before)
            before(hooks);
        form = std::make_unique<TMainForm>(nullptr, line);
        form->show();
        active = QTest::qWaitForWindowActive(form.get());
    }
    // The window goes first: it may still open a box while it closes.
    ~ShownWindow() { form.reset(); }

    QStringList texts() const {
        QStringList t;
        for (const ShownMessage &m : messages)
            t << m.text;
        return t;
    }

    // A delivery of received bytes, through the window's own receive handler.
    void deliver(const QByteArray &bytes) {
        form->CommPortReceiveData(form->CommPort, bytes.constData(), quint16(bytes.size()));
    }

    TestHooks hooks; // first in, last out: the window never outlives them
    std::unique_ptr<TMainForm> form;
    QList<ShownMessage> messages;
    // Runs as each box opens, once it is recorded (hooks.onMessage does the recording).
    std::function<void(const MessageRequest &)> onMessage;
    bool active = false;
};
