// Help.pdf as the build leaves it beside the program, and the guide it is made
// from: a real PDF of several pages whose text layer holds the guide's text
// once, in order, with the version on the title page; and a guide that names
// every control the technician meets on the pages and the panel.
#include "app/Main.h"
#include "support/TestHooks.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

namespace {
// The text layer of Help.pdf as a reader of PDF finds it, one string per page.
QStringList pdfPages(const QStringList &arguments) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        qFatal("pdftotext is missing (poppler-utils; scripts/setup installs it)");
    QProcess reader;
    reader.start(tool, QStringList(arguments) << QStringLiteral(HELP_PDF) << QStringLiteral("-"));
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        qFatal("pdftotext failed: %s", reader.readAllStandardError().constData());
    QStringList pages = QString::fromUtf8(reader.readAllStandardOutput())
                            .normalized(QString::NormalizationForm_KC) // ligatures as letters
                            .split(QLatin1Char('\f'));
    if (pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A page's lines of the guide: without blank lines, the running title above
// and the page number below.
QStringList bodyLines(const QString &page, const QString &title) {
    QStringList lines;
    for (const QString &line : page.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    if (!lines.isEmpty() && lines.first() == title)
        lines.removeFirst();
    static const QRegularExpression number(QStringLiteral("^Page \\d+ of \\d+$"));
    if (!lines.isEmpty() && number.match(lines.last()).hasMatch())
        lines.removeLast();
    return lines;
}

// How often each word occurs in text, in small letters: every run of letters,
// or, with plainOnly, only the words between blanks that are letters alone
// (punctuation around them aside).
QMap<QString, int> wordCounts(const QString &text, bool plainOnly = false) {
    static const QRegularExpression run(QStringLiteral("\\p{L}+"));
    static const QRegularExpression plain(QStringLiteral("^\\W*(\\p{L}+)\\W*$"));
    QMap<QString, int> counts;
    const QString kept = text.normalized(QString::NormalizationForm_KC).toLower();
    if (!plainOnly) {
        for (const QRegularExpressionMatch &m : run.globalMatch(kept))
            ++counts[m.captured()];
        return counts;
    }
    for (const QString &chunk : kept.split(QRegularExpression(QStringLiteral("\\s+")))) {
        const QRegularExpressionMatch m = plain.match(chunk);
        if (m.hasMatch())
            ++counts[m.captured(1)];
    }
    return counts;
}

QString guideHtml() {
    QFile source(QStringLiteral(HELP_SOURCE));
    if (!source.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", HELP_SOURCE);
    return QString::fromUtf8(source.readAll());
}
} // namespace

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

    // Each line of the guide is on one page only: a page begins with its own
    // line, not again with the line that ended the page before.
    void noLineRepeatedAcrossAPageBreak() {
        QTextDocument guide;
        guide.setHtml(guideHtml());
        const QString title = guide.metaInformation(QTextDocument::DocumentTitle);
        const QStringList pages = pdfPages({QStringLiteral("-layout")});
        QVERIFY(pages.size() >= 6);
        for (int i = 1; i < pages.size(); ++i) {
            const QStringList before = bodyLines(pages[i - 1], title);
            const QStringList page = bodyLines(pages[i], title);
            QVERIFY2(!before.isEmpty() && !page.isEmpty(), qPrintable(QString::number(i + 1)));
            QVERIFY2(page.first() != before.last(),
                     qPrintable(QStringLiteral("page %1 begins with the last line of page %2: %3")
                                    .arg(i + 1)
                                    .arg(i)
                                    .arg(page.first())));
        }
    }

    // The text layer holds every word of the guide as often as the guide
    // does: no line is lost at a page break. (It holds a little more: list
    // numbers, a table's heading again on the next page, the page frames.)
    // Plain words are counted; a path or a name with a hyphen may be broken
    // at the end of a line.
    void textLayerHoldsEveryWord() {
        QTextDocument guide;
        guide.setHtml(
            guideHtml().replace(QStringLiteral("@VERSION@"), QStringLiteral(QUORVEL_VERSION)));
        const QMap<QString, int> printed = wordCounts(pdfPages({}).join(QLatin1Char('\n')));
        const QMap<QString, int> words = wordCounts(guide.toPlainText(), true);
        QVERIFY(words.size() > 500);
        QStringList missing;
        for (auto word = words.begin(); word != words.end(); ++word)
            if (printed.value(word.key()) < word.value())
                missing << QStringLiteral("%1 (%2 of %3)")
                               .arg(word.key())
                               .arg(printed.value(word.key()))
                               .arg(word.value());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    void titlePageNamesTheVersion() {
        const QStringList pages = pdfPages(
            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1")});
        QVERIFY(pages.first().simplified().contains(QStringLiteral("Version " QUORVEL_VERSION)));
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
