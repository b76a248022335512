// The window as created: every field, label and button with its name, text,
// place, range, items and start state, and the list rules the protocol and the
// profiles rely on.
#include "app/Main.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "support/TestHooks.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

// Compares a newly built main window with tables of expected places, texts, ranges and list
// contents, then tests how its lists select, search and take the focus. Nearly every row builds
// its own window, so nothing one row changes reaches another. Controls are looked up by object
// name, which makes those names part of what is tested. Some tests leave the window unshown on
// purpose, because two of the lists are filled only when it is shown; tests that use those lists
// call show first.
class TestMainLayout : public QObject {
    Q_OBJECT
    TestHooks hooks; // no window here reaches a person or the desktop

    // The search goes through all levels below the window and also checks the type, so a control
    // of another class counts as missing. A miss ends the whole test program through qFatal, so
    // callers use the pointer without a check. The window keeps ownership of the control.
    template <class W = QWidget> static W *find(const TMainForm &f, const QString &name) {
        auto *w = f.findChild<W *>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }

private slots:
    void clientAreaIsFixed() {
        TMainForm f;
        // windowHandle is null until the native window exists, and showing the window creates it.
        f.show();
        QCOMPARE(f.centralWidget()->size(), QSize(678, 586));
        // Equal smallest and largest sizes are what keep the user from resizing the window.
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(f.windowHandle()->title(), QStringLiteral("Tamsel - Quorvel Configuration Tool"));
        // The two parts fill the client area side by side: the first ends at 417, where the second
        // begins, and 417 + 261 = 678.
        QCOMPARE(find(f, "pctrlProfile")->geometry(), QRect(0, 0, 417, 586));
        QCOMPARE(find(f, "pGeneral")->geometry(), QRect(417, 0, 261, 586));
    }

    // Positions count from the control's parent, so controls on different pages may share a place,
    // as btnBasRead and btnThrRead do.
    void places_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        // Basic page
        QTest::newRow("cbbBasLowBat") << "cbbBasLowBat" << QRect(147, 12, 100, 21);
        QTest::newRow("speBasCurrLim") << "speBasCurrLim" << QRect(147, 42, 100, 22);
        QTest::newRow("speBasAssist0CurrLim") << "speBasAssist0CurrLim" << QRect(147, 102, 100, 22);
        // The assist levels stand 30 pixels apart: level 0 is at 102, so level 9 comes to 102 + 9
        // * 30 = 372.
        QTest::newRow("speBasAssist9SpdLim") << "speBasAssist9SpdLim" << QRect(283, 372, 100, 22);
        // A width of -1 means that the width is not compared, since it follows the label's text
        // and font. The top of 226 is 4 pixels below the level's own row, 102 + 4 * 30 = 222.
        QTest::newRow("lbBasAssist4") << "lbBasAssist4" << QRect(12, 226, -1, 13);
        QTest::newRow("cbbBasSpdMtrType") << "cbbBasSpdMtrType" << QRect(147, 402, 150, 21);
        QTest::newRow("speBasSpdMtrSig") << "speBasSpdMtrSig" << QRect(147, 432, 100, 22);
        QTest::newRow("cbbBasWheelDiam") << "cbbBasWheelDiam" << QRect(147, 462, 100, 21);
        QTest::newRow("lbBasCurrLimTItle") << "lbBasCurrLimTItle" << QRect(147, 80, -1, 13);
        QTest::newRow("btnBasRead") << "btnBasRead" << QRect(85, 502, 89, 25);
        QTest::newRow("btnBasWrite") << "btnBasWrite" << QRect(235, 502, 89, 25);
        // Pedal Assist page
        QTest::newRow("cbbPASPedalSensType") << "cbbPASPedalSensType" << QRect(245, 12, 148, 21);
        QTest::newRow("cbbPASWorkMode") << "cbbPASWorkMode" << QRect(245, 192, 148, 21);
        QTest::newRow("spePASKeepCurr") << "spePASKeepCurr" << QRect(245, 312, 148, 22);
        QTest::newRow("lbPASKeepCurr") << "lbPASKeepCurr" << QRect(12, 316, -1, 13);
        QTest::newRow("btnPASWrite") << "btnPASWrite" << QRect(235, 502, 89, 25);
        // Throttle Handle page
        QTest::newRow("speThrStartVolt") << "speThrStartVolt" << QRect(147, 12, 148, 22);
        // A drop-down list in spite of its prefix, hence the height of 21 that the lists share;
        // the number fields are 22 high.
        QTest::newRow("edThrSpeedLim") << "edThrSpeedLim" << QRect(147, 132, 148, 21);
        QTest::newRow("lbThrEndVolt") << "lbThrEndVolt" << QRect(12, 45, -1, 13);
        QTest::newRow("lbThrStartCurr") << "lbThrStartCurr" << QRect(12, 165, -1, 13);
        QTest::newRow("btnThrRead") << "btnThrRead" << QRect(85, 502, 89, 25);
        // Panel
        QTest::newRow("imgTamsel") << "imgTamsel" << QRect(12, 8, 237, 203);
        QTest::newRow("gbCommIF") << "gbCommIF" << QRect(12, 220, 237, 93);
        QTest::newRow("cbbPort") << "cbbPort" << QRect(81, 22, 120, 21);
        QTest::newRow("imgSearchPorts") << "imgSearchPorts" << QRect(208, 24, 16, 16);
        QTest::newRow("btnPortConnect") << "btnPortConnect" << QRect(12, 58, 100, 25);
        QTest::newRow("btnPortDisconnect") << "btnPortDisconnect" << QRect(124, 58, 100, 25);
        QTest::newRow("gbControllerInfo") << "gbControllerInfo" << QRect(12, 320, 237, 201);
        QTest::newRow("lbManuf") << "lbManuf" << QRect(107, 24, 110, 13);
        QTest::newRow("lbMaxCurr") << "lbMaxCurr" << QRect(107, 174, 110, 13);
        QTest::newRow("btnReadFlash") << "btnReadFlash" << QRect(20, 538, 100, 25);
        QTest::newRow("btnWriteFlash") << "btnWriteFlash" << QRect(141, 538, 100, 25);
    }
    void places() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        TMainForm f;
        // The window is not shown, so these are the places given while it was built.
        const QRect actual = find(f, name)->geometry();
        QCOMPARE(actual.topLeft(), geometry.topLeft());
        // The marker -1 leaves the corner and the height of the expected rectangle usable; only
        // its width is meaningless.
        if (geometry.width() >= 0)
            QCOMPARE(actual.width(), geometry.width());
        QCOMPARE(actual.height(), geometry.height());
    }

    // Texts are compared character by character, including the spaces that some labels end with.
    void texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::newRow("lbBasLowBatProt") << "lbBasLowBatProt"
                                         << "Low Battery Protection [V]:"
                                         << "";
        QTest::newRow("lbBasWheelDiam") << "lbBasWheelDiam"
                                        << "Wheel Diameler [Inch]: "
                                        << "";
        QTest::newRow("lbBasSpdMtrType") << "lbBasSpdMtrType"
                                         << "Speed Meter Type: "
                                         << "";
        QTest::newRow("lbBasAssist9") << "lbBasAssist9"
                                      << "Assist 9:"
                                      << "";
        QTest::newRow("lbPASSlowStartMode") << "lbPASSlowStartMode"
                                            << "Slow-start Mode (1-8) "
                                            << "";
        QTest::newRow("lbPASWorkMode") << "lbPASWorkMode"
                                       << "Work Mode (Angular Pedal Speed/wheel*10): "
                                       << "";
        QTest::newRow("lbPASKeepCurr") << "lbPASKeepCurr"
                                       << "Keep Current [%]"
                                       << "";
        QTest::newRow("lbThrAsistLevel") << "lbThrAsistLevel"
                                         << "Designated Assist Level: "
                                         << "";
        QTest::newRow("lbMaxCurrTitle") << "lbMaxCurrTitle"
                                        << "Max.Current:"
                                        << "";
        QTest::newRow("lbCOMPort") << "lbCOMPort"
                                   << "COM Port:"
                                   << "";
        QTest::newRow("btnBasRead") << "btnBasRead"
                                    << "READ"
                                    << "Read only the general settings from controller";
        QTest::newRow("btnBasWrite") << "btnBasWrite"
                                     << "WRITE"
                                     << "Write only the general settings to controller";
        QTest::newRow("btnPASRead") << "btnPASRead"
                                    << "READ"
                                    << "Read only the pedal assist settings from controller";
        QTest::newRow("btnThrWrite") << "btnThrWrite"
                                     << "WRITE"
                                     << "Write only the throttle handle settings to controller";
        QTest::newRow("btnPortConnect") << "btnPortConnect"
                                        << "Connect"
                                        << "Connect to selected COM port";
        QTest::newRow("btnPortDisconnect") << "btnPortDisconnect"
                                           << "Disconnect"
                                           << "Disconnect from COM port";
        QTest::newRow("btnReadFlash") << "btnReadFlash"
                                      << "Read Flash"
                                      << "Read all settings from controller";
        QTest::newRow("btnWriteFlash") << "btnWriteFlash"
                                       << "Write Flash"
                                       << "Write all settings to controller";
        // The empty text here means that for a label only the tooltip is checked.
        QTest::newRow("imgSearchPorts") << "imgSearchPorts"
                                        << ""
                                        << "Click to rescan for available COM ports";
    }
    void texts() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        TMainForm f;
        QWidget *w = find(f, name);
        // A button's text is compared even when the expected one is empty, a label's only when one
        // is given. Any other control has just its tooltip checked.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            QCOMPARE(b->text(), text);
        else if (auto *l = qobject_cast<QLabel *>(w); l && !text.isEmpty())
            QCOMPARE(l->text(), text);
        QCOMPARE(w->toolTip(), hint);
    }

    // The lower limit decides whether zero can be entered: the assist limits allow it, while the
    // current limit begins at 1.
    void numberFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lo");
        QTest::addColumn<int>("hi");
        QTest::newRow("speBasCurrLim") << "speBasCurrLim" << 1 << 255;
        QTest::newRow("speBasAssist0CurrLim") << "speBasAssist0CurrLim" << 0 << 100;
        QTest::newRow("speBasAssist7SpdLim") << "speBasAssist7SpdLim" << 0 << 100;
        QTest::newRow("speBasSpdMtrSig") << "speBasSpdMtrSig" << 1 << 36;
        QTest::newRow("spePASStartCurr") << "spePASStartCurr" << 1 << 20;
        QTest::newRow("spePASStartDeg") << "spePASStartDeg" << 1 << 100;
        QTest::newRow("spePASStopDelay") << "spePASStopDelay" << 0 << 255;
        QTest::newRow("spePASCurrDecay") << "spePASCurrDecay" << 1 << 8;
        QTest::newRow("spePASStopDecay") << "spePASStopDecay" << 0 << 255;
        QTest::newRow("spePASKeepCurr") << "spePASKeepCurr" << 1 << 100;
        QTest::newRow("speThrStartVolt") << "speThrStartVolt" << 0 << 50;
        QTest::newRow("speThrEndVolt") << "speThrEndVolt" << 0 << 50;
        QTest::newRow("speThrStartCurr") << "speThrStartCurr" << 1 << 100;
    }
    void numberFields() {
        QFETCH(QString, name);
        QFETCH(int, lo);
        QFETCH(int, hi);
        TMainForm f;
        auto *field = find<TNumberField>(f, name);
        QCOMPARE(field->minimum(), lo);
        QCOMPARE(field->maximum(), hi);
        // Every field starts at 1, including those whose minimum is 0, so the start value is not
        // simply the lower limit.
        QCOMPARE(field->text(), QStringLiteral("1"));
    }

    // A selected index of -1 stands for a list that has items but starts blank.
    void lists_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("cbbPASPedalSensType") << "cbbPASPedalSensType" << 4 << 0 << "None"
                                             << "DoubleSignal-24";
        // The entry for the display's command takes index 0, so level 9 stands at index 10 of 11
        // items.
        QTest::newRow("cbbPASDesigAssist")
            << "cbbPASDesigAssist" << 11 << -1 << "By Display's Command"
            << "9";
        QTest::newRow("cbbPASSpdLim") << "cbbPASSpdLim" << 27 << -1 << "By Display's Command"
                                      << "40km/h";
        QTest::newRow("cbbPASSlowStartMode") << "cbbPASSlowStartMode" << 8 << 0 << "1"
                                             << "8";
        QTest::newRow("cbbPASWorkMode") << "cbbPASWorkMode" << 72 << 0 << "Undeterminated"
                                        << "80";
        QTest::newRow("cbbThrMode") << "cbbThrMode" << 2 << 0 << "Speed"
                                    << "Current";
        QTest::newRow("cbbThrAssistLvl") << "cbbThrAssistLvl" << 11 << 0 << "By Display's Command"
                                         << "9";
        QTest::newRow("edThrSpeedLim") << "edThrSpeedLim" << 27 << -1 << "By Display's Command"
                                       << "40km/h";
        // This list and the speed meter list are filled when the window is shown, so here they
        // must be empty, and reading item 0 or -1 gives an empty text.
        QTest::newRow("cbbBasWheelDiam before show") << "cbbBasWheelDiam" << 0 << -1 << ""
                                                     << "";
        QTest::newRow("cbbBasSpdMtrType before show") << "cbbBasSpdMtrType" << 0 << -1 << ""
                                                      << "";
        QTest::newRow("cbbPort before show") << "cbbPort" << 6 << 0 << "COM1"
                                             << "COM6";
    }
    void lists() {
        QFETCH(QString, name);
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // Not shown on purpose: showing would fill the lists that two of the rows expect to be
        // empty.
        TMainForm f;
        auto *list = find<TFixedList>(f, name);
        QCOMPARE(list->count(), count);
        QCOMPARE(list->currentIndex(), selected);
        // A blank list must also show no text, not the text of its first item.
        QCOMPARE(list->currentText(), selected < 0 ? QString() : list->itemText(selected));
        QCOMPARE(list->itemText(0), first);
        QCOMPARE(list->itemText(count - 1), last);
        // A middle entry is checked because the count and the two ends would not notice a shifted
        // one. A speed stands at its number minus 14: 25 at index 11, and the last, 40, at 26.
        if (name == QLatin1String("cbbPASSpdLim"))
            QCOMPARE(list->itemText(11), QStringLiteral("25km/h"));
    }

    void lowBatteryStart() {
        TMainForm f;
        // From 18 to 55 with both ends counted: 55 - 18 + 1 = 38.
        QCOMPARE(f.cbbBasLowBat->count(), 38);
        QCOMPARE(f.cbbBasLowBat->itemText(0), QStringLiteral("18"));
        QCOMPARE(f.cbbBasLowBat->itemText(37), QStringLiteral("55"));
        // The box starts blank although it has items, so no voltage is offered as if it had been
        // read or chosen.
        QCOMPARE(f.cbbBasLowBat->text(), QString());
        QCOMPARE(f.cbbBasLowBat->currentIndex(), -1);
    }

    void wheelListIsBuiltAtEveryShowing() {
        TMainForm f;
        // The second round tells refilling from adding: a list that was not emptied first would
        // hold 32 wheel sizes and 6 meter types.
        for (int showing = 0; showing < 2; ++showing) {
            f.show();
            QCOMPARE(f.cbbBasWheelDiam->count(), 16);
            QCOMPARE(f.cbbBasWheelDiam->itemText(0), QStringLiteral("16"));
            QCOMPARE(f.cbbBasWheelDiam->itemText(11), QStringLiteral("27"));
            // The 700C entry sits between 27 and 28, so the index is the size minus 16 only up to
            // 27. From 28 on it is one more: 28 is at 13 and 30 at 15.
            QCOMPARE(f.cbbBasWheelDiam->itemText(12), QStringLiteral("700C"));
            QCOMPARE(f.cbbBasWheelDiam->itemText(13), QStringLiteral("28"));
            QCOMPARE(f.cbbBasWheelDiam->itemText(15), QStringLiteral("30"));
            QCOMPARE(f.cbbBasSpdMtrType->count(), 3);
            QCOMPARE(f.cbbBasSpdMtrType->itemText(2), QStringLiteral("By Motor Phase"));
            // Without hiding, the next show would not be a new showing and would rebuild nothing.
            f.hide();
        }
    }

    void selectionOutsideTheListLeavesItBlank_data() {
        QTest::addColumn<int>("index");
        // The list has 16 items, so 15 is the last valid index and 16 the first beyond it.
        QTest::newRow("one past the end") << 16;
        QTest::newRow("minus one") << -1;
        QTest::newRow("far outside") << 99;
    }
    void selectionOutsideTheListLeavesItBlank() {
        QFETCH(int, index);
        TMainForm f;
        f.show();
        // A valid choice comes first, so that the blank afterwards is the work of the call under
        // test and not the state the list started in. An index outside the list must clear the
        // choice, not keep 700C or move to the nearest item.
        f.cbbBasWheelDiam->setCurrentIndex(12);
        QCOMPARE(f.cbbBasWheelDiam->currentText(), QStringLiteral("700C"));
        f.cbbBasWheelDiam->setCurrentIndex(index);
        QCOMPARE(f.cbbBasWheelDiam->currentIndex(), -1);
        QCOMPARE(f.cbbBasWheelDiam->currentText(), QString());
    }

    void findingTextIgnoresCase() {
        TMainForm f;
        QCOMPARE(f.cbbPASPedalSensType->indexOfText(QStringLiteral("bb-SENSOR-32")), 2);
        // The whole text has to match: BB only begins an item, so the answer is -1. Selecting by
        // first characters is left to typing.
        QCOMPARE(f.cbbPASPedalSensType->indexOfText(QStringLiteral("BB")), -1);
        // The items begin at 18 without gaps, so 40 is at 40 - 18 = 22.
        QCOMPARE(f.cbbBasLowBat->indexOfText(QStringLiteral("40")), 22);
    }

    void typingSelectsByFirstCharacters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("selected");
        // The 2 alone would stop at the first speed in the twenties. The 5 has to extend the
        // search to 25, since a new search for 5 would find no entry beginning with it.
        QTest::newRow("two keys add up") << "cbbPASSpdLim"
                                         << "25"
                                         << "25km/h";
        QTest::newRow("case ignored") << "cbbPASPedalSensType"
                                      << "bb"
                                      << "BB-Sensor-32";
        // Two items begin with this letter, and the upper one wins; the row below needs a second
        // letter to reach the other.
        QTest::newRow("first match from the top") << "cbbPASPedalSensType"
                                                  << "d"
                                                  << "DH-Sensor-12";
        QTest::newRow("longer prefix") << "cbbPASPedalSensType"
                                       << "do"
                                       << "DoubleSignal-24";
    }
    void typingSelectsByFirstCharacters() {
        QFETCH(QString, name);
        QFETCH(QString, keys);
        QFETCH(QString, selected);
        TMainForm f;
        f.show();
        // Keys add up only while they follow each other within this many milliseconds. keyClicks
        // sends them without a pause, so both fall into one search.
        QCOMPARE(QApplication::keyboardInputInterval(), 500);
        auto *list = find<TFixedList>(f, name);
        QTest::keyClicks(list, keys);
        QCOMPARE(list->currentText(), selected);
    }

    // Walks Qt's focus chain from the port list and compares the names it meets with the expected
    // order. The walk takes as many stops as the list has names, so controls after the last one
    // are not checked.
    void focusOrder() {
        TMainForm f;
        f.show();
        // The rescan icon follows the port list, the logo the panel's buttons.
        const QStringList expected = {
            "cbbPort",      "imgSearchPorts",   "btnPortConnect",  "btnPortDisconnect",
            "btnReadFlash", "btnWriteFlash",    "imgTamsel",       "pctrlProfile",
            "cbbBasLowBat", "cbbBasSpdMtrType", "cbbBasWheelDiam", "btnBasRead",
            "btnBasWrite",  "speBasCurrLim",    "speBasSpdMtrSig", "speBasAssist0CurrLim"};
        // Enable everything so that the chain can be walked from one end.
        for (QWidget *w : f.findChildren<QWidget *>())
            w->setEnabled(true);
        QWidget *w = find(f, "cbbPort");
        QStringList walked;
        for (int i = 0; i < expected.size(); ++i) {
            // The name is noted before moving on, so the starting control is the first entry.
            walked << w->objectName();
            // The chain also holds widgets that the Tab key never stops at, and these are passed
            // over: unnamed inner parts, Qt's own parts with names beginning with qt_, controls
            // without tab focus, and whatever is not visible, such as the fields on the pages
            // behind the current one.
            do {
                w = w->nextInFocusChain();
            } while (w->objectName().isEmpty() ||
                     w->objectName().startsWith(QLatin1String("qt_")) ||
                     !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible());
        }
        QCOMPARE(walked, expected);
    }
};

// Supplies the main function, which creates the application object before any widget and then runs
// the private slots. The moc file is included after it because a class with Q_OBJECT is defined in
// this source and not in a header.
QTEST_MAIN(TestMainLayout)
#include "tst_MainLayout.moc"
