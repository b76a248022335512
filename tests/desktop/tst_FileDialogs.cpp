// The real file dialog, driven as a user would: the close query runs with the
// confirmed full path while the dialog is still open, and the dialog itself
// neither asks about replacing a file nor insists that it exists.
#include "desktop/FileDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Runs action on the dialog as soon as it is open.
void whenOpen(std::function<void(QFileDialog *)> action) {
    // Execute blocks until the dialog closes, so this must be called before it: the timer then
    // fires inside the dialog's own event loop. If no file dialog is active yet, the action is
    // queued again. It is captured by value because this function returns before the timer fires.
    QTimer::singleShot(0, [action] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            action(dialog);
        else
            whenOpen(action);
    });
}

// The edit is found by the object name it has in Qt's own dialog; a native system dialog would
// have no such child.
void type(QFileDialog *dialog, const QString &name) {
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(name);
}

// Buttons are chosen by role, so the same call works whether the accepting button says Save or
// Open. The click is handled before this returns, so callers can look at the outcome at once.
void press(QFileDialog *dialog, QDialogButtonBox::ButtonRole role) {
    for (QAbstractButton *b : dialog->findChild<QDialogButtonBox *>()->buttons())
        if (dialog->findChild<QDialogButtonBox *>()->buttonRole(b) == role)
            b->click();
}
} // namespace

class tst_FileDialogs : public QObject {
    Q_OBJECT

private:
    // Shared by all the tests here, so files made by one stay for the next.
    QTemporaryDir dir;

    TFileDialog profileDialog(TFileDialog::Kind kind) {
        TFileDialog d(kind);
        d.Title = QStringLiteral("Save profile");
        d.Filter = QStringLiteral("Quorvel Configuration Tool Profile (*.el)|*.el");
        d.DefaultExt = QStringLiteral("*.el");
        d.InitialDir = dir.path();
        return d;
    }

private slots:
    // With an empty handler set, Execute opens the real dialog that whenOpen waits for.
    void initTestCase() { SetFileDialogHandler({}); }

    void confirmedName_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("confirmed");
        // "old" gains the default extension and so names a file that exists, the case where a save
        // dialog would normally ask about replacing.
        QTest::newRow("save, existing file, default extension") << int(TFileDialog::Save) << "old"
                                                                << "old.el";
        // No test creates new.el, so an open dialog that insisted on an existing file would refuse
        // it.
        QTest::newRow("open, missing file") << int(TFileDialog::Open) << "new.el"
                                            << "new.el";
    }
    void confirmedName() {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, confirmed);
        QFile old(dir.filePath(QStringLiteral("old.el")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();

        TFileDialog dialog = profileDialog(TFileDialog::Kind(kind));
        QString nameInQuery;
        bool openDuringQuery = false;
        // The second argument is left as it came, which lets the dialog close.
        dialog.OnCanClose = [&](TFileDialog &sender, bool &) {
            nameInQuery = sender.FileName;
            openDuringQuery = QApplication::activeModalWidget() != nullptr;
        };
        QString title;
        QStringList filters;
        QString folder;
        // A question of the dialog's own would stop everything: answer it, and note it.
        bool askedQuestion = false;
        // A question box would run its own event loop and hold up the click that raised it. Timers
        // still fire in that loop, so polling every 10 ms can find the box and answer it.
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    askedQuestion = true;
                    box->button(QMessageBox::Yes)->click();
                }
            }
        });
        watch.start(10);
        // The values are only noted here and compared after Execute: a failed check inside the
        // lambda would return from the lambda alone and leave the dialog open.
        whenOpen([&](QFileDialog *d) {
            title = d->windowTitle();
            filters = d->nameFilters();
            folder = d->directory().path();
            type(d, typed);
            press(d, QDialogButtonBox::AcceptRole);
        });

        QVERIFY(dialog.Execute(nullptr));
        QCOMPARE(title, QStringLiteral("Save profile"));
        // Only the part of the filter before the bar is shown to the user.
        QCOMPARE(filters, QStringList{QStringLiteral("Quorvel Configuration Tool Profile (*.el)")});
        QCOMPARE(folder, dir.path());
        QCOMPARE(nameInQuery, dir.filePath(confirmed));
        QCOMPARE(dialog.FileName, dir.filePath(confirmed));
        QVERIFY(openDuringQuery);
        QVERIFY(!askedQuestion);
    }

    // Without its initial folder (no Profiles folder beside the program) a dialog
    // opens in the folder above, offering no file name.
    void missingInitialFolder_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("save") << int(TFileDialog::Save);
        QTest::newRow("open") << int(TFileDialog::Open);
    }
    void missingInitialFolder() {
        QFETCH(int, kind);
        TFileDialog dialog = profileDialog(TFileDialog::Kind(kind));
        dialog.InitialDir = dir.filePath(QStringLiteral("Profiles"));
        QString folder;
        // A starting text the dialog would not offer, so that an empty result proves the field was
        // really read.
        QString offered = QStringLiteral("<not open>");
        whenOpen([&](QFileDialog *d) {
            folder = d->directory().path();
            offered = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            press(d, QDialogButtonBox::RejectRole);
        });
        QVERIFY(!dialog.Execute(nullptr));
        // "Profiles" is never created in the temporary folder, so the dialog falls back to that
        // folder itself.
        QCOMPARE(folder, dir.path());
        QCOMPARE(offered, QString());
    }

    // The accepting click runs the query, which refuses, and the dialog must still be visible. The
    // rejecting click then ends Execute with false, and the count stays at 1 because cancelling
    // asks nothing.
    void refusedCloseKeepsDialogOpenAndCancelSkipsQuery() {
        TFileDialog dialog = profileDialog(TFileDialog::Save);
        int queries = 0;
        dialog.OnCanClose = [&](TFileDialog &, bool &canClose) {
            ++queries;
            canClose = false;
        };
        bool stillOpen = false;
        whenOpen([&](QFileDialog *d) {
            type(d, QStringLiteral("a.el"));
            press(d, QDialogButtonBox::AcceptRole);
            stillOpen = d->isVisible();
            // Needed to end the test: with each close refused, Execute would not return otherwise.
            press(d, QDialogButtonBox::RejectRole);
        });
        QVERIFY(!dialog.Execute(nullptr));
        QVERIFY(stillOpen);
        QCOMPARE(queries, 1);
    }
};

QTEST_MAIN(tst_FileDialogs)
#include "tst_FileDialogs.moc"
