// The program icon and the pictures of the window and its theme: the committed
// pictures are renders of the current drawings (run the target update-icons
// after changing a drawing), the Windows icon file holds all eight sizes, and
// the program carries them all, in both builds the same PNG files.
#include "SamePicture.h"
#include "app/ProgramIcon.h"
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

    void windowIconOffersEverySize() {
        const QIcon icon = ProgramIcon();
        QCOMPARE(icon.availableSizes().size(), ProgramIconSizes().size());
        for (const IconSize &size : ProgramIconSizes()) {
            const QSize side(size.pixels, size.pixels);
            QVERIFY(icon.availableSizes().contains(side));
            QString why;
            QVERIFY2(SamePicture(icon.pixmap(side).toImage(), QImage(committed(size.pixels)), why),
                     qPrintable(why));
        }
    }

    void pictureRendersMatchTheirDrawings_data() {
        QTest::addColumn<QString>("drawing");
        QTest::addColumn<QString>("render");
        QTest::addColumn<QSize>("size");
        for (const PictureRender &r : PictureRenders())
            for (int scale : {1, 2}) {
                const QString render = PictureRenderPath(r, scale);
                QTest::newRow(qPrintable(render))
                    << Resources + QLatin1Char('/') + QLatin1String(r.drawing) << render
                    << QSize(r.width, r.height) * scale;
            }
    }

    void pictureRendersMatchTheirDrawings() {
        QFETCH(QString, drawing);
        QFETCH(QString, render);
        QFETCH(QSize, size);
        const QImage fresh = RenderPicture(drawing, size);
        QVERIFY(!fresh.isNull());
        const QImage committedRender(Resources + QLatin1Char('/') + render);
        QVERIFY2(!committedRender.isNull(), qPrintable(render));
        QString why;
        QVERIFY2(SamePicture(committedRender, fresh, why), qPrintable(why));
        // The program carries the same picture.
        QVERIFY2(SamePicture(QImage(QStringLiteral(":/") + render), committedRender, why),
                 qPrintable(why));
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
