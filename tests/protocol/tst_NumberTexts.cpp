// A number field that holds a text that is no whole number, through the real
// window against the controller simulator: it keeps the text when left and is
// marked at once, a write and Save refuse it naming it and show it with the
// focus, nothing is sent or saved, and Compare shows the text.
#include "settings/FieldCatalogue.h"
#include "support/SimWindow.h"

#include "app/PageFields.h"
#include "app/TCompareForm.h"
#include "app/TFieldMark.h"
#include "profiles/Profiles.h"

#include <QAccessible>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {
using F = FieldId;

// Types text into a number field as the user does, replacing its content.
void type(TNumberField *field, const QString &text) {
    // The page holding the field must be in front: a widget on a hidden page cannot take the
    // focus, and the wait below would run out.
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Clearing by Backspace matters for the empty text: keyClicks then sends no key, and the
    // selected old content would stay.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Leaves the field for the page's READ button, as Tab would.
void leave(TMainForm &form, TNumberField *field) {
    // BlockButtons is asked for the page now in front, so call this only while the field's page is
    // shown.
    QPushButton *elsewhere = form.BlockButtons(Page(form.pctrlProfile->currentIndex())).first;
    elsewhere->setFocus();
    QTRY_VERIFY(!field->hasFocus());
}

// A message recorded without a focus widget counts as not focused. The ancestor test accepts the
// focus on a child widget inside the field.
bool focused(const ShownMessage &m, QWidget *field) {
    return m.focus && (m.focus == field || field->isAncestorOf(m.focus));
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString description(QWidget *field) {
    return QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description);
}
} // namespace

// init and cleanup run around each data row, so each row has its own simulator and window. Only
// dir lasts for the whole class, which is why the Save rows write bike.el afresh before they use
// it.
class NumberTextsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SimWindow> link;
    // Taken from link by init for each new window; not to be used once cleanup has reset link.
    TMainForm *form = nullptr;
    QTemporaryDir dir;

private slots:
    // Connected, every block read, so that a field's mark and a write have
    // what the controller holds.
    void init() {
        link = std::make_unique<SimWindow>(QStringList{"--no-pacing"});
        QVERIFY2(link->start(), qPrintable(link->error));
        form = link->form;
        // A write makes a backup first, so the folder is set before a test can start one, and
        // backups stay inside the temporary directory.
        form->backupFolder = dir.filePath("Backups");
        QVERIFY2(link->connectLink(), qPrintable(link->error));
        form->btnReadFlash->click();
        QVERIFY(link->awaitMessages(1));
        QCOMPARE(link->w->texts(), QStringList{"Flash read successful"});
        // Messages and frames are emptied together so that the tests count from zero:
        // refusedAndNamed expects exactly one message and no frame at all.
        link->w->messages.clear();
        link->sim.clearFrames();
    }
    void cleanup() { link.reset(); }

    // The command is the object name of a button, or the word Save for the menu action, which is
    // reached in another way below.
    void refusedAndNamed_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("command");
        QTest::newRow("12.5, Basic WRITE") << "speBasCurrLim"
                                           << "12.5"
                                           << "btnBasWrite";
        QTest::newRow("2.9, Write Flash") << "speBasSpdMtrSig"
                                          << "2.9"
                                          << "btnWriteFlash";
        QTest::newRow("-1.5, Basic WRITE") << "speBasAssist3SpdLim"
                                           << "-1.5"
                                           << "btnBasWrite";
        QTest::newRow("lone minus, Pedal Assist WRITE") << "spePASStartCurr"
                                                        << "-"
                                                        << "btnPASWrite";
        QTest::newRow("empty, Write Flash") << "speThrStartCurr"
                                            << ""
                                            << "btnWriteFlash";
        // Digits only, yet above 2147483647, so it is treated like a text that is no whole number.
        QTest::newRow("beyond 32 bits, Throttle Handle WRITE") << "speThrEndVolt"
                                                               << "99999999999"
                                                               << "btnThrWrite";
        QTest::newRow("12.5, Save") << "speBasCurrLim"
                                    << "12.5"
                                    << "Save";
        QTest::newRow("lone minus, Save") << "spePASStopDelay"
                                          << "-"
                                          << "Save";
    }
    void refusedAndNamed() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, command);
        auto *widget = form->findChild<TNumberField *>(field);
        QVERIFY(widget);
        const FieldId id = *FieldNamed(field);
        TFieldMark *mark = form->FieldMarkWidgets[Index(id)];
        form->pctrlProfile->setCurrentIndex(int(Info(id).page));

        // Not marked while typed ("-" on the way to "-5"), marked once left.
        type(widget, text);
        // Once the timer has stopped no refresh is pending, so the next check sees the mark that
        // belongs to the typed text.
        QTRY_VERIFY(!form->TimerMarks->isActive());
        QVERIFY(mark->kind() != MarkKind::NonNumber);
        leave(*form, widget);
        QTRY_COMPARE(mark->kind(), MarkKind::NonNumber);
        QCOMPARE(widget->text(), text);
        const QString sentence = QStringLiteral("\"%1\" holds \"%2\", which is not a whole number")
                                     .arg(FieldTitle(id), text);
        QVERIFY2(mark->toolTip().startsWith(sentence), qPrintable(mark->toolTip()));
        QVERIFY(mark->isVisible());
        QVERIFY2(description(widget).contains(sentence), qPrintable(description(widget)));

        // From another page: the refusal shows the field's page with the field focused.
        const int elsewhere = Info(id).page == Page::Basic ? 2 : 0;
        // Fields of Basic go to index 2 and the others to index 0. Were the field's page already
        // in front, the later check of shown.page would prove nothing.
        form->pctrlProfile->setCurrentIndex(elsewhere);
        const QString profile = dir.filePath("bike.el");
        QByteArray before;
        if (command == "Save") {
            Settings saved = CaptureSettings(*form);
            // The 5 replaces the text taken over from the page, so the file is a valid earlier
            // profile that differs from what the window holds, and a save that went through would
            // show.
            saved.set(id, 5);
            SaveSettings(profile, saved);
            before = contentOf(profile);
            form->ActiveFile = profile;
            // No profile was loaded here, so the action is enabled by hand: a disabled action
            // ignores trigger().
            form->mnSave->setEnabled(true);
            form->mnSave->trigger();
        } else {
            // The button may sit on a page that is not in front; click() needs it enabled, not
            // visible.
            form->findChild<QPushButton *>(command)->click();
        }
        QVERIFY(link->awaitMessages(1));
        const ShownMessage &shown = link->w->messages.first();
        const QString expected = (command == "Save" ? QStringLiteral("The profile was not saved: ")
                                                    : QStringLiteral("Nothing was sent: ")) +
                                 sentence + u'.';
        QCOMPARE(shown.text, expected);
        QCOMPARE(shown.caption, QCoreApplication::applicationName());
        QCOMPARE(shown.page, int(Info(id).page));
        QVERIFY(focused(shown, widget));
        // One refusal only, also for Write Flash, which covers more than one block.
        QCOMPARE(link->w->messages.size(), 1);
        QCOMPARE(form->next_op, int(opIdle));
        // Frames were cleared in init, so this also shows that no backup read went out before the
        // refusal.
        QCOMPARE(link->sim.frames(), QList<QByteArray>());
        if (command == "Save")
            QCOMPARE(contentOf(profile), before);
        QCOMPARE(widget->text(), text);
    }

    // Compare shows the text as it stands, as differing from the controller.
    void compareShowsTheText() {
        type(form->speBasCurrLim, QStringLiteral("12.5"));
        leave(*form, form->speBasCurrLim);
        form->mnCompare->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(form->CompareForm && form->CompareForm->isVisible(),
                                 FailureBoundMs);
        const QTableWidget &table = *form->CompareForm->tblCompare;
        // Stays -1 when no row has the title, and the check after the loop stops the test before
        // item() is asked for that row.
        int row = -1;
        for (int r = 0; r < table.rowCount(); ++r)
            if (table.item(r, TCompareForm::ColField)->text() == FieldTitle(F::BasCurrLim))
                row = r;
        QVERIFY(row >= 0);
        QCOMPARE(table.item(row, TCompareForm::ColPages)->text(), QStringLiteral("12.5"));
        // An item without a background of its own has NoBrush, so another style means that the
        // cell is highlighted.
        QVERIFY(table.item(row, TCompareForm::ColController)->background().style() != Qt::NoBrush);
    }
};

QTEST_MAIN(NumberTextsTest)
#include "tst_NumberTexts.moc"
