// File > Compare... through the real window: the pages against a profile file
// without a controller, and against the controller simulator, whose blocks not
// read yet are read for the comparison and never over the pages. Only the rows
// that differ are shown at first; rows ticked are taken into the pages.
#include "settings/FieldCatalogue.h"
#include "support/FieldSets.h"
#include "support/SimWindow.h"

#include "app/PageFields.h"
#include "app/TCompareForm.h"
#include "profiles/Profiles.h"
#include "protocol/Frames.h"
#include "settings/FieldExplanations.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {
using F = FieldId;

const QByteArray Basic =
    QByteArray::fromHex("28 16 05 0F 19 23 2D 37 41 4B 55 5F 0A 14 1E 28 32 3C 46 50 5A 63 38 4A");
// A start current of 12 (data byte 3).
const QByteArray PAS = QByteArray::fromHex("03 05 19 0C 06 2A 2D 1E 05 28 4B");
const QByteArray Throttle = QByteArray::fromHex("0E 2C 01 07 1E 28");

int rowOf(const QTableWidget &table, FieldId field) {
    for (int r = 0; r < table.rowCount(); ++r) {
        const QTableWidgetItem *title = table.item(r, TCompareForm::ColField);
        if ((title->flags() & Qt::ItemIsUserCheckable) &&
            title->data(Qt::UserRole).toInt() == int(field))
            return r;
    }
    qFatal("no row of %s", qPrintable(FieldTitle(field)));
}

QString text(const QTableWidget &table, FieldId field, int column) {
    return table.item(rowOf(table, field), column)->text();
}

// The fields whose cell in column is highlighted as differing from the pages.
QList<FieldId> highlighted(const QTableWidget &table, int column) {
    QList<FieldId> fields;
    for (const FieldInfo &f : Catalogue)
        if (table.item(rowOf(table, f.id), column)->background().style() != Qt::NoBrush)
            fields << f.id;
    return fields;
}

// The fields whose values in column are amber: the controller and the file
// differ from each other.
QList<FieldId> amber(const QTableWidget &table, int column) {
    QList<FieldId> fields;
    for (const FieldInfo &f : Catalogue)
        if (table.item(rowOf(table, f.id), column)->foreground().style() != Qt::NoBrush)
            fields << f.id;
    return fields;
}

// The rows shown: the fields' rows, and the header rows by their page's caption.
QStringList shownRows(const QTableWidget &table) {
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r)
        if (!table.isRowHidden(r))
            rows << table.item(r, TCompareForm::ColField)->text();
    return rows;
}

void tick(QTableWidget &table, FieldId field) {
    table.item(rowOf(table, field), TCompareForm::ColField)->setCheckState(Qt::Checked);
}
} // namespace

class CompareTest : public QObject {
    Q_OBJECT

private slots:
    // Without a controller the pages stand against a profile: the rows that
    // differ are highlighted, page by page, and a row ticked is taken into the
    // pages from the profile's column.
    void pagesAgainstAProfileWithoutController() {
        QTemporaryDir dir;
        ShownWindow w;
        TMainForm &form = *w.form;
        Settings profile = CaptureSettings(form);
        profile.setRaw(F::BasCurrLim, 20);
        profile.setRaw(F::PASStartCurr, 7);
        profile.setRaw(F::ThrMode, 1);
        const QString path = dir.filePath("other.el");
        SaveSettings(path, profile);
        w.hooks.answerDialog = [&](const TFileDialog &) { return path; };

        form.mnCompare->trigger();
        TCompareForm *compare = form.CompareForm;
        QVERIFY(compare && compare->isVisible());
        QTableWidget &table = *compare->tblCompare;
        QCOMPARE(table.rowCount(), int(FieldCount + PageCount));
        QCOMPARE(table.item(0, 0)->text(), QStringLiteral("Basic"));
        QCOMPARE(table.columnSpan(0, 0), int(TCompareForm::ColumnCount));
        QCOMPARE(text(table, F::PASStartCurr, TCompareForm::ColController),
                 QStringLiteral("not read"));
        QVERIFY(table.isColumnHidden(TCompareForm::ColProfile));
        QCOMPARE(compare->windowTitle(), QStringLiteral("Compare"));
        // Nothing differs yet: every row is shown.
        QVERIFY(!compare->chkOnlyDifferences->isChecked());
        QCOMPARE(shownRows(table).size(), int(FieldCount + PageCount));

        compare->btnCompareProfile->click();
        QVERIFY(!table.isColumnHidden(TCompareForm::ColProfile));
        QCOMPARE(compare->lbCompareProfile->text(), QStringLiteral("other.el"));
        QCOMPARE(compare->windowTitle(), QStringLiteral("Compare - file other.el"));
        QStringList columns;
        for (int c = 0; c < table.columnCount(); ++c)
            columns << table.horizontalHeaderItem(c)->text();
        QCOMPARE(columns,
                 (QStringList{"Field", "In the window", "In the controller", "In the file"}));
        // Now three rows differ: only they are shown, under their pages.
        QVERIFY(compare->chkOnlyDifferences->isChecked());
        const QStringList differing{"Basic",           FieldTitle(F::BasCurrLim),
                                    "Pedal Assist",    FieldTitle(F::PASStartCurr),
                                    "Throttle Handle", FieldTitle(F::ThrMode)};
        QCOMPARE(shownRows(table), differing);
        compare->chkOnlyDifferences->click();
        QCOMPARE(shownRows(table).size(), int(FieldCount + PageCount));
        compare->chkOnlyDifferences->click();
        QCOMPARE(shownRows(table), differing);
        // Tick all ticks the rows shown; tick none unticks every row.
        compare->btnTickAll->click();
        QCOMPARE(compare->chosen(), fields({F::BasCurrLim, F::PASStartCurr, F::ThrMode}));
        QVERIFY(compare->btnTakeProfile->isEnabled());
        compare->btnTickNone->click();
        QVERIFY(compare->chosen().none());
        QCOMPARE(highlighted(table, TCompareForm::ColProfile),
                 (QList<FieldId>{F::BasCurrLim, F::PASStartCurr, F::ThrMode}));
        QCOMPARE(highlighted(table, TCompareForm::ColController), QList<FieldId>());
        // A row's hints: what the field does, and the values in the field's unit.
        const int currentRow = rowOf(table, F::BasCurrLim);
        QCOMPARE(table.item(currentRow, TCompareForm::ColField)->toolTip(),
                 Explanation(F::BasCurrLim));
        QCOMPARE(table.item(currentRow, TCompareForm::ColProfile)->toolTip(),
                 QStringLiteral("20 A. Differs from the window: %1 A.")
                     .arg(form.speBasCurrLim->value()));
        QCOMPARE(text(table, F::ThrMode, TCompareForm::ColPages), QStringLiteral("Speed"));
        QCOMPARE(text(table, F::ThrMode, TCompareForm::ColProfile), QStringLiteral("Current"));

        const int currentLimit = form.speBasCurrLim->value();
        QVERIFY(!compare->btnTakeProfile->isEnabled());
        tick(table, F::PASStartCurr);
        tick(table, F::ThrMode);
        QVERIFY(compare->btnTakeProfile->isEnabled());
        QVERIFY(!compare->btnTakeController->isEnabled());
        compare->btnTakeProfile->click();

        QCOMPARE(form.spePASStartCurr->value(), 7);
        QCOMPARE(form.cbbThrMode->currentText(), QStringLiteral("Current"));
        QCOMPARE(form.speBasCurrLim->value(), currentLimit);
        QCOMPARE(highlighted(table, TCompareForm::ColProfile), QList<FieldId>{F::BasCurrLim});
        QVERIFY(compare->chosen().none());
        QCOMPARE(shownRows(table), (QStringList{"Basic", FieldTitle(F::BasCurrLim)}));
        QVERIFY(w.messages.isEmpty());
        compare->btnCompareClose->click();
        QVERIFY(!compare->isVisible());
    }

    // Connected, Compare reads the blocks this connection has not read yet into
    // what the controller holds, leaves the pages as they are, and shows them
    // against it; a ticked row takes the controller's value.
    void pagesAgainstTheController() {
        SimWindow link({"--no-pacing"});
        QVERIFY2(link.start(), qPrintable(link.error));
        QVERIFY(link.sim.command("set basic " + Basic.toHex(' ')));
        QVERIFY(link.sim.command("set pas " + PAS.toHex(' ')));
        QVERIFY(link.sim.command("set throttle " + Throttle.toHex(' ')));
        TMainForm &form = *link.form;
        QVERIFY2(link.connectLink(), qPrintable(link.error));
        form.btnPASRead->click();
        QVERIFY(link.awaitMessages(1));
        form.spePASStartCurr->setValue(15);
        const QMap<QString, QString> pages = AllFields(form);
        link.sim.clearFrames();

        form.mnCompare->trigger();

        QTRY_VERIFY_WITH_TIMEOUT(form.CompareForm && form.CompareForm->isVisible(), FailureBoundMs);
        QCOMPARE(link.sim.frames(),
                 (QList<QByteArray>{BuildReadRequest(blkBasic), BuildReadRequest(blkThrottle)}));
        QCOMPARE(AllFields(form), pages);
        QCOMPARE(link.w->messages.size(), 1);
        TCompareForm &compare = *form.CompareForm;
        QTableWidget &table = *compare.tblCompare;
        QVERIFY(table.isColumnHidden(TCompareForm::ColProfile));
        QCOMPARE(text(table, F::PASStartCurr, TCompareForm::ColController), QStringLiteral("12"));
        QCOMPARE(text(table, F::BasCurrLim, TCompareForm::ColController), QStringLiteral("22"));
        QCOMPARE(text(table, F::ThrMode, TCompareForm::ColController), QStringLiteral("Current"));
        QVERIFY(highlighted(table, TCompareForm::ColController).contains(F::PASStartCurr));
        QVERIFY(highlighted(table, TCompareForm::ColController).contains(F::ThrMode));

        const QString controller =
            QStringLiteral("controller %1 %2").arg(form.Identity.manufacturer, form.Identity.model);
        QCOMPARE(compare.windowTitle(), QStringLiteral("Compare - ") + controller);
        QVERIFY(compare.chkOnlyDifferences->isChecked());

        // A file that holds the controller's start current and the window's
        // throttle mode: both start currents differ from the window's, yet
        // agree; the throttle modes of the controller and the file differ.
        QTemporaryDir dir;
        Settings file = CaptureSettings(form);
        file.setRaw(F::PASStartCurr, 12);
        const QString path = dir.filePath("shop.el");
        SaveSettings(path, file);
        link.w->hooks.answerDialog = [&](const TFileDialog &) { return path; };
        compare.btnCompareProfile->click();
        QCOMPARE(compare.windowTitle(),
                 QStringLiteral("Compare - %1, file shop.el").arg(controller));
        QVERIFY(highlighted(table, TCompareForm::ColProfile).contains(F::PASStartCurr));
        QVERIFY(!highlighted(table, TCompareForm::ColProfile).contains(F::ThrMode));
        const QList<FieldId> sourcesDiffer = amber(table, TCompareForm::ColProfile);
        QVERIFY(sourcesDiffer.contains(F::ThrMode));
        QVERIFY(!sourcesDiffer.contains(F::PASStartCurr));
        QCOMPARE(amber(table, TCompareForm::ColController), sourcesDiffer);
        QVERIFY(shownRows(table).contains(FieldTitle(F::ThrMode)));

        tick(table, F::PASStartCurr);
        compare.btnTakeController->click();
        QCOMPARE(form.spePASStartCurr->value(), 12);
        QVERIFY(!highlighted(table, TCompareForm::ColController).contains(F::PASStartCurr));
        QCOMPARE(link.sim.frames().size(), 2);
    }
};

QTEST_MAIN(CompareTest)
#include "tst_Compare.moc"
