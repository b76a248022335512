// The PNG pictures of the Windows build are renders of the current drawings
// (run the target update-icons after changing a drawing).
#include "SamePicture.h"
#include "tools/make-icons/PictureRenders.h"

#include <QTest>

class TestPictureRenders : public QObject {
    Q_OBJECT

private slots:
    void rendersMatchTheirDrawings_data() {
        QTest::addColumn<QString>("drawing");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QString>("render");
        const QString resources = QStringLiteral(RESOURCES_DIR "/");
        // One row for each listed picture, named after its drawing, so a failure tells which one
        // to render again. The box is the size the drawing is rendered at.
        for (const PictureRender &picture : PictureRenders())
            QTest::newRow(picture.drawing)
                << resources + QLatin1String(picture.drawing) << picture.box
                << resources + PictureRenderPath(picture.drawing);
    }

    void rendersMatchTheirDrawings() {
        QFETCH(QString, drawing);
        QFETCH(QSize, box);
        QFETCH(QString, render);
        const QImage fresh = RenderPicture(drawing, box);
        // Both images are checked for null first: two null images have equal sizes, and
        // SamePicture would then divide zero by zero and report a mean that names no file.
        QVERIFY(!fresh.isNull());
        const QImage committed(render);
        QVERIFY2(!committed.isNull(), qPrintable(render));
        QString why;
        QVERIFY2(SamePicture(committed, fresh, why), qPrintable(why));
    }
};

QTEST_MAIN(TestPictureRenders)
#include "tst_PictureRenders.moc"
