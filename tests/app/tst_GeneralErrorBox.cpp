// The general error box: the full-stop rule and the guard around every handler.
#include "app/GeneralErrorBox.h"
#include "system/Exceptions.h"
#include "support/TestHooks.h"

#include <QTest>
#include <stdexcept>

// Checks the full-stop rule for messages and the guard that runs a handler and turns an exception
// leaving it into one message box. The hooks member collects the requested boxes, so a test reads
// back text, caption, icon and buttons with no window shown. It is shared by the whole class, and
// init empties it before every test and data row, so that a count of 1 means this row's box. A
// slot ending in _data fills the rows for the slot of the same name, which Qt runs once for each
// row.
class TestGeneralErrorBox : public QObject {
    Q_OBJECT
    TestHooks hooks;

private slots:
    // The guard test expects this same text as the caption of the box.
    void initTestCase() {
        QCoreApplication::setApplicationName(QStringLiteral("Tamsel - Quorvel Configuration Tool"));
    }
    void init() { hooks.messages.clear(); }

    void fullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letter gains a full stop") << "Error opening serial port"
                                                  << "Error opening serial port.";
        QTest::newRow("trailing space does not") << "File handle is not a comm handle "
                                                 << "File handle is not a comm handle ";
        QTest::newRow("digit gains one") << "code 7"
                                         << "code 7.";
        QTest::newRow("full stop stays single") << "done."
                                                << "done.";
        QTest::newRow("exclamation mark stays") << "stop!"
                                                << "stop!";
        QTest::newRow("closing parenthesis stays") << "(x)"
                                                   << "(x)";
        // The rows agree on comparing the last character's code with that of the full stop, 46: a
        // slash is 47 and gains one, while a quote at 39 or a closing parenthesis at 41 does not.
        QTest::newRow("slash is above the full stop") << "a/"
                                                      << "a/.";
        QTest::newRow("quote is below the full stop") << "'ab'"
                                                      << "'ab'";
        // There is no last character to compare here, so the text has to come back as it went in.
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }
    void fullStop() {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(WithFullStop(message), expected);
    }

    void guardShowsEveryKindOfFailure_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("platform failure") << 0 << "Error opening serial port.";
        QTest::newRow("standard exception") << 1 << "bad thing.";
    }
    // Reaching the checks at all shows that the exception ended in the guard. Both thrown texts
    // lack the full stop that the expected ones have, so the guard must also put its text through
    // that rule.
    void guardShowsEveryKindOfFailure() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        bool after = false;
        Guarded([&] {
            if (kind == 0)
                throw ECommsError(QStringLiteral("Error opening serial port"));
            throw std::runtime_error("bad thing");
            after = true;
        });
        QVERIFY(!after);
        QCOMPARE(hooks.messages.size(), 1);
        QCOMPARE(hooks.messages[0].text, text);
        QCOMPARE(hooks.messages[0].caption, QStringLiteral("Tamsel - Quorvel Configuration Tool"));
        QCOMPARE(hooks.messages[0].icon, MsgIcon::Error);
        QCOMPARE(hooks.messages[0].buttons, MsgButtons::Ok);
    }

    void guardIsQuietOnSuccess() {
        // A counter instead of a flag, so that a handler run twice fails as well as one not run.
        int runs = 0;
        Guarded([&] { ++runs; });
        QCOMPARE(runs, 1);
        QVERIFY(hooks.messages.isEmpty());
    }
};

QTEST_MAIN(TestGeneralErrorBox)
#include "tst_GeneralErrorBox.moc"
