// The real message box with the button beside Ok that About offers, answered
// as a user would: by that button, by Ok, and by Escape.
#include "desktop/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {
// Runs action on the box as soon as it is open.
void whenOpen(std::function<void(QMessageBox *)> action) {
    // ShowMessage blocks while the box is open, so the action is queued beforehand and runs in the
    // box's event loop. It queues itself again until a message box is the active modal widget.
    QTimer::singleShot(0, [action] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            action(box);
        else
            whenOpen(action);
    });
}

// The text is compared whole, with the "&" that marks the shortcut key, so "Open Backups Folder"
// without it would not match. The result is null when no button fits.
QAbstractButton *buttonTitled(QMessageBox *box, const QString &text) {
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}
} // namespace

class tst_MessageBoxes : public QObject {
    Q_OBJECT

private slots:
    void okOpenBackupsAnswers_data() {
        QTest::addColumn<QString>("how"); // a button's text, or "Escape"
        QTest::addColumn<MsgResult>("result");
        QTest::newRow("Open Backups Folder") << "Open &Backups Folder" << MsgResult::OpenBackups;
        QTest::newRow("Ok") << "OK" << MsgResult::Ok;
        // Escape must count as Ok, so closing the box that way never opens the folder.
        QTest::newRow("Escape") << "Escape" << MsgResult::Ok;
    }
    void okOpenBackupsAnswers() {
        QFETCH(QString, how);
        QFETCH(MsgResult, result);
        QStringList buttons;
        whenOpen([&](QMessageBox *box) {
            // Texts are gathered before any answer, while the box and its buttons still exist.
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            if (how == QLatin1String("Escape")) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else if (QAbstractButton *b = buttonTitled(box, how)) {
                b->click();
            } else {
                QFAIL(qPrintable(QStringLiteral("no button \"%1\" among %2")
                                     .arg(how, buttons.join(QStringLiteral(", ")))));
                box->reject();
            }
        });
        // Returns only once the queued action has answered the box, so the button texts are
        // complete by the checks below.
        const MsgResult chosen =
            ShowMessage({nullptr, QStringLiteral("About"), QStringLiteral("Version 1.0"),
                         MsgIcon::Information, MsgButtons::OkOpenBackups, MsgResult::Ok});
        QCOMPARE(chosen, result);
        // Together with the next check, this shows that Ok has just the one button beside it.
        QCOMPARE(buttons.size(), 2);
        QVERIFY(buttons.contains(QStringLiteral("Open &Backups Folder")));
    }

    // A box with a line to type into: it stands between the text and the
    // buttons, starts with what was given, and gives back what was typed.
    void inputLineGivesWhatWasTyped() {
        bool above = false;
        whenOpen([&](QMessageBox *box) {
            auto *edit = box->findChild<QLineEdit *>(QStringLiteral("edMessageInput"));
            const auto *buttons = box->findChild<QDialogButtonBox *>();
            if (!edit || !buttons) {
                box->reject();
                return;
            }
            above = edit->mapTo(box, QPoint()).y() < buttons->mapTo(box, QPoint()).y();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("bike 4"));
            buttonTitled(box, QStringLiteral("&Write"))->click();
        });
        QString note = QStringLiteral("old");
        MessageRequest request{nullptr,
                               QStringLiteral("Changes to Write"),
                               QStringLiteral("The write changes 1 field."),
                               MsgIcon::Question,
                               MsgButtons::WriteCancel,
                               MsgResult::Write};
        request.input = &note;
        request.inputCaption = QStringLiteral("&Note:");
        QCOMPARE(ShowMessage(request), MsgResult::Write);
        QCOMPARE(note, QStringLiteral("bike 4"));
        QVERIFY(above);
    }
};

QTEST_MAIN(tst_MessageBoxes)
#include "tst_MessageBoxes.moc"
