// The INI layer: what a read finds, what a write changes (and what it keeps),
// and that an update of the file happens whole or not at all.
#include "system/Exceptions.h"
#include "profiles/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// Each data slot feeds the test of the same name without _data. The helpers write() and read() are
// overloads of the two slots with those names; since they take arguments, QTest does not run them
// as tests.
class tst_IniFile : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files made by one test or row are still there for the
    // next. A test that needs a path to be absent has to remove it.
    QTemporaryDir dir;

    // Replaces the file if it exists and returns its full path. The file is not opened in text
    // mode, so the line ends reach the disk as given. A failure aborts the run, because a test on
    // a half-written fixture would prove nothing.
    QString write(const QString &name, const QByteArray &content) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write the fixture %s", qPrintable(path));
        return path;
    }
    // Returns an empty array for a file that cannot be opened, so a missing and an empty file look
    // the same to the caller. The write() test relies on that for its "new file" row.
    static QByteArray read(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // The value column is what ReadString returns; an empty one stands both for a key with nothing
    // after the = and for a key that is not found.
    void read_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        QTest::newRow("found") << QByteArray("[Basic]\r\nLC=40\r\n") << "Basic"
                               << "LC"
                               << "40";
        QTest::newRow("other letter case") << QByteArray("[bASIC]\r\nlc=40\r\n") << "Basic"
                                           << "LC"
                                           << "40";
        // Blanks go at both ends of the names and of the value, tabs included, but the one inside
        // "4 0" stays.
        QTest::newRow("blanks around names and value")
            << QByteArray("  [ Basic ]  \r\n \tLC  = 4 0 \t\r\n") << "Basic"
            << "LC"
            << "4 0";
        QTest::newRow("bare LF line ends") << QByteArray("[Basic]\nLC=40\n") << "Basic"
                                           << "LC"
                                           << "40";
        // Every CR before the LF has to go, not just one, or the value would come back as 40 with
        // a CR behind it.
        QTest::newRow("stray CR at the end of a line")
            << QByteArray("[Basic]\r\r\nLC=40\r\r\n") << "Basic"
            << "LC"
            << "40";
        QTest::newRow("last line without line end") << QByteArray("[Basic]\r\nLC=40") << "Basic"
                                                    << "LC"
                                                    << "40";
        // The three bytes of the mark stand before the [, so unless they are skipped the first
        // line does not look like a section header.
        QTest::newRow("UTF-8 mark before the first section")
            << QByteArray("\xEF\xBB\xBF[Basic]\r\nLC=40\r\n") << "Basic"
            << "LC"
            << "40";
        // The first = parts name and value; later ones belong to the value.
        QTest::newRow("value holding =") << QByteArray("[Basic]\r\nLC=a=b\r\n") << "Basic"
                                         << "LC"
                                         << "a=b";
        QTest::newRow("empty value") << QByteArray("[Basic]\r\nLC=\r\n") << "Basic"
                                     << "LC"
                                     << "";
        // The file does exist here: write() creates it with zero bytes.
        QTest::newRow("missing file content") << QByteArray() << "Basic"
                                              << "LC"
                                              << "";
        // LCX begins with LC, so this fails if names are compared by their beginning. The next row
        // does the same for section names.
        QTest::newRow("missing key") << QByteArray("[Basic]\r\nLCX=40\r\n") << "Basic"
                                     << "LC"
                                     << "";
        QTest::newRow("missing section") << QByteArray("[Basics]\r\nLC=40\r\n") << "Basic"
                                         << "LC"
                                         << "";
        QTest::newRow("key before any section") << QByteArray("LC=40\r\n[Basic]\r\n") << "Basic"
                                                << "LC"
                                                << "";
        // The search has to stop at the next header instead of running on to the first LC in the
        // file.
        QTest::newRow("key of the next section")
            << QByteArray("[Basic]\r\n[Other]\r\nLC=40\r\n") << "Basic"
            << "LC"
            << "";
        const QByteArray twoSections("[Pedal Assist]\r\nSC=5\r\n[Throttle Handle]\r\nSC=70\r\n");
        QTest::newRow("same key, first section") << twoSections << "Pedal Assist"
                                                 << "SC"
                                                 << "5";
        QTest::newRow("same key, second section") << twoSections << "Throttle Handle"
                                                  << "SC"
                                                  << "70";
        QTest::newRow("commented-out key")
            << QByteArray("[Basic]\r\n;LC=30\r\n# LC=31\r\nLC=40\r\n") << "Basic"
            << "LC"
            << "40";
        // The second key differs in letter case alone and so counts as the same key; the first one
        // wins.
        QTest::newRow("first of two keys") << QByteArray("[Basic]\r\nLC=40\r\nlc=50\r\n") << "Basic"
                                           << "LC"
                                           << "40";
        QTest::newRow("first of two sections")
            << QByteArray("[Basic]\r\nLC=40\r\n[Basic]\r\nLC=50\r\n") << "Basic"
            << "LC"
            << "40";
        // A line that opens with [ but has no ] is no header. [Basic] goes on below it, so WD=12
        // is still found there.
        QTest::newRow("key below a line with [ alone")
            << QByteArray("[Basic]\r\nLC=40\r\n[WD=1\r\nWD=12\r\n") << "Basic"
            << "WD"
            << "12";
        // The same line is no WD key either, since the [ is part of what stands before the =.
        QTest::newRow("line with [ alone holds no key of its name")
            << QByteArray("[Basic]\r\n[WD=1\r\n") << "Basic"
            << "WD"
            << "";
        // 3000 digits are stored and the first 2047 come back.
        QTest::newRow("long value cut at 2047")
            << QByteArray("[Basic]\r\nLC=" + QByteArray(3000, '7') + "\r\n") << "Basic"
            << "LC" << QString(2047, u'7');
    }
    void read() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(TIniFile(write(QStringLiteral("read.el"), content)).ReadString(section, key),
                 value);
    }

    // Each row is the file before and after one write of LC=40 into [Basic], compared byte by
    // byte, so untouched lines must keep their spelling, blanks and line ends.
    void write_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("new file") << QByteArray() << QByteArray("[Basic]\r\nLC=40\r\n");
        // The LC of [Other] stays 5, and the last line does not gain a line end.
        QTest::newRow("existing key changed in place, the rest kept")
            << QByteArray("; bike 7\r\n[Basic]\r\nX=1\r\nLC=30\r\ny = 2\r\n\r\n[Other]\r\nLC=5")
            << QByteArray("; bike 7\r\n[Basic]\r\nX=1\r\nLC=40\r\ny = 2\r\n\r\n[Other]\r\nLC=5");
        // The whole line is replaced by name=value in the caller's spelling, which drops the
        // blanks; the header keeps its lower case.
        QTest::newRow("existing key in other case and with blanks")
            << QByteArray("[basic]\r\n  lc = 30 \r\n") << QByteArray("[basic]\r\nLC=40\r\n");
        QTest::newRow("existing key keeps a bare LF")
            << QByteArray("[Basic]\nLC=30\nX=1\n") << QByteArray("[Basic]\nLC=40\nX=1\n");
        // The new line goes behind X=1, not at the end of the section, so that the blank line and
        // the comment stay next to the header they precede.
        QTest::newRow("missing key after the last key of its section")
            << QByteArray("[Basic]\r\nX=1\r\n\r\n; next\r\n[Other]\r\nY=2\r\n")
            << QByteArray("[Basic]\r\nX=1\r\nLC=40\r\n\r\n; next\r\n[Other]\r\nY=2\r\n");
        // With no key to follow, the line goes directly below the header, before the comment.
        QTest::newRow("missing key in a section without keys")
            << QByteArray("[Basic]\r\n; none yet\r\n[Other]\r\n")
            << QByteArray("[Basic]\r\nLC=40\r\n; none yet\r\n[Other]\r\n");
        // X=1 must first be given its line end, or the two keys would run together as X=1LC=40.
        QTest::newRow("missing key, section at the end without line end")
            << QByteArray("[Basic]\r\nX=1") << QByteArray("[Basic]\r\nX=1\r\nLC=40\r\n");
        QTest::newRow("missing section at the end")
            << QByteArray("[Other]\r\nY=2\r\n")
            << QByteArray("[Other]\r\nY=2\r\n[Basic]\r\nLC=40\r\n");
        QTest::newRow("missing section, file without line end")
            << QByteArray("; note") << QByteArray("; note\r\n[Basic]\r\nLC=40\r\n");
        QTest::newRow("key below a line with [ alone changed in place")
            << QByteArray("[Basic]\r\n[WD=1\r\nLC=30\r\n")
            << QByteArray("[Basic]\r\n[WD=1\r\nLC=40\r\n");
        QTest::newRow("missing key stays in the section of a line with [ alone")
            << QByteArray("[Basic]\r\nX=1\r\n[note\r\n[Other]\r\n")
            << QByteArray("[Basic]\r\nX=1\r\nLC=40\r\n[note\r\n[Other]\r\n");
        // A read looks in the first [Basic] alone, so the LC=5 of the second does not count as
        // present; changing that one would leave the new value unreadable.
        QTest::newRow("only the first of two sections")
            << QByteArray("[Basic]\r\nX=1\r\n[Basic]\r\nLC=5\r\n")
            << QByteArray("[Basic]\r\nX=1\r\nLC=40\r\n[Basic]\r\nLC=5\r\n");
    }
    void write() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString path = dir.filePath(QStringLiteral("write.el"));
        // The rows share one file name, so the file of the row before has to go; a row with an
        // empty before starts with no file at all.
        QFile::remove(path);
        if (!before.isEmpty())
            write(QStringLiteral("write.el"), before);

        TIniFile ini(path);
        ini.WriteString(QStringLiteral("Basic"), QStringLiteral("LC"), QStringLiteral("40"));
        QCOMPARE(read(path), before); // nothing reaches the file before the update
        ini.UpdateFile();
        QCOMPARE(read(path), after);
        // Reads through a new object, so the value must come from the disk, and with names in
        // lower case to show that letter case does not matter.
        QCOMPARE(TIniFile(path).ReadString(QStringLiteral("basic"), QStringLiteral("lc")),
                 QStringLiteral("40"));
    }

    // Several writes in a row, each read back at once: the lines the index keeps
    // track of must follow what was written before, in files whose lines repeat.
    void writesInARow_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("writes"); // section/key=value
        QTest::addColumn<QByteArray>("after");

        // The first [Basic] is empty, so LC goes between the two headers and the LC=5 below the
        // second stays.
        QTest::newRow("a header repeated at once opens a section that does not count")
            << QByteArray("[Basic]\r\n[Basic]\r\nLC=5\r\n") << QStringList{"Basic/LC=40"}
            << QByteArray("[Basic]\r\nLC=40\r\n[Basic]\r\nLC=5\r\n");
        // Four lines read x=1, so text alone does not tell them apart. LC=7 becomes 40 in place,
        // X=2 replaces the first x=1, and WD=3 goes behind the last one, below LC.
        QTest::newRow("a run of one key line, then the key written")
            << QByteArray("[Basic]\r\nx=1\r\nx=1\r\nx=1\r\nLC=7\r\nx=1\r\n")
            << QStringList{"Basic/LC=40", "Basic/X=2", "Basic/WD=3"}
            << QByteArray("[Basic]\r\nX=2\r\nx=1\r\nx=1\r\nLC=40\r\nx=1\r\nWD=3\r\n");
        QTest::newRow("a run to the end without line end")
            << QByteArray("[Basic]\r\nx=1\r\nx=1\r\nx=1") << QStringList{"Basic/LC=40"}
            << QByteArray("[Basic]\r\nx=1\r\nx=1\r\nx=1\r\nLC=40\r\n");
        // The writes switch between sections whose lines look alike. Adding TC to one must not be
        // placed by searching for the text SC=5 or a lone ; that the other holds too.
        QTest::newRow("the same lines in two sections")
            << QByteArray("[A]\r\nSC=5\r\n;\r\n[B]\r\nSC=5\r\n;\r\n")
            << QStringList{"B/SC=70", "A/SC=6", "B/TC=1", "A/TC=2"}
            << QByteArray("[A]\r\nSC=6\r\nTC=2\r\n;\r\n[B]\r\nSC=70\r\nTC=1\r\n;\r\n");
        // Y=4 has to go into [A], ahead of the [B] added just before. Then a/y=5 matches it
        // without regard to case and rewrites that very line, so one y=5 is left.
        QTest::newRow("keys added to a section added, then to the one before")
            << QByteArray("[A]\r\nX=1") << QStringList{"B/X=2", "B/Y=3", "A/Y=4", "a/y=5", "C/x=6"}
            << QByteArray("[A]\r\nX=1\r\ny=5\r\n[B]\r\nX=2\r\nY=3\r\n[C]\r\nx=6\r\n");
        // The name is looked up with its blanks, matches no line and is added as a new one. That
        // line would read back as LC, but the next write still changes the first LC, from 1 to 3.
        QTest::newRow("a name that reads back as another")
            << QByteArray("[Basic]\r\nLC=1\r\n") << QStringList{"Basic/ LC =2", "Basic/LC=3"}
            << QByteArray("[Basic]\r\nLC=3\r\n LC =2\r\n");
    }
    void writesInARow() {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, writes);
        QFETCH(QByteArray, after);
        const QString path = write(QStringLiteral("row.el"), before);
        // Runs the same writes twice, once on an index carried along from write to write and once
        // on one rebuilt after each; both must end in the same text.
        for (bool contentBetween : {false, true}) {
            TIniFile ini(path);
            for (const QString &w : writes) {
                // Cuts at the first / and the first =: "Basic/ LC =2" gives "Basic", " LC " with
                // its blanks, and "2".
                const QString section = w.section(u'/', 0, 0),
                              key = w.section(u'/', 1).section(u'=', 0, 0);
                const QString value = w.section(u'=', 1);
                ini.WriteString(section, key, value);
                // A name with outer blanks is not expected to be found under that spelling, so the
                // read back is left out for it.
                if (key.trimmed() == key)
                    QCOMPARE(ini.ReadString(section, key), value);
                if (contentBetween)
                    ini.Content(); // puts the text together: the index is made anew
            }
            QCOMPARE(ini.Content(), after);
        }
        // Nothing above called UpdateFile, so the file still holds before. This pass makes the
        // writes without reads in between and checks what reaches the disk.
        TIniFile saved(path);
        for (const QString &w : writes)
            saved.WriteString(w.section(u'/', 0, 0), w.section(u'/', 1).section(u'=', 0, 0),
                              w.section(u'=', 1));
        saved.UpdateFile();
        QCOMPARE(read(path), after);
    }

    void failedUpdateLeavesNoTrace_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        // The %1 stays in the table; the test fills in the full path, which is not known by the
        // row.
        const QString unable = QStringLiteral("Unable to write to %1");
        QTest::newRow("folder missing") << QStringLiteral("missing/a.el") << unable;
        QTest::newRow("folder is a file") << QStringLiteral("plain.txt/a.el") << unable;
        QTest::newRow("path is a folder")
            << QStringLiteral("folder.el")
            << QStringLiteral("\"%1\" is not a profile file: it is a folder");
    }
    void failedUpdateLeavesNoTrace() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        // The obstacles are made before the folder is listed, so that a difference in the listing
        // can come from the update alone. Each row makes them anew, and mkpath also succeeds when
        // the folder is there already.
        write(QStringLiteral("plain.txt"), "text\r\n");
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.el")));
        const QStringList before =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        TIniFile ini(dir.filePath(path));
        ini.WriteString(QStringLiteral("Basic"), QStringLiteral("LC"), QStringLiteral("40"));
        try {
            ini.UpdateFile();
            QFAIL("the update reported success");
        } catch (const EError &e) {
            QCOMPARE(e.message(), message.arg(dir.filePath(path)));
        }
        // Also catches a temporary file left beside the target.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(read(dir.filePath(QStringLiteral("plain.txt"))), QByteArray("text\r\n"));
    }

#ifdef Q_OS_UNIX
    // A disk that fills up halfway through the write (here: a file size limit,
    // which stops root as well) leaves the old file as it was.
    void writeFailingHalfwayKeepsOldFile() {
        const QByteArray old("[Basic]\r\nLC=30\r\n");
        const QString path = write(QStringLiteral("full.el"), old);
        TIniFile ini(path);
        // The note alone is 4096 characters, well beyond the 1024 bytes allowed below, so the
        // write must fail partway.
        ini.WriteString(QStringLiteral("Basic"), QStringLiteral("Note"), QString(4096, u'x'));

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process. Ignored, it lets the write call return an error,
        // which is what a full disk does.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Lowers just the soft limit; the hard one stays, so the old value can be set again
        // without special rights.
        small.rlim_cur = 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The outcome is kept in a flag and checked after the limit and the handler are restored:
        // a failed check returns at once and would leave the limit on the tests that follow.
        bool failed = false;
        try {
            ini.UpdateFile();
        } catch (const EIniFileError &) {
            failed = true;
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(failed);
        QCOMPARE(read(path), old);
        // The pattern also matches names that add something to full.el, so a leftover temporary
        // file would show up.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("full.el*")}, QDir::Files),
                 QStringList{QStringLiteral("full.el")});
    }
#endif

    void linkIsWrittenThrough() {
        const QString target = write(QStringLiteral("target.el"), "[Basic]\r\nLC=30\r\n");
        const QString link = dir.filePath(QStringLiteral("link.el"));
        if (!QFile::link(target, link))
            QSKIP("no links on this file system");
        TIniFile ini(link);
        ini.WriteString(QStringLiteral("Basic"), QStringLiteral("LC"), QStringLiteral("40"));
        ini.UpdateFile();
        // An update that puts a new file in the place of the old one would turn the link into a
        // plain file and leave the target at 30; these two checks exclude both.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(read(target), QByteArray("[Basic]\r\nLC=40\r\n"));
    }
};

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
