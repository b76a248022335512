#pragma once
// The real window, shown offscreen, with every message box answered at once and
// recorded together with the page and the focus at the moment it opened.
#include "app/Main.h"
#include "platform/MessageBoxes.h"
#include "platform/TComm.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

struct ShownMessage {
    QString caption;
    QString text;
    MsgIcon icon;
    int page;       // of pctrlProfile while the box was open
    QWidget *focus; // while the box was open
};

class ShownWindow {
public:
    ShownWindow() : form(std::make_unique<TMainForm>()) {
        SetMessageHandler([this](const MessageRequest &r) {
            messages.append({r.caption, r.text, r.icon, form->pctrlProfile->currentIndex(),
                             QApplication::focusWidget()});
            if (onMessage)
                onMessage(r);
            return MsgResult::Ok;
        });
        form->show();
        active = QTest::qWaitForWindowActive(form.get());
    }
    ~ShownWindow() {
        form.reset();
        SetMessageHandler({});
    }

    QStringList texts() const {
        QStringList t;
        for (const ShownMessage &m : messages)
            t << m.text;
        return t;
    }

    // A delivery of received bytes, through the window's own receive handler.
    void deliver(const QByteArray &bytes) {
        emit form->CommPort->OnReceiveData(form->CommPort, bytes.constData(),
                                           quint16(bytes.size()));
    }

    std::unique_ptr<TMainForm> form;
    QList<ShownMessage> messages;
    std::function<void(const MessageRequest &)> onMessage;
    bool active = false;
};
