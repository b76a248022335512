// The marks beside the pages' fields, through the real window: a field that
// differs from what the controller holds once its block was read (against the
// controller simulator), and a field a profile load gave its default.
#include "settings/FieldCatalogue.h"
#include "support/SimWindow.h"

#include "app/Accessibility.h"
#include "app/PageFields.h"
#include "app/TFieldMark.h"
#include "profiles/Profiles.h"
#include "profiles/WholeFile.h"
#include "settings/FieldExplanations.h"

#include <QAccessible>
#include <QTemporaryDir>

namespace {
using F = FieldId;

// The controller's Pedal Assist block: a start current of 12 (data byte 3).
const QByteArray PAS = QByteArray::fromHex("03 05 19 0C 06 2A 2D 1E 05 28 4B");

TFieldMark *markOf(const TMainForm &form, FieldId field) {
    return form.FieldMarkWidgets[Index(field)];
}

// The fields that carry a mark of kind.
QList<FieldId> marked(const TMainForm &form, MarkKind kind) {
    QList<FieldId> fields;
    for (const FieldInfo &f : Catalogue)
        if (markOf(form, f.id)->kind() == kind)
            fields << f.id;
    return fields;
}

QString description(QWidget *field) {
    return QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description);
}

// Types text into a number field as the user does, replacing its content.
void type(TNumberField *field, const QString &text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}
} // namespace

class MarksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SimWindow> link;

private slots:
    void cleanup() { link.reset(); }

    // A changed field is marked with the controller's value as its hint, beside
    // the field and without moving it, until the page and the controller agree
    // again, or nothing is known of the controller any more.
    void changedMarkClears_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("edited back") << "edit";
        QTest::newRow("read again") << "read";
        QTest::newRow("written") << "write";
        QTest::newRow("disconnected") << "disconnect";
    }
    void changedMarkClears() {
        QFETCH(QString, how);
        link = std::make_unique<SimWindow>(QStringList{"--no-pacing"});
        QVERIFY2(link->start(), qPrintable(link->error));
        QVERIFY(link->sim.command("set pas " + PAS.toHex(' ')));
        TMainForm &form = *link->form;
        QTemporaryDir backups;
        form.backupFolder = backups.path();
        QVERIFY2(link->connectLink(), qPrintable(link->error));
        form.pctrlProfile->setCurrentIndex(1);
        // Before any read nothing is known to differ.
        type(form.speBasCurrLim, "20");
        form.btnPASRead->click();
        QVERIFY(link->awaitMessages(1));
        QTRY_VERIFY(!form.TimerMarks->isActive());
        QCOMPARE(marked(form, MarkKind::Changed), QList<FieldId>());

        const QRect fieldAt = form.spePASStartCurr->geometry();
        type(form.spePASStartCurr, "15");
        QTRY_COMPARE(marked(form, MarkKind::Changed), QList<FieldId>{F::PASStartCurr});
        TFieldMark *mark = markOf(form, F::PASStartCurr);
        const QString held = QStringLiteral("The controller holds 12 %.");
        QCOMPARE(mark->toolTip(), held);
        QCOMPARE(description(form.spePASStartCurr), FieldDescription(F::PASStartCurr, held));
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->parentWidget(), form.tabPedalAssist);
        QVERIFY(!mark->geometry().intersects(fieldAt));
        QCOMPARE(form.spePASStartCurr->geometry(), fieldAt);
        QCOMPARE(mark->focusPolicy(), Qt::NoFocus);

        if (how == "edit") {
            type(form.spePASStartCurr, "12");
        } else if (how == "read") {
            form.btnPASRead->click();
            QVERIFY(link->awaitMessages(2));
        } else if (how == "write") {
            form.btnPASWrite->click();
            QVERIFY(link->awaitMessages(2));
            QVERIFY(link->w->texts().last().startsWith(
                QStringLiteral("Pedal Assist flash write successful")));
        } else {
            form.btnPortDisconnect->click();
        }

        // (The backup before the write reads the other blocks, whose fields may
        // then differ: only this page's count.)
        QTRY_VERIFY(!form.TimerMarks->isActive());
        for (FieldId field : marked(form, MarkKind::Changed))
            QVERIFY2(Info(field).page != Page::PedalAssist, qPrintable(FieldTitle(field)));
        QVERIFY(!mark->isVisible());
        // The field explains itself still.
        QCOMPARE(description(form.spePASStartCurr), Explanation(F::PASStartCurr));
        QCOMPARE(form.spePASStartCurr->toolTip(), Explanation(F::PASStartCurr));
    }

    // A byte the pages cannot show (a wheel of 28.5") is marked as soon as it is
    // read, though the page was not touched: a write would change it. Once
    // written and read back, the controller holds what the page shows.
    void byteThePageCannotShowIsMarked() {
        link = std::make_unique<SimWindow>(
            QStringList{"--no-pacing", "--voltage-class", "1", "--max-current", "30"});
        QVERIFY2(link->start(), qPrintable(link->error));
        QVERIFY(link->sim.command("set basic 1E 14 00 11 13 2D 37 41 4B 55 5F 64 00 1E 28 32 3C "
                                  "46 50 5A 64 64 39 4A"));
        TMainForm &form = *link->form;
        QTemporaryDir backups;
        form.backupFolder = backups.path();
        QVERIFY2(link->connectLink(), qPrintable(link->error));
        form.btnBasRead->click();
        QVERIFY(link->awaitMessages(1));
        QTRY_VERIFY(!form.TimerMarks->isActive());
        QCOMPARE(marked(form, MarkKind::Changed), QList<FieldId>{F::BasWheelDiam});
        const QString hint = QStringLiteral("The controller holds byte 57 here, which this field "
                                            "cannot show; a write sends what the field shows.");
        QCOMPARE(markOf(form, F::BasWheelDiam)->toolTip(), hint);
        QCOMPARE(description(form.cbbBasWheelDiam), FieldDescription(F::BasWheelDiam, hint));

        form.btnBasWrite->click();
        QVERIFY(link->awaitMessages(2));
        QVERIFY(link->w->texts().last().startsWith(QStringLiteral("Basic flash write successful")));
        QTRY_VERIFY(!form.TimerMarks->isActive());
        // (The backup read the other blocks, whose pages may differ.)
        for (FieldId field : marked(form, MarkKind::Changed))
            QVERIFY2(Info(field).page != Page::Basic, qPrintable(FieldTitle(field)));
    }

    // A profile that lacks a key, or holds no number for one, leaves those
    // fields at their defaults: they are marked until edited or until the next load.
    void defaultedKeysMarkedUntilEditedOrLoaded() {
        QTemporaryDir dir;
        const QString full = dir.filePath("full.el"), lacking = dir.filePath("lacking.el");
        Settings profile;
        profile.setLowBattery(QStringLiteral("40"));
        SaveSettings(full, profile);
        QByteArray content = ReadWholeFile(full).content;
        // Pedal Assist's start current goes (Throttle Handle's, further down, stays),
        // and its keep current holds no number.
        content.remove(content.indexOf("SC=1\r\n"), 6);
        content.replace("KC=1\r\n", "KC=many\r\n");
        SaveWholeFile(lacking, content);
        ShownWindow w;
        TMainForm &form = *w.form;
        QString answer;
        w.hooks.answerDialog = [&](const TFileDialog &) { return answer; };

        answer = lacking;
        form.mnLoad->trigger();
        QTRY_COMPARE(marked(form, MarkKind::Defaulted),
                     (QList<FieldId>{F::PASStartCurr, F::PASKeepCurr}));
        // One message lists the fields that took their default.
        QCOMPARE(w.messages.size(), 1);
        w.messages.clear();
        const QString hint = QStringLiteral("Not in the profile: the default was taken.");
        QCOMPARE(markOf(form, F::PASKeepCurr)->toolTip(), hint);
        QCOMPARE(description(form.spePASKeepCurr), FieldDescription(F::PASKeepCurr, hint));

        type(form.spePASKeepCurr, "50");
        QTRY_COMPARE(marked(form, MarkKind::Defaulted), QList<FieldId>{F::PASStartCurr});

        answer = full;
        form.mnLoad->trigger();
        QTRY_COMPARE(marked(form, MarkKind::Defaulted), QList<FieldId>());
        // A full profile loads without a word, but for the edited pages' question.
        for (const ShownMessage &m : w.messages)
            QCOMPARE(m.caption, QStringLiteral("Question"));
    }
};

QTEST_MAIN(MarksTest)
#include "tst_Marks.moc"
