// The window on screens smaller than its fixed size: it fits inside the screen's
// available area and its content scrolls, so that every control can be reached;
// back on a screen large enough it has its fixed size again. The screens (see
// ShopScreens.json) are a desk monitor and a 1366 × 768 laptop at 125 % and at
// 200 %, less a 40-pixel task bar.
#include "app/Main.h"
#include "support/ShownWindow.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

namespace {
QScreen *ScreenNamed(const QString &name) {
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    qFatal("no screen %s: run with ShopScreens.json", qPrintable(name));
}

// Puts the window's frame at the top left of the screen's available area.
void MoveTo(TMainForm &form, const QScreen *screen) {
    form.move(screen->availableGeometry().topLeft());
}

// Whether the whole of the widget shows in the scroll area's viewport.
bool Shown(const QScrollArea &scroll, const QWidget &widget) {
    const QRect place(widget.mapTo(scroll.viewport(), QPoint(0, 0)), widget.size());
    return scroll.viewport()->rect().contains(place);
}
} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT

private slots:
    void fitsAndScrolls_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("across"); // a horizontal scroll bar
        QTest::newRow("125 %: scrolls down") << "laptop at 125 %" << false;
        QTest::newRow("200 %: scrolls down and across") << "laptop at 200 %" << true;
    }
    void fitsAndScrolls() {
        QFETCH(QString, screen);
        QFETCH(bool, across);
        ShownWindow w;
        TMainForm &form = *w.form;
        QVERIFY(w.active);
        const QScreen *desk = ScreenNamed(QStringLiteral("desk"));
        const QScreen *small = ScreenNamed(screen);
        QCOMPARE(form.screen(), desk);
        const QSize fixed = form.size();
        QCOMPARE(fixed, QSize(678, 586 + form.menuBar()->height()));
        QCOMPARE(form.centralWidget(), form.ClientArea);

        MoveTo(form, small);
        QTRY_COMPARE(form.screen(), small);
        QTRY_VERIFY(small->availableGeometry().contains(form.frameGeometry()));
        auto *scroll = qobject_cast<QScrollArea *>(form.centralWidget());
        QVERIFY(scroll);
        QCOMPARE(scroll->widget(), form.ClientArea);
        QCOMPARE(form.ClientArea->size(), QSize(678, 586));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        QTRY_COMPARE(scroll->horizontalScrollBar()->isVisible(), across);

        // The keyboard reaches Write Flash, at the foot of the panel, and the
        // content scrolls to show it.
        scroll->verticalScrollBar()->setValue(0);
        QVERIFY(!Shown(*scroll, *form.btnWriteFlash));
        form.btnReadFlash->setEnabled(true);
        form.btnWriteFlash->setEnabled(true);
        form.btnReadFlash->setFocus();
        QTest::keyClick(form.btnReadFlash, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.btnWriteFlash);
        QVERIFY(Shown(*scroll, *form.btnWriteFlash));

        // Back on the desk it is the window it was, the focus where it was.
        MoveTo(form, desk);
        QTRY_COMPARE(form.screen(), desk);
        QTRY_COMPARE(form.centralWidget(), form.ClientArea);
        QCOMPARE(form.size(), fixed);
        QCOMPARE(form.minimumSize(), fixed);
        QCOMPARE(form.maximumSize(), fixed);
        QCOMPARE(form.ClientArea->geometry(),
                 QRect(QPoint(0, form.menuBar()->height()), QSize(678, 586)));
        QVERIFY(form.ClientArea->isVisible());
        QCOMPARE(QApplication::focusWidget(), form.btnWriteFlash);
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_WindowFit.moc"
