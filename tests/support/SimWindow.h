#pragma once
// The real window, shown offscreen, whose serial link talks to the controller
// simulator on a pseudo-terminal. Every message box is answered at once and
// recorded (ShownWindow), and every delivery of received bytes is kept after
// the window has handled it.
#include "support/ShownWindow.h"

#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "support/ControllerSim.h"

#include <QAction>
#include <QMap>

// A bound for waits that only a failure reaches; a loaded machine is slow.
constexpr int FailureBoundMs = 30000;

class SimWindow {
public:
    explicit SimWindow(const QStringList &simArguments) : sim(simArguments) {}
    ~SimWindow() { w.reset(); }

    // Starts the simulator and shows the window with port (by default the
    // simulator's terminal) at the top of its port list.
    bool start(const QString &port = {}) {
        if (!sim.start()) {
            error = sim.errorString();
            return false;
        }
        w = std::make_unique<ShownWindow>([&](TestHooks &hooks) {
            hooks.setCommandLinePorts({port.isEmpty() ? sim.portPath() : port});
        });
        form = w->form.get();
        // Writes to a controller not read onto the pages go out without the
        // look at what they change, unless a test turns it on.
        form->mnShowChangesBeforeWriting->setChecked(false);
        QObject::connect(form->CommPort, &TComm::OnReceiveData, form,
                         [this](QObject *, const char *bytes, quint16 length) {
                             chunks.append(QByteArray(bytes, length));
                         });
        error = QStringLiteral("the window did not become active");
        return w->active;
    }

    // Connect, then wait until the controller has identified itself.
    bool connectLink() {
        form->btnPortConnect->click();
        if (QTest::qWaitFor([this] { return form->btnReadFlash->isEnabled(); }, FailureBoundMs))
            return true;
        error = QStringLiteral("no identity:\n") + sim.lines().join(u'\n');
        return false;
    }

    bool awaitChunks(qsizetype count) {
        return QTest::qWaitFor([&] { return chunks.size() >= count; }, FailureBoundMs);
    }
    bool awaitMessages(qsizetype count) {
        return QTest::qWaitFor([&] { return w->messages.size() >= count; }, FailureBoundMs);
    }

    ControllerSim sim;
    std::unique_ptr<ShownWindow> w;
    TMainForm *form = nullptr;
    QList<QByteArray> chunks;
    QString error;
};

// What every field of a page shows, by field name.
inline QMap<QString, QString> PageFields(const QWidget *page) {
    QMap<QString, QString> shown;
    for (const TNumberField *f : page->findChildren<TNumberField *>())
        shown.insert(f->objectName(), f->text());
    for (const TFixedList *f : page->findChildren<TFixedList *>())
        shown.insert(f->objectName(), f->currentText());
    for (const TLowBatteryBox *f : page->findChildren<TLowBatteryBox *>())
        shown.insert(f->objectName(), f->text());
    return shown;
}

inline QMap<QString, QString> AllFields(const TMainForm &form) {
    QMap<QString, QString> shown = PageFields(form.tabGeneral);
    shown.insert(PageFields(form.tabPedalAssist));
    shown.insert(PageFields(form.tabThrottleHandle));
    return shown;
}
