// Help.pdf as the build leaves it beside the program, and the guide it is made
// from: a real PDF of several pages, and a guide that names every control the
// technician meets on the pages and the panel.
#include "app/Main.h"
#include "support/TestHooks.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

class TestHelpPdf : public QObject {
    Q_OBJECT
    TestHooks hooks; // no window here reaches a person or the desktop

private slots:
    void pdfBesideTheProgramHasSeveralPages() {
        QFile pdf(QStringLiteral(HELP_PDF));
        QVERIFY2(pdf.open(QIODevice::ReadOnly), HELP_PDF);
        const QByteArray data = pdf.readAll();
        QVERIFY(data.startsWith("%PDF-1."));
        QVERIFY(data.trimmed().endsWith("%%EOF"));
        const qsizetype pages = QString::fromLatin1(data).count(
            QRegularExpression(QStringLiteral("/Type\\s*/Page\\b")));
        QVERIFY2(pages >= 6, qPrintable(QString::number(pages)));
        QVERIFY(data.size() > 50 * 1024);
    }

    void guideNamesEveryControl() {
        QFile source(QStringLiteral(HELP_SOURCE));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QTextDocument guide;
        guide.setHtml(QString::fromUtf8(source.readAll()));
        const QString text = guide.toPlainText().simplified();

        TMainForm form;
        QStringList names;
        auto add = [&names](QString caption) {
            caption.remove(QLatin1Char('&'));
            caption = caption.trimmed();
            if (caption.endsWith(QLatin1Char(':')))
                caption.chop(1);
            names << caption;
        };
        // The ten assist rows are described together, as Assist 0 to Assist 9.
        const QRegularExpression middleLevels(QStringLiteral("^lbBasAssist[1-8]$"));
        for (const QLabel *label : form.findChildren<QLabel *>())
            if (!label->text().isEmpty() && !label->objectName().contains(middleLevels))
                add(label->text());
        for (const QGroupBox *group : form.findChildren<QGroupBox *>())
            add(group->title());
        for (const QPushButton *button : form.findChildren<QPushButton *>())
            add(button->text());
        for (int page = 0; page < form.pctrlProfile->count(); ++page)
            add(form.pctrlProfile->tabText(page));
        for (const QAction *item : form.findChildren<QAction *>())
            if (!item->text().isEmpty())
                add(item->text());
        QVERIFY2(names.size() > 50, qPrintable(names.join(QLatin1Char('|'))));

        for (const QString &name : std::as_const(names))
            QVERIFY2(text.contains(name, Qt::CaseInsensitive), qPrintable(name));
    }
};

QTEST_MAIN(TestHelpPdf)
#include "tst_HelpPdf.moc"
