// The whole-number grammar at its edges; the common cases are covered where
// profiles are loaded.
#include "system/Exceptions.h"
#include "system/IntConv.h"

#include <QTest>

// Checks TryStrToInt against a table of texts, then the exception that StrToInt throws. Rows
// marked invalid carry 0 as a filler that is not compared.
class tst_IntConv : public QObject {
    Q_OBJECT

private slots:
    void grammar_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");

        QTest::newRow("leading blanks") << "   12" << true << 12;
        QTest::newRow("trailing blank") << "12 " << false << 0;
        QTest::newRow("blank after sign") << "- 12" << false << 0;
        QTest::newRow("two signs") << "+-12" << false << 0;
        QTest::newRow("leading zeros") << "000000000000012" << true << 12;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        // Written as a subtraction because 2147483648 does not fit an int, so negating that
        // literal would not give an int.
        QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
        QTest::newRow("below smallest") << "-2147483649" << false << 0;
        QTest::newRow("far too large") << "99999999999999999999999" << false << 0;
        QTest::newRow("hex, eight digits") << "$7fffffff" << true << 2147483647;
        QTest::newRow("hex, nine digits") << "$100000000" << false << 0;
        // Nine digits, but only eight count after the leading zero. The 32 bits are all ones,
        // which reads as -1 in a signed number.
        QTest::newRow("hex, nine digits with leading zero") << "$0FFFFFFFF" << true << -1;
        // The pattern 80000000 is already the smallest int, and negating it in 32 bits gives the
        // same pattern back.
        QTest::newRow("hex pattern negated") << "-$80000000" << true << int(-2147483647 - 1);
        QTest::newRow("marker without digits") << "0x" << false << 0;
        QTest::newRow("marker after zeros") << "00x1A" << false << 0;
        QTest::newRow("sign after marker") << "$-1" << false << 0;
        QTest::newRow("not a hex digit") << "$1G" << false << 0;
        QTest::newRow("zero") << "0" << true << 0;
        // Arabic-Indic one and two: Unicode calls them digits, but the grammar takes only ASCII
        // ones.
        QTest::newRow("other digits") << QString::fromUtf8("\u0661\u0662") << false << 0;
    }
    void grammar() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        const std::optional<qint32> parsed = TryStrToInt(text);
        QCOMPARE(parsed.has_value(), valid);
        // An empty optional must not be dereferenced; the comparison above has already returned if
        // the two disagree.
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void conversionErrorNamesTheText() {
        try {
            StrToInt(QStringLiteral("4a"));
            QFAIL("no error");
        } catch (const EConvertError &e) {
            QCOMPARE(e.message(), QStringLiteral("'4a' is not a valid integer value"));
        }
    }
};

QTEST_GUILESS_MAIN(tst_IntConv)
#include "tst_IntConv.moc"
