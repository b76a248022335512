// Every label of the window beside its field, at the scale the test runs at
// (CTest runs it at QT_SCALE_FACTOR 1, 1.5 and 2): the label shows its whole
// text and its rectangle does not reach into its field's.
#include "app/Accessibility.h"
#include "app/Main.h"
#include "desktop/ThemeManager.h"
#include "support/TestHooks.h"

#include <QLabel>
#include <QTest>

class TestLabelsFit : public QObject {
    Q_OBJECT

private slots:
    void labelsClearTheirFields() {
        TestHooks hooks; // no window here reaches a person or the desktop
        QVERIFY(ApplyTheme(*qApp, QStringLiteral("Emerald Light Slate")));
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        int checked = 0;
        for (const LabelledField &entry : LabelledFields()) {
            if (!entry.label)
                continue; // a level's speed limit: its row's label stands before its current limit
            auto *field = form.findChild<QWidget *>(QLatin1String(entry.field));
            auto *label = form.findChild<QLabel *>(QLatin1String(entry.label));
            QVERIFY2(field && label, entry.field);
            const QString what =
                QStringLiteral("%1 at scale %2: label %3, field %4")
                    .arg(label->text(), qEnvironmentVariable("QT_SCALE_FACTOR", "1"))
                    .arg(QDebug::toString(label->geometry()), QDebug::toString(field->geometry()));
            const QRect text = label->fontMetrics().boundingRect(label->text());
            QVERIFY2(label->contentsRect().width() >=
                             label->fontMetrics().horizontalAdvance(label->text().trimmed()) &&
                         label->contentsRect().height() >= text.height() - 2,
                     qPrintable(QStringLiteral("clipped: ") + what));
            if (label->parentWidget() == field->parentWidget())
                QVERIFY2(!label->geometry().intersects(field->geometry()),
                         qPrintable(QStringLiteral("overlaps: ") + what));
            ++checked;
        }
        QVERIFY(checked > 30);
    }
};

QTEST_MAIN(TestLabelsFit)
#include "tst_LabelsFit.moc"
