// The MIME type installed with the desktop entry: a profile is a "Quorvel
// profile" to the system, while other ".el" files stay Emacs Lisp.
#include <QMimeDatabase>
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
        // The system's types and ours, as after an installation; read on first use.
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("mime/packages")));
        QVERIFY(QFile::copy(QStringLiteral(MIME_PACKAGE),
                            data.filePath(QStringLiteral("mime/packages/quorvel.xml"))));
        qputenv("XDG_DATA_DIRS", (data.path() + QStringLiteral(":/usr/share")).toLocal8Bit());
    }

    void profilesAreKnownByTheirContent_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("comment");
        QFile profile(QStringLiteral(DEFAULT_PROFILE));
        QVERIFY(profile.open(QIODevice::ReadOnly));
        const QString ours = QStringLiteral("application/x-quorvel-profile");
        QTest::newRow("default profile") << profile.readAll() << ours << QStringLiteral("Quorvel profile");
        QTest::newRow("with a byte-order mark")
            << QByteArray("\xef\xbb\xbf[Basic]\r\nLBP=42\r\n") << ours << QStringLiteral("Quorvel profile");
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
