// The number field's rules, driven by real key and focus events.
#include "app/fields/TNumberField.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>

// Drives a TNumberField through Qt Test with key, mouse and focus events and compares the text it
// shows with the value it reads. Every case but settingLimitsToRange builds a Window, which sets
// the field beside a plain line edit so that focus has somewhere to go. retype() puts a text into
// the field as a user would, and focusAway() then sets off the correction that typing alone does
// not. Each function ending in _data supplies the rows for the test of the same name.
class TestNumberField : public QObject {
    Q_OBJECT

    struct Window {
        // Parent of both widgets below and so their owner: they are deleted with it, and the raw
        // pointers need no delete.
        QWidget top;
        TNumberField *field;
        QLineEdit *other;
        Window(int lo, int hi) {
            field = new TNumberField(&top);
            field->setRange(lo, hi);
            // Set after the range and limited by it, so a Window(7, 20) starts at 7, not 1.
            field->setValue(1);
            other = new QLineEdit(&top);
            // Both children start in the top left corner, where the later one would lie over the
            // field.
            other->move(0, 40);
            top.show();
            // A widget has keyboard focus only in the active window, so without this the
            // hasFocus() waits could time out.
            QApplication::setActiveWindow(&top);
        }
        void focusField() {
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
        }
        void focusAway() {
            other->setFocus();
            QTRY_VERIFY(other->hasFocus());
        }
        void type(const QString &keys) { QTest::keyClicks(field, keys); }
        // Focuses the field, empties it with Backspace and types keys.
        void retype(const QString &keys) {
            focusField();
            // With everything selected one Backspace empties the field, whatever it held; an empty
            // keys then leaves it empty.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            type(keys);
        }
        QString text() const { return field->text(); }
    };

private slots:
    void settingLimitsToRange_data() {
        QTest::addColumn<int>("lo");
        QTest::addColumn<int>("hi");
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("shown");
        QTest::newRow("current limit 300 shows 255") << 1 << 255 << 300 << "255";
        QTest::newRow("current limit 0 shows 1") << 1 << 255 << 0 << "1";
        QTest::newRow("current decay 10 shows 8") << 1 << 8 << 10 << "8";
        QTest::newRow("inside the range unchanged") << 0 << 100 << 42 << "42";
        // With 5 and 5 nothing is limited: 77 stays 77 and is not pulled to 5.
        QTest::newRow("minimum equals maximum takes any value") << 5 << 5 << 77 << "77";
        QTest::newRow("negative kept where minimum equals maximum") << 0 << 0 << -3 << "-3";
        // The minimum is applied first and ends the matter: -5 lies below 1 and becomes 1, which
        // is not lowered again to the maximum 0. 30 is not below 1, so the maximum makes it 0.
        QTest::newRow("maximum below minimum, value below both") << 1 << 0 << -5 << "1";
        QTest::newRow("maximum below minimum, value above both") << 1 << 0 << 30 << "0";
    }
    void settingLimitsToRange() {
        QFETCH(int, lo);
        QFETCH(int, hi);
        QFETCH(int, set);
        QFETCH(QString, shown);
        TNumberField f;
        f.setRange(lo, hi);
        f.setValue(set);
        QCOMPARE(f.text(), shown);
        QCOMPARE(f.value(), shown.toInt());
    }

    void textThatIsNoNumberReadsAsMinimum_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("lone minus") << "-";
        QTest::newRow("lone plus") << "+";
        // The largest 32-bit int is 2147483647.
        QTest::newRow("too large for 32 bits") << "99999999999";
        QTest::newRow("decimal separator") << "1.5";
    }
    void textThatIsNoNumberReadsAsMinimum() {
        QFETCH(QString, text);
        // A minimum other than 0 tells the fallback apart from the 0 a failed conversion gives.
        Window w(7, 20);
        w.retype(text);
        QCOMPARE(w.text(), text);
        QCOMPARE(w.field->value(), 7);
        QVERIFY(!w.field->holdsNumber());
        // Left, it keeps the text for whoever takes its value to refuse, and says so.
        QSignalSpy left(w.field, &TNumberField::left);
        w.focusAway();
        QCOMPARE(left.size(), 1);
        QCOMPARE(w.text(), text);
        QVERIFY(!w.field->holdsNumber());
    }

    void outOfRangeTextStaysUntilFocusLoss() {
        Window w(1, 255);
        w.retype(QStringLiteral("300"));
        QCOMPARE(w.text(), QStringLiteral("300"));
        QCOMPARE(w.field->value(), 300);
        w.focusAway();
        QCOMPARE(w.text(), QStringLiteral("255"));
    }

    void emptiedFieldStaysEmptyOnFocusLoss() {
        // An empty text reads as the minimum, which lies in the range: nothing to correct.
        Window w(0, 255);
        w.retype(QString());
        w.focusAway();
        QCOMPARE(w.text(), QString());
        QCOMPARE(w.field->value(), 0);
    }

    // The filter judges characters, not numbers: signs pass in any order, and a text such as
    // "-+12" is left for the reading to deal with.
    void typingFilter_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits and signs pass") << "-+12"
                                               << "-+12";
        QTest::newRow("letters refused") << "1a2"
                                         << "12";
        QTest::newRow("space refused") << "1 2"
                                       << "12";
        QTest::newRow("dollar refused") << "$1"
                                        << "1";
        QTest::newRow("decimal separator passes") << "1.5"
                                                  << "1.5";
    }
    void typingFilter() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        Window w(0, 255);
        w.retype(keys);
        QCOMPARE(w.text(), shown);
    }

    void enterIsRefused() {
        Window w(1, 255);
        w.retype(QStringLiteral("300"));
        // Return does not commit the text: 300 stays although the maximum is 255, since the focus
        // has not left.
        QTest::keyClick(w.field, Qt::Key_Return);
        QCOMPARE(w.text(), QStringLiteral("300"));
    }

    void arrowsStepFromTheValueRead_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("up from 10") << "10" << int(Qt::Key_Up) << "11";
        QTest::newRow("down from 10") << "10" << int(Qt::Key_Down) << "9";
        // The step is taken from the value read and limited afterwards: 300 + 1 = 301 becomes 255.
        // An empty text reads as 0, and 0 - 1 is brought back to 0.
        QTest::newRow("up from above the range") << "300" << int(Qt::Key_Up) << "255";
        QTest::newRow("down from empty reads minimum") << "" << int(Qt::Key_Down) << "0";
        QTest::newRow("up at the maximum stays") << "255" << int(Qt::Key_Up) << "255";
    }
    void arrowsStepFromTheValueRead() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, shown);
        Window w(0, 255);
        w.retype(typed);
        QTest::keyClick(w.field, Qt::Key(key));
        QCOMPARE(w.text(), shown);
    }

    void upButtonSteps() {
        Window w(0, 100);
        w.field->setValue(41);
        // The style is asked where it draws the up button, so the click lands there under any
        // style; 41 then steps to 42.
        QStyleOptionSpinBox opt;
        opt.initFrom(w.field);
        opt.subControls = QStyle::SC_SpinBoxUp;
        opt.frame = true;
        opt.buttonSymbols = w.field->buttonSymbols();
        opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect up = w.field->style()->subControlRect(QStyle::CC_SpinBox, &opt,
                                                          QStyle::SC_SpinBoxUp, w.field);
        QTest::mouseClick(w.field, Qt::LeftButton, {}, up.center());
        QCOMPARE(w.text(), QStringLiteral("42"));
    }

    void newBoundTakesEffectAtNextUse() {
        Window w(1, 255);
        w.field->setValue(25);
        w.focusField();
        // A new bound does not touch the text or the value at once, even with 25 above 18; leaving
        // the field applies it.
        w.field->setMaximum(18);
        QCOMPARE(w.text(), QStringLiteral("25"));
        QCOMPARE(w.field->value(), 25);
        w.focusAway();
        QCOMPARE(w.text(), QStringLiteral("18"));
    }
};

QTEST_MAIN(TestNumberField)
#include "tst_NumberField.moc"
