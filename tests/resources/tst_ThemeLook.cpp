// The theme Emerald Light Slate over the real window. The theme changes colours
// and frames only: the fonts the window sets stay, every text still fits its
// control at the window's own sizes, and every picture the theme draws is carried.
#include "app/Main.h"
#include "desktop/ThemeManager.h"
#include "support/TestHooks.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {
// Applies the theme to the application and measures real widgets: first three loose controls, then
// the whole main window. FontSeen reduces a font to the properties that are compared before and
// after the theme, and listTextRect asks the style how much room a drop-down list leaves for its
// text. Because the theme acts on the application object shared by the tests, init clears the
// style sheet before each one. Checks that loop over found widgets or pictures also demand a
// minimum number, so that they cannot pass by finding nothing.
struct FontSeen {
    QString family;
    int pixelSize;
    bool bold;
    bool operator==(const FontSeen &) const = default;
};

// pixelSize is -1 for a font sized in points, so a change from pixels to points shows up as a
// difference as well.
FontSeen seen(const QFont &font) {
    return {font.family(), font.pixelSize(), font.bold()};
}

QString describe(const QWidget *w) {
    return QStringLiteral("%1 (%2)").arg(w->objectName(),
                                         QString::fromLatin1(w->metaObject()->className()));
}

// Room the style leaves for the text of a drop-down list.
QRect listTextRect(const QComboBox *list) {
    // An editable list draws its text in a line edit of its own, so the room is measured there and
    // not in the style's edit field.
    if (list->isEditable())
        return list->lineEdit()->contentsRect();
    QStyleOptionComboBox option;
    // initFrom copies only the general widget state, so what the style needs to know about the
    // combo box is filled in by hand below.
    option.initFrom(list);
    option.editable = false;
    option.frame = true;
    option.currentText = list->currentText();
    option.subControls = QStyle::SC_All;
    return list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                         list);
}
} // namespace

class TestThemeLook : public QObject {
    Q_OBJECT
    std::optional<TestHooks> hooks;

private slots:
    void init() {
        qApp->setStyleSheet(QString());
        hooks.emplace();
        // A message the window asks for goes to the log, where it shows up as a warning in the
        // test output.
        hooks->onMessage = [](const MessageRequest &request) {
            qWarning("unexpected message: %s", qPrintable(request.text));
        };
    }

    void cleanup() { hooks.reset(); }

    void themeLeavesFontsToTheWindow() {
        const QFont before = QApplication::font();
        QVERIFY(ApplyTheme(*qApp, QStringLiteral("Emerald Light Slate")));
        QCOMPARE(QApplication::font(), before);
        // Nor does polishing give a control a font of the theme's own.
        QGroupBox box(QStringLiteral("Controller Info"));
        QPushButton button(QStringLiteral("Connect"));
        QTabWidget tabs;
        // The controls are never shown, so ensurePolished has to make the style do the work it
        // would otherwise put off until then.
        for (QWidget *w : {static_cast<QWidget *>(&box), static_cast<QWidget *>(&button),
                           static_cast<QWidget *>(&tabs)}) {
            w->ensurePolished();
            // WA_SetFont is set on a widget that was given a font of its own. The comparison with
            // before also catches a font that arrives by inheritance.
            QVERIFY2(!w->testAttribute(Qt::WA_SetFont) && w->font() == before,
                     qPrintable(describe(w)));
        }
    }

    void themePicturesAreCarried() {
        const QStringList pictures = ThemePictures(QStringLiteral("Emerald Light Slate"));
        // With an empty list the loop below would check nothing and pass.
        QVERIFY(!pictures.isEmpty());
        for (const QString &path : pictures)
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    }

    // Remembers the fonts of an unthemed window, then applies the theme to the living window and
    // compares. The snapshot has to come first, as afterwards there would be nothing to compare
    // with.
    void fontsTheWindowSetsStay() {
        TMainForm form;
        QHash<QWidget *, FontSeen> before;
        for (QWidget *w : form.findChildren<QWidget *>())
            if (w->testAttribute(Qt::WA_SetFont))
                before.insert(w, seen(w->font()));
        // Guards the final loop: with few or no recorded widgets it would prove little.
        QVERIFY(before.size() > 50);

        QVERIFY(ApplyTheme(*qApp, QStringLiteral("Emerald Light Slate")));
        form.show();
        // Waits for the window to appear, so that the fonts are read after polishing and layout.
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(seen(it.key()->font()) == it.value(), qPrintable(describe(it.key())));
    }

    // Here the theme is in place before the window is built, the other order from
    // fontsTheWindowSetsStay.
    void textsFitTheirControls() {
        QVERIFY(ApplyTheme(*qApp, QStringLiteral("Emerald Light Slate")));
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        for (int page = 0; page < form.pctrlProfile->count(); ++page) {
            // The page is made current before it is measured, because a style may give the
            // selected tab a different size.
            form.pctrlProfile->setCurrentIndex(page);
            const QTabBar *tabs = form.pctrlProfile->tabBar();
            const QFontMetrics tabMetrics(tabs->font());
            QVERIFY2(tabs->tabRect(page).height() >= tabMetrics.height() &&
                         tabs->tabRect(page).width() >
                             tabMetrics.horizontalAdvance(tabs->tabText(page)),
                     qPrintable(tabs->tabText(page)));
        }
        // The tabs together must end inside the tab widget; a bar that is too wide would need
        // scroll buttons or be cut off.
        QVERIFY(form.pctrlProfile->tabBar()->geometry().right() < form.pctrlProfile->width());

        // Counts lists, number fields and buttons together for the check at the end.
        int checked = 0;
        for (QComboBox *list : form.findChildren<QComboBox *>()) {
            const QRect room = listTextRect(list);
            QVERIFY2(room.height() >= list->fontMetrics().height(), qPrintable(describe(list)));
            ++checked;
        }
        for (QAbstractSpinBox *field : form.findChildren<QAbstractSpinBox *>()) {
            // A spin box keeps its text in a child line edit, and it is this inner area, without
            // the frame and the buttons, that must hold the text. A missing child fails the check
            // before it is used.
            const QLineEdit *edit = field->findChild<QLineEdit *>();
            QVERIFY2(edit && edit->contentsRect().height() >= field->fontMetrics().height(),
                     qPrintable(describe(field)));
            // Room for three digits beside the up and down buttons.
            QVERIFY2(edit->contentsRect().width() >
                         field->fontMetrics().horizontalAdvance(QStringLiteral("255")),
                     qPrintable(describe(field)));
            ++checked;
        }
        for (QPushButton *button : form.findChildren<QPushButton *>()) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            // The contents rectangle is what the style leaves after border and padding, so a theme
            // with wide padding fails here even if the button itself is large enough.
            const QRect room =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const QFontMetrics metrics(button->font());
            QVERIFY2(room.height() >= metrics.height() &&
                         room.width() >= metrics.horizontalAdvance(button->text()),
                     qPrintable(describe(button)));
            ++checked;
        }
        // The three loops pass trivially when findChildren finds nothing; this shows that the
        // window really had controls to measure.
        QVERIFY(checked > 40);
    }
};

QTEST_MAIN(TestThemeLook)
#include "tst_ThemeLook.moc"
