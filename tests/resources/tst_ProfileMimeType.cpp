// The MIME type installed with the desktop entry: a profile is a "Quorvel
// profile" to the system, while other ".el" files stay Emacs Lisp.
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestProfileMimeType : public QObject {
    Q_OBJECT

    QTemporaryDir data;

    QString write(const QString &name, const QByteArray &content) {
        QFile file(data.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return file.fileName();
    }

private slots:
    void initTestCase() {
        // The freedesktop.org types and ours in one database, built as an
        // installation builds it; QMimeDatabase reads it on first use.
        const QString freedesktop = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
        const QString update =
            QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (update.isEmpty() || !QFile::exists(freedesktop))
            QSKIP("shared-mime-info is not installed");
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("mime/packages")));
        QVERIFY(QFile::copy(freedesktop,
                            data.filePath(QStringLiteral("mime/packages/freedesktop.org.xml"))));
        QVERIFY(QFile::copy(QStringLiteral(MIME_PACKAGE),
                            data.filePath(QStringLiteral("mime/packages/quorvel.xml"))));
        QProcess build;
        build.start(update, {data.filePath(QStringLiteral("mime"))});
        QVERIFY(build.waitForFinished(60000));
        QCOMPARE(build.exitCode(), 0);
        qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", data.filePath(QStringLiteral("home")).toLocal8Bit());
    }

    void profilesAreKnownByTheirContent_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("comment");
        QFile profile(QStringLiteral(DEFAULT_PROFILE));
        QVERIFY(profile.open(QIODevice::ReadOnly));
        const QString ours = QStringLiteral("application/x-quorvel-profile");
        QTest::newRow("default profile")
            << profile.readAll() << ours << QStringLiteral("Quorvel profile");
        QTest::newRow("with a byte-order mark") << QByteArray("\xef\xbb\xbf[Basic]\r\nLBP=42\r\n")
                                                << ours << QStringLiteral("Quorvel profile");
        QTest::newRow("Emacs Lisp") << QByteArray(";; init.el\n(setq x 1)\n")
                                    << QStringLiteral("text/x-emacs-lisp") << QString();
    }

    void profilesAreKnownByTheirContent() {
        QFETCH(QByteArray, content);
        QFETCH(QString, type);
        QFETCH(QString, comment);
        const QString path = write(QStringLiteral("file.el"), content);
        QVERIFY(!path.isEmpty());
        const QMimeType found = QMimeDatabase().mimeTypeForFile(path);
        QCOMPARE(found.name(), type);
        if (!comment.isEmpty())
            QCOMPARE(found.comment(), comment);
    }
};

QTEST_MAIN(TestProfileMimeType)
#include "tst_ProfileMimeType.moc"
