// Edit > Undo and Redo on the real window, its link talking to the controller
// simulator: an edit, a Load and a Read Flash are each one named step, taken
// back and again by the desktop's keys from wherever the focus is, and neither
// key sends anything to the controller.
#include "app/PageFields.h"
#include "profiles/Profiles.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "settings/FieldCatalogue.h"
#include "support/SimWindow.h"

#include <QAction>
#include <QTemporaryDir>

namespace {
// The controller's Pedal Assist block: a start current of 12 where the pages
// start with another.
const QByteArray PAS = QByteArray::fromHex("03 05 19 0C 06 2A 2D 1E 05 28 4B");

// Presses the desktop's key for a standard command where the focus is.
void press(QKeySequence::StandardKey command) {
    const QKeyCombination key = QKeySequence(command)[0];
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
}

QString undoText(const QString &step) {
    return QStringLiteral("&Undo ") + step;
}
QString redoText(const QString &step) {
    return QStringLiteral("&Redo ") + step;
}
} // namespace

class tst_PageUndo : public QObject {
    Q_OBJECT

    std::unique_ptr<SimWindow> link;
    TMainForm *form = nullptr;
    QTemporaryDir dir;

private slots:
    void init() {
        link = std::make_unique<SimWindow>(QStringList{"--no-pacing"});
        QVERIFY2(link->start(), qPrintable(link->error));
        form = link->form;
        QVERIFY(!form->mnUndo->isEnabled());
    }
    void cleanup() { link.reset(); }

    // Typed, left, undone from the next field and redone; then an edit still
    // being typed is undone as a whole by the same key.
    void anEdit() {
        TNumberField *field = form->spePASStartCurr;
        const int before = field->value();
        const QString step =
            QStringLiteral("%1: %2 \u2192 15").arg(FieldTitle(FieldId::PASStartCurr)).arg(before);
        form->pctrlProfile->setCurrentIndex(int(Page::PedalAssist));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("15"));
        QTRY_COMPARE(form->mnUndo->text(), undoText(step));
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(!field->hasFocus());
        QTRY_VERIFY(form->isWindowModified());

        press(QKeySequence::Undo);
        QCOMPARE(field->value(), before);
        QCOMPARE(form->mnRedo->text(), redoText(step));
        // Back where the pages started: nothing left to save.
        QTRY_VERIFY(!form->isWindowModified());

        press(QKeySequence::Redo);
        QCOMPARE(field->value(), 15);
        QTRY_VERIFY(form->isWindowModified());

        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("17"));
        press(QKeySequence::Undo);
        QCOMPARE(field->text(), QStringLiteral("15"));
        QCOMPARE(form->mnUndo->text(), undoText(step));
    }

    // Undo takes the pages back and, with them, the profile in use before the
    // Load: Save cannot write the pages of before into city.el. Redo takes both
    // forward again.
    void aLoad() {
        Settings city;
        city.setRaw(FieldId::PASStartCurr, 12);
        city.setRaw(FieldId::BasCurrLim, 30);
        city.setLowBattery(QStringLiteral("10"));
        const QString file = dir.filePath(QStringLiteral("city.el"));
        SaveSettings(file, city);
        link->w->hooks.answerDialog = [&](const TFileDialog &) { return file; };
        const QMap<QString, QString> before = AllFields(*form);
        form->mnLoad->trigger();
        QVERIFY(link->w->messages.isEmpty());
        const QMap<QString, QString> loaded = AllFields(*form);
        QCOMPARE(form->mnUndo->text(), undoText(QStringLiteral("Load city.el")));

        const QString captionBefore = QStringLiteral("Tamsel - Quorvel Configuration Tool[*]");
        QCOMPARE(form->windowTitle(), QStringLiteral("Quorvel Configuration Tool - city.el[*]"));

        form->mnUndo->trigger();
        QCOMPARE(AllFields(*form), before);
        QCOMPARE(form->ActiveFile, QString());
        QVERIFY(!form->mnSave->isEnabled());
        QCOMPARE(form->windowTitle(), captionBefore);
        QTRY_VERIFY(!form->isWindowModified());
        QVERIFY(!form->mnUndo->isEnabled());

        form->mnRedo->trigger();
        QCOMPARE(AllFields(*form), loaded);
        QCOMPARE(form->ActiveFile, file);
        QVERIFY(form->mnSave->isEnabled());
        QCOMPARE(form->windowTitle(), QStringLiteral("Quorvel Configuration Tool - city.el[*]"));
        QTRY_VERIFY(!form->isWindowModified());

        // An edit after the Load, saved: undoing the edit keeps city.el in
        // use (it holds the edit now), so the pages count as edited against it.
        form->spePASStartCurr->setValue(15);
        form->mnSave->trigger();
        QTRY_VERIFY(!form->isWindowModified());
        form->mnUndo->trigger();
        QCOMPARE(form->ActiveFile, file);
        QTRY_VERIFY(form->isWindowModified());
    }

    // Read Flash's three blocks are one step; Undo and Redo send nothing.
    void aRead() {
        QVERIFY(link->sim.command("set pas " + PAS.toHex(' ')));
        QVERIFY2(link->connectLink(), qPrintable(link->error));
        const QMap<QString, QString> before = AllFields(*form);
        form->btnReadFlash->click();
        QVERIFY(link->awaitMessages(1));
        QCOMPARE(form->spePASStartCurr->value(), 12);
        const QMap<QString, QString> read = AllFields(*form);
        QCOMPARE(form->mnUndo->text(), undoText(QStringLiteral("Read Flash")));
        link->sim.clearFrames();

        form->mnUndo->trigger();
        QCOMPARE(AllFields(*form), before);
        QVERIFY(!form->mnUndo->isEnabled());
        QCOMPARE(form->mnRedo->text(), redoText(QStringLiteral("Read Flash")));
        form->mnRedo->trigger();
        QCOMPARE(AllFields(*form), read);

        // A request would be answered at once: one more to the line shows that
        // nothing went before it.
        form->btnPASRead->click();
        QVERIFY(link->awaitMessages(2));
        QCOMPARE(link->sim.frames(), QList<QByteArray>{BuildReadRequest(blkPAS)});
    }
};

QTEST_MAIN(tst_PageUndo)
#include "tst_PageUndo.moc"
