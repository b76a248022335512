// Typing into the low-battery box: the character filter, completion from the
// items, Backspace and the range rule, on the real window's box.
#include "app/Main.h"
#include "app/fields/TLowBatteryBox.h"
#include "support/TestHooks.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTest>

namespace {
// Both ends are included: 18 to 55 gives 38 items. A start above the end gives an empty list.
QStringList range(int from, int to) {
    QStringList items;
    for (int i = from; i <= to; ++i)
        items << QString::number(i);
    return items;
}

// Key names: one character each; "<" stands for Backspace, ">" for End.
void typeKeys(QWidget *w, const QString &keys) {
    // Each character is a key press of its own, so the box finishes completing one before the next
    // arrives. In "45" the 4 first becomes 40 with the 0 highlighted, and the 5 then replaces that
    // 0.
    for (QChar c : keys) {
        if (c == u'<')
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (c == u'>')
            QTest::keyClick(w, Qt::Key_End);
        else
            QTest::keyClicks(w, QString(c));
    }
}
} // namespace

// Runs key presses, pastes and program calls against the low-battery box of one main window that
// all the tests share. Keys go through the filter and the completion, a changed number is then
// held within the first and last item, and text set by the program skips that rule. The window is
// built once in initTestCase, and init gives each row the items 18 to 55, an empty text and an
// empty message list.
class TestLowBatteryBox : public QObject {
    Q_OBJECT

    TestHooks hooks; // outlives the window
    std::unique_ptr<TMainForm> form;
    TLowBatteryBox *box() { return form->cbbBasLowBat; }

private slots:
    void initTestCase() {
        QCoreApplication::setApplicationName(QStringLiteral("Tamsel - Quorvel Configuration Tool"));
        form = std::make_unique<TMainForm>();
        form->show();
    }
    void init() {
        hooks.messages.clear();
        box()->setItems(range(18, 55));
        // Needed besides the new items, because setItems leaves the old text standing.
        box()->setText(QString());
    }

    void typing_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("highlighted");
        const QStringList all = range(18, 55), cls36 = range(28, 32);
        // The first item that begins with 4 fills in the rest. The added 0 is highlighted, so the
        // next key replaces it.
        QTest::newRow("4 completes to 40") << all << ""
                                           << "4"
                                           << "40"
                                           << "0";
        QTest::newRow("4 then 5 gives 45") << all << ""
                                           << "45"
                                           << "45"
                                           << "";
        QTest::newRow("1 completes to 18") << all << ""
                                           << "1"
                                           << "18"
                                           << "8";
        // No item begins with 6, so the number stays 6, and 6 is below the first item, 18.
        QTest::newRow("6 matches nothing, rule lifts to 18") << all << ""
                                                             << "6"
                                                             << "18"
                                                             << "";
        // Backspace removes only the highlighted 0. Completion must not run after a deletion, or
        // the 4 would become 40 again; the bare 4 then falls under the lower bound.
        QTest::newRow("backspace on highlighted 0 leaves 4, lifted to 18") << all << ""
                                                                           << "4<"
                                                                           << "18"
                                                                           << "";
        // End drops any highlight and puts the cursor last, so the 0 is added to give 550, above
        // the last item, 55.
        QTest::newRow("550 falls to 55") << all << "55"
                                         << ">0"
                                         << "55"
                                         << "";
        QTest::newRow("180 falls to 55") << all << "18"
                                         << ">0"
                                         << "55"
                                         << "";
        QTest::newRow("letters, dot and space change nothing") << all << ""
                                                               << "a. "
                                                               << ""
                                                               << "";
        QTest::newRow("a letter keeps the highlight") << all << ""
                                                      << "4a"
                                                      << "40"
                                                      << "0";
        QTest::newRow("55 stays") << all << ""
                                  << "55"
                                  << "55"
                                  << "";
        QTest::newRow("18 stays") << all << ""
                                  << "18"
                                  << "18"
                                  << "";
        // The first 2 completes to 20 and the second replaces the 0. The resulting 22 lies between
        // 18 and 25, so it stays although no item has that text: the rule looks at the bounds, not
        // at the nearest item.
        QTest::newRow("inside the bounds stays as typed, no item selected")
            << QStringList{"18", "20", "25"} << ""
            << "22"
            << "22"
            << "";
        QTest::newRow("class 36V: 3 completes to 30") << cls36 << ""
                                                      << "3"
                                                      << "30"
                                                      << "0";
        // The same key gives 40 with the full list. Here no item begins with 4, and 4 is below 28.
        QTest::newRow("class 36V: 4 is lifted to 28") << cls36 << ""
                                                      << "4"
                                                      << "28"
                                                      << "";
        // An empty box is exempt from the lower bound; otherwise it would jump to 18.
        QTest::newRow("backspace at start deletes nothing") << all << ""
                                                            << "<"
                                                            << ""
                                                            << "";
    }
    void typing() {
        QFETCH(QStringList, items);
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QString, highlighted);
        box()->setItems(items);
        box()->setText(start);
        typeKeys(box(), keys);
        QCOMPARE(box()->text(), shown);
        // The selected text is the part that completion added, so an empty value means that
        // nothing was completed or that a typed key replaced it.
        QCOMPARE(box()->lineEdit()->selectedText(), highlighted);
        // Raising or lowering a number happens without telling the user.
        QVERIFY(hooks.messages.isEmpty());
    }

    // Unlike a single Backspace on a completed number, this leaves no digits, so there is nothing
    // to lift to 18 and no item stays selected.
    void deletingAllLeavesTheBoxEmpty() {
        box()->setText(QStringLiteral("40"));
        box()->lineEdit()->selectAll();
        QTest::keyClick(box(), Qt::Key_Backspace);
        QCOMPARE(box()->text(), QString());
        QCOMPARE(box()->currentIndex(), -1);
        QVERIFY(hooks.messages.isEmpty());
    }

    // Either shortcut would show if it worked: pasting would give 42, which is within the bounds,
    // and cutting would leave the box empty.
    void clipboardShortcutsDoNothing() {
        QGuiApplication::clipboard()->setText(QStringLiteral("42"));
        box()->setText(QStringLiteral("30"));
        box()->lineEdit()->selectAll();
        QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(box()->text(), QStringLiteral("30"));
    }

    void pastedNumberRunsTheRangeRule() {
        box()->setItems(range(28, 32));
        QGuiApplication::clipboard()->setText(QStringLiteral("40"));
        // Calling paste on the line edit goes round the key handling that stops Ctrl+V, so this
        // text meets the range rule without the character filter: 40 is above 32.
        box()->lineEdit()->paste();
        QCOMPARE(box()->text(), QStringLiteral("32"));
    }

    // Text that cannot be read as a number gives one error box and stays in the field, where a
    // number out of bounds would be replaced.
    void pastedTextThatIsNoNumberReachesTheErrorBox() {
        QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
        box()->lineEdit()->paste();
        QCOMPARE(hooks.messages.size(), 1);
        QCOMPARE(hooks.messages[0].text, QStringLiteral("'abc' is not a valid integer value."));
        QCOMPARE(hooks.messages[0].caption, QStringLiteral("Tamsel - Quorvel Configuration Tool"));
        QCOMPARE(hooks.messages[0].icon, MsgIcon::Error);
        QCOMPARE(box()->text(), QStringLiteral("abc"));
        // The window stays usable: the next edit works as always.
        box()->setText(QString());
        typeKeys(box(), QStringLiteral("4"));
        QCOMPARE(box()->text(), QStringLiteral("40"));
    }

    void pickingAnItemRunsTheRangeRuleQuietly() {
        box()->setText(QString());
        // With no item selected beforehand, an index of 0 or more can only come from the Down key.
        box()->setCurrentIndex(-1);
        QTest::keyClick(box(), Qt::Key_Down);
        QVERIFY(box()->currentIndex() >= 0);
        QCOMPARE(box()->text(), box()->itemText(box()->currentIndex()));
        QVERIFY(hooks.messages.isEmpty());
    }

    // The same 99 typed by a user would fall to 55.
    void programSetsTextWithoutTheRule() {
        box()->setText(QStringLiteral("99"));
        QCOMPARE(box()->text(), QStringLiteral("99"));
        QCOMPARE(box()->currentIndex(), -1);
    }

    void clearingItemsKeepsTheText() {
        box()->setItemIndex(box()->indexOfText(QStringLiteral("36")));
        QCOMPARE(box()->text(), QStringLiteral("36"));
        box()->clearItems();
        QCOMPARE(box()->text(), QStringLiteral("36"));
        QCOMPARE(box()->currentIndex(), -1);
        QCOMPARE(box()->count(), 0);
        // The kept 36 lies outside 28 to 32, which shows that new items do not apply the range
        // rule to text already there.
        box()->setItems(range(28, 32));
        QCOMPARE(box()->text(), QStringLiteral("36"));
    }
};

QTEST_MAIN(TestLowBatteryBox)
#include "tst_LowBatteryBox.moc"
