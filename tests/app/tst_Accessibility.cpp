// The window through Qt's accessibility interface and from the keyboard alone:
// every field is named by its label, buttons and pictures are described by
// their hints, the Controller Info values read with their captions, message
// boxes announce their text, and the pictures that act can be reached.
#include "app/Accessibility.h"
#include "app/Main.h"
#include "app/TClickableImage.h"
#include "app/fields/TDisplayField.h"
#include "app/fields/TFixedList.h"
#include "desktop/MessageBoxes.h"
#include "support/TestHooks.h"

#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// An object Qt has no interface for yields a marker text instead of a null dereference, so a
// failed comparison shows what was wrong.
QString accessibleText(QObject *object, QAccessible::Text which) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(which) : QStringLiteral("<no interface>");
}

// What a message box gives a screen reader as it shows (Qt raises its alert
// then, which a reader answers by reading the box's name and description); the
// box is closed at once.
class BoxReader : public QObject {
public:
    // ownIcon tells that the box carried a picture set through its pixmap; name and description
    // keep their values from the first showing.
    bool seen = false, ownIcon = false;
    QString name, description;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *box = qobject_cast<QMessageBox *>(watched);
        // Installed on the application, the filter sees the events of every object, so it picks
        // out message boxes by type and takes only the first Show.
        if (box && event->type() == QEvent::Show && !seen) {
            seen = true;
            // A QMessageBox with a standard icon reports that icon; one given a pixmap reports
            // NoIcon, so both conditions together mean a picture of the tool's own.
            ownIcon = box->icon() == QMessageBox::NoIcon && !box->iconPixmap().isNull();
            name = accessibleText(box, QAccessible::Name);
            description = accessibleText(box, QAccessible::Description);
            // Queued, because the Show event arrives before the box waits for its answer; the
            // close then runs from the box's own event loop. With box as the context, the call is
            // dropped if the box is gone by then.
            QMetaObject::invokeMethod(
                box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
        }
        // The event is passed on, so the box shows as it would without the filter.
        return false;
    }
};
} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    std::optional<TestHooks> hooks; // fresh for each test, and outlives the window
    // Declared after hooks, so that destruction in reverse order takes the window down first even
    // without cleanup().
    std::unique_ptr<TMainForm> form;

private slots:
    // The hooks are in place before the window is built. The window must also be active, since
    // QApplication::focusWidget() is null otherwise and the keyboard tests rely on it.
    void init() {
        hooks.emplace();
        form = std::make_unique<TMainForm>();
        form->show();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() {
        form.reset();
        hooks.reset();
    }

    // A widget is found by its name: no two of the window's widgets share one.
    void everyNameIsGivenOnce() {
        QHash<QString, int> seen;
        for (const QWidget *w : form->findChildren<QWidget *>()) {
            const QString name = w->objectName();
            if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
                ++seen[name];
        }
        QVERIFY(seen.size() > 100);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
    }

    // Walks the table from LabelledFields(), works out the name each entry should have from the
    // label's text, and compares it with what the field reports. The count at the end catches a
    // field that the table lacks.
    void everyFieldIsNamedByItsLabel() {
        int named = 0;
        // A field of the grid of assist levels is named by its row and column.
        const QRegularExpression grid(QStringLiteral("^speBasAssist(\\d)(Curr|Spd)Lim$"));
        for (const LabelledField &entry : LabelledFields()) {
            auto *field = form->findChild<QWidget *>(QLatin1String(entry.field));
            QVERIFY2(field, entry.field);
            QString expected;
            // For example, speBasAssist3CurrLim captures "3" and "Curr": the row label is
            // lbBasAssist3, the column label lbBasCurrLimTItle, and the name is both texts with a
            // space between.
            const QRegularExpressionMatch cell = grid.match(QLatin1String(entry.field));
            if (cell.hasMatch()) {
                const auto *row =
                    form->findChild<QLabel *>(QStringLiteral("lbBasAssist") + cell.captured(1));
                const auto *column = form->findChild<QLabel *>(
                    cell.captured(2) == QLatin1String("Curr") ? "lbBasCurrLimTItle"
                                                              : "lbBasSpdLimTitle");
                QVERIFY2(row && column, entry.field);
                expected =
                    NameFromLabel(row->text()) + QLatin1Char(' ') + NameFromLabel(column->text());
            } else {
                auto *label = form->findChild<QLabel *>(QLatin1String(entry.label));
                QVERIFY2(label, entry.field);
                expected = NameFromLabel(label->text());
                // A buddy is where a label's shortcut key sends the focus, so it is required only
                // of fields that can take the focus.
                if (field->focusPolicy() != Qt::NoFocus)
                    QVERIFY2(label->buddy() == field, entry.field);
            }
            // The expected text is checked on its own, because an empty name on both sides would
            // compare as equal.
            QVERIFY2(!expected.isEmpty() && !expected.endsWith(QLatin1Char(':')), entry.field);
            if (qobject_cast<TDisplayField *>(field))
                continue; // read with its value, below
            QCOMPARE(field->accessibleName(), expected);
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(field);
            QVERIFY(iface);
            if (iface->role() == QAccessible::ComboBox &&
                iface->text(QAccessible::Name) != expected) {
                // On Unix Qt names a list by its value and points at its label.
                bool labelled = false;
                // One relation that leads to the entry's label is enough; others may be present.
                for (const auto &[other, relation] : iface->relations(QAccessible::Label))
                    labelled |= other->object()->objectName() == QLatin1String(entry.label);
                QVERIFY2(labelled, entry.field);
            } else {
                QCOMPARE(iface->text(QAccessible::Name), expected);
            }
            // Reached only by entries that passed every check above; display fields have left the
            // loop before and are not counted.
            ++named;
        }
        // Every field of the three pages and the port list has its entry.
        int fields = 0;
        // The same kinds of widget are counted from the window itself, by class name, with
        // subclasses included. A new field without a table entry makes this count larger than
        // named.
        for (QWidget *w : form->centralWidget()->findChildren<QWidget *>())
            if (w->inherits("TNumberField") || w->inherits("TFixedList") ||
                w->inherits("TLowBatteryBox"))
                ++fields;
        QCOMPARE(named, fields);
    }

    // The texts are set after the window is built, so the name has to be put together from caption
    // and current value when it is asked for.
    void displaysReadWithTheirCaption() {
        form->lbManuf->setText(QStringLiteral("TMSL"));
        QCOMPARE(accessibleText(form->lbManuf, QAccessible::Name),
                 QStringLiteral("Manufacturer: TMSL"));
        form->lbMaxCurr->setText(QStringLiteral("30 A"));
        QCOMPARE(accessibleText(form->lbMaxCurr, QAccessible::Name),
                 QStringLiteral("Max.Current: 30 A"));
    }

    void buttonsAndPicturesAreDescribedByTheirHints() {
        QList<QWidget *> acting;
        for (QPushButton *b : form->findChildren<QPushButton *>())
            acting << b;
        // The rescan picture is not a QPushButton, so the search above does not find it.
        acting << form->imgSearchPorts;
        for (QWidget *w : acting) {
            QVERIFY2(!accessibleText(w, QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
            QCOMPARE(accessibleText(w, QAccessible::Description), w->toolTip());
        }
        QAccessibleInterface *rescan = QAccessible::queryAccessibleInterface(form->imgSearchPorts);
        QCOMPARE(rescan->role(), QAccessible::Button);
        QSignalSpy clicked(form->imgSearchPorts, &TClickableImage::clicked);
        // Pressing through the accessibility interface must give the same signal as a mouse click,
        // and exactly once.
        rescan->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!accessibleText(form->imgTamsel, QAccessible::Name).isEmpty());
    }

    void messageBoxAnnouncesItsText_data() {
        QTest::addColumn<MsgIcon>("icon");
        QTest::newRow("information") << MsgIcon::Information;
        QTest::newRow("warning") << MsgIcon::Warning;
        QTest::newRow("error") << MsgIcon::Error;
        QTest::newRow("question") << MsgIcon::Question;
    }

    void messageBoxAnnouncesItsText() {
        QFETCH(MsgIcon, icon);
        SetMessageHandler({}); // the real box
        BoxReader reader;
        // ShowMessage creates the box itself and returns only after it closes, so the test has no
        // pointer to it and must watch from the application.
        qApp->installEventFilter(&reader);
        MessageRequest request;
        request.caption = QStringLiteral("Tamsel - Quorvel Configuration Tool");
        request.text = QStringLiteral("Flash read successful");
        request.icon = icon;
        // A box that never announced itself is closed, and the test fails.
        QTimer bound;
        bound.setSingleShot(true);
        // The timer fires inside the box's own event loop. It answers Ok as the reader does, so
        // the result still compares equal and the failure is reported by reader.seen.
        connect(&bound, &QTimer::timeout, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->done(QMessageBox::Ok);
        });
        bound.start(5000);
        QCOMPARE(ShowMessage(request), MsgResult::Ok);
        qApp->removeEventFilter(&reader);
        QVERIFY(reader.seen);
        QCOMPARE(reader.description, request.text);
        QCOMPARE(reader.name, request.caption);
        QVERIFY(reader.ownIcon);
    }

    void rescanIconFollowsThePortListAndAnswersF5() {
        form->cbbPort->setFocus();
        // Keys go to whichever widget holds the focus, so each Tab starts from where the last one
        // arrived.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->imgSearchPorts);
        QSignalSpy clicked(form->imgSearchPorts, &TClickableImage::clicked);
        QTest::keyClick(form->imgSearchPorts, Qt::Key_Space);
        QCOMPARE(clicked.size(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->btnPortConnect);

        form->pctrlProfile->setFocus();
        // The focus is on the pages and the key is sent to the window, so F5 has to work away from
        // the picture. The spy still holds the click from Space, hence 2.
        QTest::keyClick(form.get(), Qt::Key_F5);
        QCOMPARE(clicked.size(), 2);
    }

    void logoIsReachedAfterThePanelButtons() {
        // A disabled button cannot take the focus, and no controller is connected here to enable
        // it.
        form->btnWriteFlash->setEnabled(true);
        form->btnWriteFlash->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->imgTamsel);
        QSignalSpy clicked(form->imgTamsel, &TClickableImage::clicked);
        QTest::keyClick(form->imgTamsel, Qt::Key_Return);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(hooks->opened.size(), 1); // the maker's site, as a click opens it
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The focus may land on a widget inside the page control, so any descendant is accepted.
        QVERIFY(form->pctrlProfile->isAncestorOf(QApplication::focusWidget()));
    }
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TestAccessibility)
#include "tst_Accessibility.moc"
