// Following the service record: a read that takes only what was appended
// since the last, a file that is no longer the one read, and the writes to
// tell as interrupted found from the appended lines alone exactly as from the
// whole record, through cut, damaged, stray, repeated and hostile lines.
#include "record/History.h"
#include "record/RecordFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray Json(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A start as a program records it. A write of this program, started a moment
// ago, is still running; one of a program that is gone (pid 0, or another
// computer) is interrupted.
QByteArray Start(const QString &id, bool running, const QString &model = QStringLiteral("QRVL"),
                 const QString &host = QSysInfo::machineHostName()) {
    return Json({{"type", "start"},
                 {"id", id},
                 {"time", QDateTime::currentDateTime().toOffsetFromUtc(3600).toString(Qt::ISODate)},
                 {"host", host},
                 {"pid", running ? QCoreApplication::applicationPid() : 0},
                 {"operation", "Write Flash"},
                 {"blocks", QJsonArray{"Basic", "Pedal Assist", "Throttle Handle"}},
                 {"port", "/dev/ttyUSB0"},
                 {"controller", QJsonObject{{"manufacturer", "TMSL"}, {"model", model}}},
                 {"backup", "/backups/" + id + ".el"},
                 {"note", "first " + id}});
}
QByteArray Line(const char *type, const QString &id, const QJsonObject &more = {}) {
    QJsonObject o = more;
    o.insert("type", type);
    o.insert("id", id);
    o.insert("time", "2026-05-12T14:02:11+02:00");
    return Json(o);
}
QByteArray Stored(const QString &id, const QString &block) {
    return Line("stored", id, {{"block", block}});
}
QByteArray End(const QString &id) {
    return Line("end", id, {{"outcome", QJsonObject{{"kind", "done"}}}});
}

// All a told write shows, to compare the two ways of finding it.
QStringList Shown(const QList<WriteEntry> &entries) {
    QStringList shown;
    for (const WriteEntry &e : entries)
        shown << e.id + " | " + InterruptedText(e) + " | " + e.notes.join('/') + " | " +
                     QString::number(e.line);
    return shown;
}

bool AppendRaw(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}
// The file rewritten in place.
bool Rewrite(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
// Another file put in its place, as a copy put back or an editor's save.
bool Replace(const QString &path, const QByteArray &bytes) {
    const QString copy = path + QStringLiteral(".copy");
    return Rewrite(copy, bytes) && QFile::remove(path) && QFile::rename(copy, path);
}
} // namespace

class RecordFollowingTest : public QObject {
    Q_OBJECT

private slots:
    // A read from a mark takes the lines appended after it, numbered on; the
    // whole record when the file is no longer the one read.
    void readsWhatWasAppended_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QString>("change"); // append, rewrite, replace, remove, none
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("appended");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<bool>("marked"); // the read ends at a mark to go on from
        const QByteArray two = "{\"type\":\"a\"}\n{\"type\":\"b\"}\n";
        QTest::newRow("lines appended")
            << two << "append" << QByteArray("\n{\"type\":\"c\"}\n{\"type\":\"d\"}\n") << true
            << QList<int>{4, 5} << true;
        QTest::newRow("nothing appended")
            << two << "none" << QByteArray() << true << QList<int>{} << true;
        QTest::newRow("a line appended without its end")
            << two << "append" << QByteArray("{\"type\":\"c\"}") << true << QList<int>{3} << false;
        QTest::newRow("other bytes before the mark, the file longer")
            << two << "rewrite"
            << QByteArray("{\"type\":\"x\"}\n{\"type\":\"y\"}\n{\"type\":\"z\"}\n") << false
            << QList<int>{1, 2, 3} << true;
        QTest::newRow("the file shorter") << two << "rewrite" << QByteArray("{\"type\":\"a\"}\n")
                                          << false << QList<int>{1} << true;
        QTest::newRow("another file, the same bytes and more")
            << two << "replace" << two + "{\"type\":\"c\"}\n"
            << false << QList<int>{1, 2, 3} << true;
        QTest::newRow("the record gone")
            << two << "remove" << QByteArray() << false << QList<int>{} << false;
        QTest::newRow("the first read ended in a cut line: all again")
            << QByteArray("{\"type\":\"a\"}\n{\"type\":") << "append" << QByteArray("\"b\"}\n")
            << false << QList<int>{1, 2} << true;
    }
    void readsWhatWasAppended() {
        QFETCH(QByteArray, first);
        QFETCH(QString, change);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, appended);
        QFETCH(QList<int>, numbers);
        QFETCH(bool, marked);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = RecordFilePath(dir.path());
        QVERIFY(Rewrite(path, first));
        const RecordLines before = ReadRecordLines(path);
        QVERIFY(!before.appended);
        QCOMPARE(before.end.offset > 0, first.endsWith('\n'));

        if (change == "append")
            QVERIFY(AppendRaw(path, bytes));
        else if (change == "rewrite")
            QVERIFY(Rewrite(path, bytes));
        else if (change == "replace")
            QVERIFY(Replace(path, bytes));
        else if (change == "remove")
            QVERIFY(QFile::remove(path));
        const RecordLines after = ReadRecordLines(path, before.end);
        QVERIFY2(after.error.isEmpty(), qPrintable(after.error));
        QCOMPARE(after.appended, appended);
        QList<int> got;
        for (const RecordLine &line : after.lines)
            got << line.number;
        QCOMPARE(got, numbers);
        QCOMPARE(after.end.offset > 0, marked);
        if (marked)
            QCOMPARE(after.end.offset, QFileInfo(path).size());
        // A damaged line appended is named by its number in the whole record.
        if (QTest::currentDataTag() == QByteArray("lines appended")) {
            QVERIFY(AppendRaw(path, "{\"type\":\n"));
            const RecordLines damaged = ReadRecordLines(path, after.end);
            QCOMPARE(damaged.warnings.size(), 1);
            QVERIFY2(damaged.warnings[0].startsWith("line 6 of "), qPrintable(damaged.warnings[0]));
        }
    }

    // The window's look at each Connect: what it finds from the appended
    // lines is what the whole record gives, step by step.
    void findsWhatTheWholeRecordGives_data() {
        QTest::addColumn<QList<QList<QByteArray>>>("steps");
        QTest::addColumn<QList<int>>("untold"); // after each step
        using Steps = QList<QList<QByteArray>>;
        QTest::newRow("one write interrupted, told, then ended")
            << Steps{{Start("w1", false), Stored("w1", "Basic")}, {Line("seen", "w1")}, {End("w1")}}
            << QList<int>{1, 0, 0};
        QTest::newRow("running, then ended; another interrupted after it")
            << Steps{{Start("w1", true)}, {Stored("w1", "Basic"), Start("w2", false)}, {End("w1")}}
            << QList<int>{0, 1, 1};
        QTest::newRow("notes and blocks that come in later looks")
            << Steps{{Start("w1", false)},
                     {Line("note", "w1", {{"note", "later"}}), Stored("w1", "Basic")},
                     {Stored("w1", "Pedal Assist")}}
            << QList<int>{1, 1, 1};
        QTest::newRow("stray and repeated lines")
            << Steps{{Start("w1", false), End("nobody")},
                     {Start("w1", false), Line("seen", "w9"), Line("renamed", "w1")},
                     {End("w1"), Start("w1", false), Stored("w1", "Basic")}}
            << QList<int>{1, 1, 0};
        QTest::newRow("another computer's write, and another controller's")
            << Steps{{Start("w1", true, "QRVL", "elsewhere"), Start("w2", false, "QRV2")},
                     {Start("w3", false)}}
            << QList<int>{2, 3};
        QTest::newRow("an id that is no text, a line that is no object")
            << Steps{{"{\"type\":\"start\",\"id\":7}", "[1,2]", "  ", Start("w1", false)},
                     {"{\"type\":\"end\",\"id\":\"w1\"", Stored("w1", "Basic")}}
            << QList<int>{1, 1};
    }
    void findsWhatTheWholeRecordGives() {
        QFETCH(QList<QList<QByteArray>>, steps);
        QFETCH(QList<int>, untold);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        UnfinishedWrites following;
        following.update(dir.path());
        QVERIFY(following.untoldInterrupted().isEmpty());
        ControllerIdentity other;
        other.manufacturer = QStringLiteral("TMSL");
        other.model = QStringLiteral("QRV2");
        for (qsizetype i = 0; i < steps.size(); ++i) {
            QCOMPARE(AppendRecordLines(dir.path(), steps[i]), QString());
            following.update(dir.path());
            QCOMPARE(following.error(), QString());
            QCOMPARE(following.untoldInterrupted().size(), untold[i]);
            const History whole = ReadHistory(dir.path());
            QCOMPARE(Shown(following.untoldInterrupted()), Shown(UntoldInterrupted(whole)));
            const QStringList ofOther = Shown(following.untoldInterrupted(other));
            QCOMPARE(ofOther, Shown(UntoldInterrupted(whole, other)));
        }
    }

    // A record that cannot be read for a while (a share gone, a disk that
    // fails) tells nothing, as a whole read of it would; a write told before
    // is not told again once it can be read.
    void unreadableRecordTellsNothing() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = RecordFilePath(dir.path());
        UnfinishedWrites following;
        QCOMPARE(AppendRecordLines(dir.path(), {Start("w1", false)}), QString());
        following.update(dir.path());
        QCOMPARE(following.untoldInterrupted().size(), 1);
        QCOMPARE(AppendRecordLines(dir.path(), {Line("seen", "w1")}), QString());

        const QString away = path + QStringLiteral(".away");
        QVERIFY(QFile::rename(path, away) && QDir().mkdir(path));
        following.update(dir.path());
        QVERIFY(!following.error().isEmpty());
        QVERIFY(following.untoldInterrupted().isEmpty());
        QVERIFY(UntoldInterrupted(ReadHistory(dir.path())).isEmpty());

        QVERIFY(QDir().rmdir(path) && QFile::rename(away, path));
        following.update(dir.path());
        QCOMPARE(following.error(), QString());
        QVERIFY(following.untoldInterrupted().isEmpty());
        QCOMPARE(AppendRecordLines(dir.path(), {Start("w2", false)}), QString());
        following.update(dir.path());
        QCOMPARE(Shown(following.untoldInterrupted()),
                 Shown(UntoldInterrupted(ReadHistory(dir.path()))));
        QCOMPARE(following.untoldInterrupted().size(), 1);
    }

    // Many looks over a record grown at random: writes started, running or
    // gone, blocks, notes, ends and tellings for any write or none, lines cut
    // off by a program that ended, damaged lines, and now and then a record
    // put back from elsewhere. Every look agrees with the whole record.
    void agreesWithTheWholeRecordThroughout() {
        const quint32 seed = 20270105;
        QRandomGenerator random(seed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = RecordFilePath(dir.path());
        UnfinishedWrites following;
        int writes = 0, told = 0, looks = 0;
        for (int look = 0; look < 150; ++look) {
            QList<QByteArray> lines;
            const int count = int(random.bounded(1, 8));
            for (int i = 0; i < count; ++i) {
                const QString id = QStringLiteral("w%1").arg(random.bounded(writes + 2));
                switch (random.bounded(9)) {
                case 0:
                case 1:
                    lines << Start(QStringLiteral("w%1").arg(writes++), random.bounded(3) == 0,
                                   random.bounded(2) ? "QRVL" : "QRV2");
                    break;
                case 2:
                    lines << Stored(id, random.bounded(2) ? "Basic" : "Pedal Assist");
                    break;
                case 3:
                    lines << End(id);
                    break;
                case 4:
                    lines << Line("note", id, {{"note", "n" + QString::number(look)}});
                    break;
                case 5:
                    lines << Line("seen", id);
                    break;
                case 6:
                    lines << Line("stranger", id);
                    break;
                case 7:
                    lines << QByteArray("{\"type\":\"end\",\"id\":");
                    break;
                default:
                    lines << QByteArray();
                    break;
                }
            }
            QCOMPARE(AppendRecordLines(dir.path(), lines), QString());
            if (random.bounded(12) == 0) // a program ended while appending a line
                QVERIFY(
                    AppendRaw(path, Start(QStringLiteral("w%1").arg(writes++), false).left(40)));
            if (random.bounded(40) == 0) { // the record put back from a copy: shorter, or other
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QByteArray content = file.readAll();
                file.close();
                if (random.bounded(2))
                    QVERIFY(Rewrite(path, content.left(content.size() / 2)));
                else
                    QVERIFY(Replace(path, content.replace("\"w1\"", "\"w2\"")));
            }
            following.update(dir.path());
            ++looks;
            const QList<WriteEntry> untold = following.untoldInterrupted();
            QCOMPARE(Shown(untold), Shown(UntoldInterrupted(ReadHistory(dir.path()))));
            // The window tells them: told, they are not told again.
            if (!untold.isEmpty() && random.bounded(2)) {
                QCOMPARE(AppendRecordLines(dir.path(), {Line("seen", untold.first().id)}),
                         QString());
                ++told;
            }
        }
        QVERIFY2(writes > 100 && told > 10, qPrintable(QStringLiteral("seed %1").arg(seed)));
        QCOMPARE(looks, 150);
    }
};

QTEST_GUILESS_MAIN(RecordFollowingTest)
#include "tst_RecordFollowing.moc"
