// The theme manager: a carried theme is applied to the whole application; a
// name it does not carry is reported in the manager's own box, and start-up
// goes on with the standard look.
#include "desktop/ThemeManager.h"
#include "support/TestHooks.h"

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>

class TestThemeManager : public QObject {
    Q_OBJECT
    std::optional<TestHooks> hooks_;

    static QString styleClass() {
        return QString::fromLatin1(QApplication::style()->metaObject()->className());
    }

private slots:
    void init() {
        hooks_.emplace();
        // A standard look that differs from the theme's Fusion base.
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStringLiteral("Windows"));
        QCOMPARE(styleClass(), QStringLiteral("QWindowsStyle"));
    }

    void cleanup() { hooks_.reset(); }

    void carriedThemeIsApplied() {
        // Qt reports a sheet it cannot parse when it first styles a widget with it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("style ?sheet"),
                                                QRegularExpression::CaseInsensitiveOption));
        QVERIFY(AvailableThemes().contains(QStringLiteral("Emerald Light Slate")));

        QVERIFY(ApplyTheme(*qApp, QStringLiteral("Emerald Light Slate")));

        QVERIFY(hooks_->messages.isEmpty());
        // Colours come from a palette on a style: no style sheet to polish with.
        QVERIFY(qApp->styleSheet().isEmpty());
        QPushButton button(QStringLiteral("Connect"));
        button.ensurePolished();
        QCOMPARE(button.palette().color(QPalette::Active, QPalette::ButtonText),
                 QColor(0x1e, 0x29, 0x3b));
        QCOMPARE(button.palette().color(QPalette::Disabled, QPalette::ButtonText),
                 QColor(0xa3, 0xb0, 0xbf));
    }

    void missingThemeIsReported_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown name") << QStringLiteral("Carbon Dark");
        QTest::newRow("empty name") << QString();
        QTest::newRow("file name of a carried theme") << QStringLiteral("Emerald Light Slate.qss");
    }

    void missingThemeIsReported() {
        QFETCH(QString, name);

        QVERIFY(!ApplyTheme(*qApp, name));

        QCOMPARE(hooks_->messages.size(), 1);
        QCOMPARE(hooks_->messages[0].text, QStringLiteral("Style '%1' not found").arg(name));
        QCOMPARE(hooks_->messages[0].buttons, MsgButtons::Close);
        QCOMPARE(hooks_->messages[0].icon, MsgIcon::Error);
        // The box is answered and start-up goes on, in the standard look.
        QVERIFY(qApp->styleSheet().isEmpty());
        QCOMPARE(styleClass(), QStringLiteral("QWindowsStyle"));
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

QTEST_MAIN(TestThemeManager)
#include "tst_ThemeManager.moc"
