// Help.pdf as the build leaves it beside the program, and the guide it is made
// from: a real PDF of several pages whose text layer holds the guide's text
// once, in order, with the version on the title page; and a guide that names
// every control the technician meets on the pages and the panel.
#include "FieldTables.h"
#include "app/Main.h"
#include "link/OutcomeText.h"
#include "protocol/Frames.h"
#include "protocol/WriteAcknowledgements.h"
#include "support/TestHooks.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>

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

// An entry of the guide's index of messages: the message, "..." where it
// fills something in, and the titles of the boxes (or quorvel) that show it.
struct IndexEntry {
    QString message;
    QStringList where;
};

QString plainText(const QString &html) {
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

QList<IndexEntry> messageIndex(const QString &guide) {
    const qsizetype start = guide.indexOf(QStringLiteral("id=\"message-index\""));
    const QString table =
        guide.mid(start, guide.indexOf(QStringLiteral("</table>"), start) - start);
    static const QRegularExpression row(
        QStringLiteral("<tr><td class=\"msg\">(.*?)</td><td>(.*?)</td>"),
        QRegularExpression::DotMatchesEverythingOption);
    QList<IndexEntry> entries;
    for (const QRegularExpressionMatch &m : row.globalMatch(table))
        entries.append(
            {plainText(m.captured(1)), plainText(m.captured(2)).split(QStringLiteral("; "))});
    return entries;
}

// The message as a pattern of the texts it stands for: "..." stands for anything.
QRegularExpression patternOf(const QString &message) {
    QStringList pieces;
    for (const QString &piece : message.split(QStringLiteral("...")))
        pieces << QRegularExpression::escape(piece.trimmed());
    return QRegularExpression(QStringLiteral("^") + pieces.join(QStringLiteral(".*")) +
                                  QStringLiteral("$"),
                              QRegularExpression::DotMatchesEverythingOption);
}

// The folders of the programs' own sources, whose messages the index lists.
const QStringList SourceFolders = {"app",      "desktop", "cli",    "link",  "protocol",
                                   "profiles", "backups", "record", "marks", "serial",
                                   "settings", "system",  "demo"};

QStringList sourceFiles() {
    QStringList files;
    for (const QString &folder : SourceFolders) {
        QDirIterator it(QStringLiteral(SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

QString readText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// Every string literal of the sources, those written one after the other
// joined, with their escapes read.
QStringList sourceLiterals() {
    static const QRegularExpression character(QStringLiteral("'(?:\\\\.|[^'\\\\\n])'"));
    static const QRegularExpression run(
        QStringLiteral("\"(?:[^\"\\\\\n]|\\\\.)*\"(?:\\s*\"(?:[^\"\\\\\n]|\\\\.)*\")*"));
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\n]|\\\\.)*)\""));
    static const QRegularExpression escape(QStringLiteral("\\\\(.)"));
    QStringList literals;
    for (const QString &path : sourceFiles()) {
        const QString code = readText(path).replace(character, QStringLiteral("' '"));
        for (const QRegularExpressionMatch &r : run.globalMatch(code)) {
            QString joined;
            for (const QRegularExpressionMatch &l : literal.globalMatch(r.captured()))
                joined += l.captured(1);
            joined.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            literals << joined.replace(escape, QStringLiteral("\\1"));
        }
    }
    return literals;
}

// The guide as make-help reads it: with the tables of the pages' fields made
// from the catalogue.
QString guideHtml() {
    QFile source(QStringLiteral(HELP_SOURCE));
    if (!source.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", HELP_SOURCE);
    QStringList missing;
    const QString guide = WithFieldTables(QString::fromUtf8(source.readAll()), missing);
    if (!missing.isEmpty())
        qFatal("the guide lacks %s", qPrintable(missing.join(QStringLiteral(", "))));
    return guide;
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
        // The places make-help fills in (the version, the tables of the
        // fields) are left out; what it puts there is more than they say.
        static const QRegularExpression place(QStringLiteral("@[^@\\s][^@\\n]*@"));
        QTextDocument guide;
        guide.setHtml(guideHtml().remove(place));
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

    // Each message of the index is worded as the sources word it: every part
    // between the "..." and between its sentences is in a string of the
    // sources (the general error box adds a full stop).
    void messageIndexQuotesTheSources() {
        const QList<IndexEntry> entries = messageIndex(guideHtml());
        QVERIFY(entries.size() > 60);
        const QStringList literals = sourceLiterals();
        static const QRegularExpression sentences(QStringLiteral("\\.\\s+|\\n"));
        for (const IndexEntry &entry : entries)
            for (const QString &gap : entry.message.split(QStringLiteral("...")))
                for (QString part : gap.split(sentences)) {
                    // Quotes around what is filled in belong to the text around it.
                    part = part.trimmed();
                    while (!part.isEmpty() && (part.front() == u'"' || part.front() == u'\''))
                        part.remove(0, 1);
                    while (!part.isEmpty() &&
                           (part.back() == u'"' || part.back() == u'\'' || part.back() == u'.'))
                        part.chop(1);
                    if (part.size() < 4)
                        continue;
                    const bool found =
                        std::any_of(literals.cbegin(), literals.cend(),
                                    [&](const QString &l) { return l.contains(part); });
                    QVERIFY2(found, qPrintable(QStringLiteral("\"%1\" of the index entry \"%2\" is "
                                                              "in no string of the sources")
                                                   .arg(part, entry.message)));
                }
    }

    // Every text an operation can end with, and every rejection of the
    // controller, has its entry in the index.
    void messageIndexHoldsEveryOutcome() {
        QList<QRegularExpression> patterns;
        for (const IndexEntry &entry : messageIndex(guideHtml()))
            patterns << patternOf(entry.message);
        auto listed = [&](const QString &text) {
            return std::any_of(
                patterns.cbegin(), patterns.cend(),
                [&](const QRegularExpression &p) { return p.match(text).hasMatch(); });
        };
        using Kind = LinkOutcome::Kind;
        const Kind kinds[] = {Kind::Done,     Kind::ReadBackDiffers, Kind::Unacknowledged,
                              Kind::NoAnswer, Kind::NotSent,         Kind::LineLost,
                              Kind::PortLost, Kind::BackupFailed,    Kind::RecordFailed};
        const int ops[] = {opReadPage, opWritePage, opReadAll, opWriteAll, opConnect, opFetch};
        const LinkStep steps[] = {LinkStep::Request,  LinkStep::Backup, LinkStep::Review,
                                  LinkStep::ReadBack, LinkStep::Fetch,  LinkStep::Confirm};
        using B = BlockWrite;
        const std::array<B, 3> writes[] = {{B::Stored, B::Stored, B::Stored},
                                           {B::Stored, B::Unknown, B::NotSent},
                                           {B::NotStored, B::NotSent, B::NotSent}};
        QSet<QString> texts;
        for (const Kind kind : kinds)
            for (const int op : ops)
                for (const LinkStep step : steps)
                    for (const std::uint8_t block : {blkBasic, blkPAS, blkThrottle})
                        // The backup and the review come before the first write.
                        for (int done = 0;
                             done <= (step == LinkStep::Backup || step == LinkStep::Review ? 0 : 3);
                             ++done)
                            for (const auto &w : writes)
                                for (int variant = 0; variant < 12; ++variant) {
                                    LinkOutcome o;
                                    o.kind = kind;
                                    o.op = op;
                                    o.step = step;
                                    o.block = block;
                                    o.blocksDone = done;
                                    o.writes = w;
                                    o.mismatches = {{FieldId::PASStartCurr, "12", "15"}};
                                    o.unacknowledged = variant % 2
                                                           ? LinkOutcome::Unacknowledged::Garbled
                                                           : LinkOutcome::Unacknowledged::Silent;
                                    o.stored = variant / 2 % 3 == 0
                                                   ? std::nullopt
                                                   : std::optional<bool>(variant / 2 % 3 == 1);
                                    o.checkFailed = variant >= 6;
                                    o.index = 0x33;
                                    if (kind == Kind::BackupFailed)
                                        o.reason = "The backup could not be saved in /b: the "
                                                   "folder cannot be made.";
                                    if (kind == Kind::RecordFailed)
                                        o.reason = "The service record could not be written in "
                                                   "/r: error 28.";
                                    if (kind == Kind::PortLost && variant % 2)
                                        o.reason = "Permission denied";
                                    if (BoxOf(o) != OutcomeBox::None &&
                                        !OutcomeMessage(o).isEmpty())
                                        texts.insert(OutcomeMessage(o));
                                }
        for (const std::uint8_t block : {blkBasic, blkPAS, blkThrottle})
            for (const Rejection &r : RejectionsOf(block))
                texts.insert(QString::fromLatin1(r.message));
        QVERIFY(texts.size() > 100);
        for (const QString &text : std::as_const(texts))
            QVERIFY2(listed(text), qPrintable(QStringLiteral("no entry of the index of messages "
                                                             "holds: ") +
                                              text));
    }

    // Every title of a message box in the sources is named in the index.
    void messageIndexNamesEveryBoxTitle() {
        QSet<QString> named;
        for (const IndexEntry &entry : messageIndex(guideHtml()))
            for (const QString &where : entry.where)
                named.insert(where);
        static const QRegularExpression title(
            QStringLiteral("(?:ShowMessage\\(\\s*\\{|MessageRequest\\s+\\w+\\s*\\{)[^,;]*,\\s*"
                           "QStringLiteral\\(\"([^\"]+)\"\\)|\\.caption\\s*=\\s*QStringLiteral\\("
                           "\"([^\"]+)\"\\)"));
        int titles = 0;
        for (const QString &path : sourceFiles())
            for (const QRegularExpressionMatch &m : title.globalMatch(readText(path))) {
                const QString caption = m.captured(1) + m.captured(2);
                ++titles;
                QVERIFY2(named.contains(caption),
                         qPrintable(QStringLiteral("the message box \"%1\" of %2 is named in no "
                                                   "entry of the index of messages")
                                        .arg(caption, path)));
            }
        QVERIFY(titles >= 10);
    }

    void guideNamesEveryControl() {
        QTextDocument guide;
        guide.setHtml(guideHtml());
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
