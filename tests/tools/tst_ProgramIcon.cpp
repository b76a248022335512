// The program icon: the committed pictures are renders of the current drawings
// (run the target update-icons after changing a drawing), the Windows icon file
// holds all eight sizes, and the program carries them under ":/icons/".
#include "SamePicture.h"
#include "tools/make-icons/IconSet.h"

#include <QImageReader>
#include <QTest>
#include <QtEndian>

namespace {
const QString Resources = QStringLiteral(RESOURCES_DIR);

QString committed(int pixels) {
    return Resources + QStringLiteral("/icons/") + ProgramIconFileName(pixels);
}
} // namespace

class TestProgramIcon : public QObject {
    Q_OBJECT

private slots:
    void rendersMatchTheirDrawings_data() {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QString>("drawing");
        for (const IconSize &size : ProgramIconSizes())
            QTest::newRow(qPrintable(ProgramIconFileName(size.pixels)))
                << size.pixels << Resources + QStringLiteral("/images/") + size.source;
    }

    void rendersMatchTheirDrawings() {
        QFETCH(int, pixels);
        QFETCH(QString, drawing);
        const QImage render = RenderIcon(drawing, pixels);
        QVERIFY(!render.isNull());
        const QImage picture(committed(pixels));
        QVERIFY(picture.hasAlphaChannel());
        QVERIFY(qAlpha(picture.pixel(0, 0)) < 32); // the rounded corner lets the desktop show
        QString why;
        QVERIFY2(SamePicture(picture, render, why), qPrintable(why));
        // The program carries the same picture.
        QVERIFY2(SamePicture(QImage(QStringLiteral(":/icons/") + ProgramIconFileName(pixels)),
                             picture, why),
                 qPrintable(why));
    }

    void windowsIconHoldsEverySize() {
        QImageReader ico(Resources + QStringLiteral("/windows/Tamsel_QuorvelConfigTool.ico"),
                         "ico");
        QCOMPARE(ico.imageCount(), int(ProgramIconSizes().size()));
        for (int i = 0; i < ico.imageCount(); ++i) {
            QVERIFY(ico.jumpToImage(i));
            const QImage image = ico.read();
            const int pixels = ProgramIconSizes()[i].pixels;
            QVERIFY2(!image.isNull(), qPrintable(ico.errorString()));
            QString why;
            QVERIFY2(SamePicture(image, QImage(committed(pixels)), why),
                     qPrintable(QStringLiteral("%1 px: %2").arg(pixels).arg(why)));
        }
    }

    void icoFileLayout() {
        // Two pictures, one bitmap and one PNG: the directory points at both and
        // the bitmap carries a mask bit for each fully transparent pixel.
        QImage small(16, 16, QImage::Format_ARGB32);
        small.fill(Qt::transparent);
        small.setPixel(3, 0, qRgba(5, 150, 105, 255));
        QImage large(256, 256, QImage::Format_ARGB32);
        large.fill(qRgba(5, 150, 105, 255));
        const QByteArray ico = IcoFile({small, large});

        auto u16 = [&ico](int at) { return qFromLittleEndian<quint16>(ico.constData() + at); };
        auto u32 = [&ico](int at) { return qFromLittleEndian<quint32>(ico.constData() + at); };
        QCOMPARE(u16(2), quint16(1));
        QCOMPARE(u16(4), quint16(2));
        QCOMPARE(quint8(ico[6]), quint8(16));
        QCOMPARE(quint8(ico[6 + 16]), quint8(0)); // 256 is written as 0
        const quint32 bitmapAt = u32(6 + 12), pngAt = u32(6 + 16 + 12);
        QCOMPARE(bitmapAt, quint32(6 + 2 * 16));
        QCOMPARE(pngAt, bitmapAt + u32(6 + 8));
        QCOMPARE(quint32(ico.size()), pngAt + u32(6 + 16 + 8));
        QVERIFY(ico.mid(pngAt, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
        QCOMPARE(u32(bitmapAt + 8), quint32(32)); // twice the height: colours and mask
        // The top row is the last of the mask rows; its 4th pixel is opaque.
        const int topMaskRow = int(bitmapAt) + 40 + 16 * 16 * 4 + 15 * 4;
        QCOMPARE(quint8(ico[topMaskRow]), quint8(0xEF));
        QCOMPARE(quint8(ico[topMaskRow + 1]), quint8(0xFF));
    }
};

QTEST_MAIN(TestProgramIcon)
#include "tst_ProgramIcon.moc"
