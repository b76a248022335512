// What every field of the window shares: the mouse wheel changes only the field
// that has the focus (scrolling the page over a field leaves its value), and a
// drop-down opens with its whole list where the screen has room, in rows taller
// than the text.
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// Turns the wheel over w; true when w took the turn, false when it left it to
// the page under it (Qt passes a real wheel event on to the parent then).
bool turnWheel(QWidget *w) {
    const QPointF at = QPointF(w->rect().center());
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
    return event.isAccepted();
}

QString shown(QWidget *w) {
    if (auto *n = qobject_cast<TNumberField *>(w))
        return QString::number(n->value());
    return static_cast<QComboBox *>(w)->currentText();
}

QStringList numbers(int from, int to) {
    QStringList items;
    for (int i = from; i <= to; ++i)
        items << QString::number(i);
    return items;
}
} // namespace

class TestFieldInput : public QObject {
    Q_OBJECT

    QWidget page;
    QWidget *other = nullptr;
    TNumberField *number = nullptr;
    TFixedList *list = nullptr;
    TLowBatteryBox *lowBattery = nullptr;

private slots:
    void initTestCase() {
        auto *layout = new QVBoxLayout(&page);
        other = new QLineEdit(&page);
        number = new TNumberField(&page);
        number->setRange(0, 100);
        number->setValue(50);
        list = new TFixedList(&page);
        list->setItems(QStringList{QStringLiteral("Undeterminated")} + numbers(10, 80));
        list->setCurrentIndex(5);
        lowBattery = new TLowBatteryBox(&page);
        lowBattery->setItems(numbers(18, 55));
        lowBattery->setItemIndex(10);
        for (QWidget *w : {other, static_cast<QWidget *>(number), static_cast<QWidget *>(list),
                           static_cast<QWidget *>(lowBattery)})
            layout->addWidget(w);
        page.show();
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
    }

    void wheelActsOnlyOnTheFocusedField_data() {
        QTest::addColumn<QWidget *>("field");
        QTest::newRow("number field") << static_cast<QWidget *>(number);
        QTest::newRow("list") << static_cast<QWidget *>(list);
        QTest::newRow("low-battery box") << static_cast<QWidget *>(lowBattery);
    }

    void wheelActsOnlyOnTheFocusedField() {
        QFETCH(QWidget *, field);
        other->setFocus();
        const QString before = shown(field);

        QVERIFY(!turnWheel(field)); // the page scrolls instead
        QCOMPARE(shown(field), before);
        QVERIFY(!field->hasFocus()); // and the wheel gave no focus

        field->setFocus();
        QVERIFY(turnWheel(field));
        QVERIFY(shown(field) != before);
    }

    void dropDownShowsTheWholeListWhereItFits_data() {
        QTest::addColumn<int>("items");
        QTest::newRow("Work Mode, 72 items") << 72;
        QTest::newRow("wheel sizes, 16 items") << 16;
        QTest::newRow("three items") << 3;
    }

    void dropDownShowsTheWholeListWhereItFits() {
        QFETCH(int, items);
        list->setItems(numbers(1, items));
        list->showPopup();
        QAbstractItemView *view = list->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        const int row = view->visualRect(view->model()->index(0, 0)).height();
        QVERIFY2(row >= list->fontMetrics().height() + 6, qPrintable(QString::number(row)));
        const int screenRows = list->screen()->availableGeometry().height() / row;
        const int visible = view->viewport()->height() / row;
        QVERIFY2(visible >= std::min(items, screenRows - 4),
                 qPrintable(QStringLiteral("%1 rows visible").arg(visible)));
        QVERIFY(view->window()->frameGeometry().height() <=
                list->screen()->availableGeometry().height());
        list->hidePopup();
    }
};

QTEST_MAIN(TestFieldInput)
#include "tst_FieldInput.moc"
