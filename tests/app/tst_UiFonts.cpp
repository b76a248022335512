// The window's Tahoma, at the scale the test runs at (CTest runs it at
// QT_SCALE_FACTOR 1, 1.5 and 2): bold text is really drawn heavier than regular
// text (more ink on the same word), and its glyphs fill their advances, with no
// gaps between letters such as "/ dev/ pts/ 0". The bold face made from the
// fonts-wine files refuses what it cannot read, is made once and then taken
// from the cache, and is made again in place of a cache file it cannot trust.
#include "app/BoldFace.h"
#include "app/UiFonts.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {
const QString RegularPath = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
const QString BoldPath = QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf");

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString &path, const QByteArray &content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

struct Ink {
    double coverage = 0; // sum of darkness, in pixels of full black
    int left = -1, right = -1;
};

Ink inkOf(const QString &text, const QFont &font) {
    const QFontMetrics metrics(font);
    // Drawn as on the screen, at its pixel ratio.
    const qreal ratio = qApp->devicePixelRatio();
    QImage image(QSize(metrics.horizontalAdvance(text) + 20, metrics.height() + 10) * ratio,
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(10, 5 + metrics.ascent(), text);
    painter.end();
    Ink ink;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const int dark = 255 - qGray(image.pixel(x, y));
            if (dark == 0)
                continue;
            ink.coverage += dark / 255.0;
            if (ink.left < 0)
                ink.left = x;
            ink.right = x;
        }
    return ink;
}
} // namespace

class TestUiFonts : public QObject {
    Q_OBJECT

private slots:
    // The window's face is kept where tests keep their files, not in the user's cache.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void boldIsHeavierAndFillsItsAdvances_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("port") << QStringLiteral("/dev/pts/0");
        QTest::newRow("column title") << QStringLiteral("Current Limit [%]");
        QTest::newRow("group caption") << QStringLiteral("Communication Interface");
        QTest::newRow("button") << QStringLiteral("Write Flash");
    }

    void boldIsHeavierAndFillsItsAdvances() {
        QFETCH(QString, text);
        const QFont regular = UiFont(11), bold = UiFont(11, true);
        QVERIFY(bold.bold() && !regular.bold());
        const Ink thin = inkOf(text, regular), heavy = inkOf(text, bold);
        QVERIFY2(heavy.coverage > 1.3 * thin.coverage,
                 qPrintable(
                     QStringLiteral("bold %1, regular %2").arg(heavy.coverage).arg(thin.coverage)));
        // The drawn letters span their advances: wrong glyphs for the spacing
        // leave the ink well short of the text's width.
        const qreal ratio = qApp->devicePixelRatio();
        const int advance = int(QFontMetrics(bold).horizontalAdvance(text) * ratio);
        const int span = heavy.right - heavy.left + 1;
        QVERIFY2(
            span >= advance - 3 * ratio,
            qPrintable(QStringLiteral("ink %1 px for %2 px of advance").arg(span).arg(advance)));
    }

    void boldFaceRefusesWhatItCannotRead_data() {
        QTest::addColumn<QByteArray>("bold");
        QTest::addColumn<QByteArray>("regular");
        QFile boldFile(QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf"));
        QFile regularFile(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
        if (!boldFile.open(QIODevice::ReadOnly) || !regularFile.open(QIODevice::ReadOnly))
            QSKIP("fonts-wine is not installed");
        const QByteArray bold = boldFile.readAll(), regular = regularFile.readAll();
        QTest::newRow("nothing") << QByteArray() << QByteArray();
        QTest::newRow("bold cut short") << bold.left(bold.size() / 2) << regular;
        QTest::newRow("regular cut short") << bold << regular.left(3000);
        QTest::newRow("not a font") << QByteArray(4096, 'x') << regular;
        QByteArray noGlyphs = bold;
        noGlyphs.replace("glyf", "gly_");
        QTest::newRow("no outlines") << noGlyphs << regular;
    }

    void boldFaceRefusesWhatItCannotRead() {
        QFETCH(QByteArray, bold);
        QFETCH(QByteArray, regular);
        QVERIFY(BoldFaceFromOutlines(bold, regular).isEmpty());
    }

    void boldFaceIsMadeOnceThenTakenFromTheCache() {
        if (!QFile::exists(BoldPath) || !QFile::exists(RegularPath))
            QSKIP("fonts-wine is not installed");
        QTemporaryDir cache;
        bool fromCache = true;
        const QByteArray made = CachedBoldFace(BoldPath, RegularPath, cache.path(), &fromCache);
        QVERIFY(!fromCache);
        QVERIFY(!made.isEmpty());
        QCOMPARE(made, BoldFaceFromOutlines(contents(BoldPath), contents(RegularPath)));
        QCOMPARE(CachedBoldFace(BoldPath, RegularPath, cache.path(), &fromCache), made);
        QVERIFY(fromCache);
    }

    // A cache file that is not what the making would give now is made again and
    // replaced; the face given is the one made, never the file's.
    void untrustedCacheIsReplaced_data() {
        QTest::addColumn<QString>("damage");
        for (const char *damage : {"cut short", "a byte of the face changed", "an empty file",
                                   "no kept face at all", "kept by another version",
                                   "the bold file changed since", "the regular file changed since"})
            QTest::newRow(damage) << QString::fromLatin1(damage);
    }
    void untrustedCacheIsReplaced() {
        QFETCH(QString, damage);
        if (!QFile::exists(BoldPath) || !QFile::exists(RegularPath))
            QSKIP("fonts-wine is not installed");
        QTemporaryDir dir;
        // Copies, so that their times can change.
        const QString bold = dir.filePath(QStringLiteral("tahomabd.ttf"));
        const QString regular = dir.filePath(QStringLiteral("tahoma.ttf"));
        QVERIFY(QFile::copy(BoldPath, bold) && QFile::copy(RegularPath, regular));
        const QString cache = dir.filePath(QStringLiteral("cache"));
        const QByteArray made = CachedBoldFace(bold, regular, cache);
        const QStringList kept = QDir(cache + QStringLiteral("/bold-face")).entryList(QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QString file = cache + QStringLiteral("/bold-face/") + kept.front();
        QByteArray cached = contents(file);

        if (damage == QLatin1String("cut short")) {
            overwrite(file, cached.first(cached.size() - 1000));
        } else if (damage == QLatin1String("a byte of the face changed")) {
            cached[cached.size() / 2] = char(cached[cached.size() / 2] ^ 0x20);
            overwrite(file, cached);
        } else if (damage == QLatin1String("an empty file")) {
            overwrite(file, {});
        } else if (damage == QLatin1String("no kept face at all")) {
            overwrite(file, QByteArray(4096, 'x'));
        } else if (damage == QLatin1String("kept by another version")) {
            overwrite(file, cached.replace("quorvel bold face 1", "quorvel bold face 0"));
        } else {
            QFile source(damage.contains(QLatin1String("bold")) ? bold : regular);
            QVERIFY(source.open(QIODevice::ReadWrite));
            QVERIFY(
                source.setFileTime(source.fileTime(QFileDevice::FileModificationTime).addSecs(60),
                                   QFileDevice::FileModificationTime));
        }

        bool fromCache = true;
        QCOMPARE(CachedBoldFace(bold, regular, cache, &fromCache), made);
        QVERIFY(!fromCache);
        QCOMPARE(CachedBoldFace(bold, regular, cache, &fromCache), made);
        QVERIFY(fromCache);
    }
};

QTEST_MAIN(TestUiFonts)
#include "tst_UiFonts.moc"
