// The field catalogue and settings as values: the rules a field applies when it
// is set, and the differences between two sets of settings.
#include "settings/FieldCatalogue.h"
#include "settings/Settings.h"

#include <QtTest>

class tst_Settings : public QObject {
    Q_OBJECT

private slots:
    // The catalogue agrees with itself: names find their rows, a list's bounds
    // are its items, and the profile keys of a section are unique.
    void catalogueIsConsistent() {
        QSet<QString> keys;
        for (const FieldInfo &f : Catalogue) {
            QCOMPARE(FieldNamed(QLatin1String(f.name)), f.id);
            if (f.kind == FieldKind::FixedList)
                QCOMPARE(f.maximum, int(ItemsOf(f.items).size()) - 1);
            const QString key = QLatin1String(f.section) + u'/' + QLatin1String(f.key);
            QVERIFY2(!keys.contains(key), qPrintable(key));
            keys << key;
            QVERIFY(!FieldTitle(f.id).isEmpty());
        }
        QCOMPARE(FieldNamed(QStringLiteral("nothing")), std::nullopt);
        QCOMPARE(FieldsOfPage(Page::Basic).count(), std::size_t(25));
        QCOMPARE(FieldsOfPage(Page::PedalAssist).count(), std::size_t(11));
        QCOMPARE(FieldsOfPage(Page::ThrottleHandle).count(), std::size_t(6));
        QCOMPARE(ItemsOf(ItemSet::WheelSizes).indexOf(QStringLiteral("700C")), 12);
        QCOMPARE(ItemsOf(ItemSet::WheelSizes).indexOf(QStringLiteral("28")), 13);
    }

    void setFollowsTheFieldsRules_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("maxCurrent"); // -1: no controller yet
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("held");
        QTest::newRow("number below its range") << "spePASStartCurr" << -1 << 0 << 1;
        QTest::newRow("number above its range") << "spePASStartCurr" << -1 << 21 << 20;
        QTest::newRow("current limit without controller") << "speBasCurrLim" << -1 << 300 << 255;
        QTest::newRow("current limit of a 25 A controller") << "speBasCurrLim" << 25 << 30 << 25;
        // A maximum below the minimum: the minimum is tested first.
        QTest::newRow("controller of 0 A, value 5") << "speBasCurrLim" << 0 << 5 << 0;
        QTest::newRow("controller of 0 A, value -3") << "speBasCurrLim" << 0 << -3 << 1;
        QTest::newRow("list index in range") << "cbbPASWorkMode" << -1 << 71 << 71;
        QTest::newRow("list index past the items") << "cbbPASWorkMode" << -1 << 72 << -1;
        QTest::newRow("list index below -1") << "cbbThrMode" << -1 << -5 << -1;
    }
    void setFollowsTheFieldsRules() {
        QFETCH(QString, field);
        QFETCH(int, maxCurrent);
        QFETCH(int, value);
        QFETCH(int, held);
        Settings s;
        if (maxCurrent >= 0)
            s.identity.maxCurrentAmperes = maxCurrent;
        const FieldId id = *FieldNamed(field);
        s.set(id, value);
        QCOMPARE(s.number(id), held);
        // A text typed into a field is held as it is until it is set.
        s.setRaw(id, value);
        QCOMPARE(s.number(id), value);
    }

    void differencesNameTheFields() {
        Settings a, b;
        QVERIFY(a == b);
        b.set(FieldId::ThrStartCurr, 20);
        a.set(FieldId::ThrStartCurr, 25);
        b.set(FieldId::ThrMode, 1);
        b.setLowBattery(QStringLiteral("42"));
        QVERIFY(!a.sameValues(b));
        const QList<FieldDifference> d = Differences(b, a);
        QCOMPARE(d.size(), 3);
        QCOMPARE(DifferenceText(d[0]), QStringLiteral("Low Battery Protection [V]: 42 → (none)"));
        QCOMPARE(DifferenceText(d[1]), QStringLiteral("Mode: Current → Speed"));
        QCOMPARE(DifferenceText(d[2]), QStringLiteral("Start Current [%]: 20 → 25"));
        // Only the fields asked about.
        QCOMPARE(Differences(b, a, FieldsOfPage(Page::Basic)).size(), 1);
        // The identity is no value of a field.
        a = b;
        a.identity.manufacturer = QStringLiteral("TMSL");
        QVERIFY(a.sameValues(b));
        QVERIFY(!(a == b));
    }

    // A number field's text that is no whole number is a value of its own: it
    // differs from the minimum it reads as, and from another text, until a
    // number is stored again.
    void textThatIsNoNumberIsAValue() {
        const FieldId id = FieldId::BasCurrLim;
        Settings number, text;
        text.setNonNumberText(id, QStringLiteral("12.5"));
        QCOMPARE(text.number(id), 1);
        QCOMPARE(text.text(id), QStringLiteral("12.5"));
        QCOMPARE(text.nonNumberFields(), FieldSet().set(Index(id)));
        QVERIFY(!text.sameValues(number));
        const QList<FieldDifference> d = Differences(number, text);
        QCOMPARE(d.size(), 1);
        QCOMPARE(DifferenceText(d[0]), QStringLiteral("Current Limit [A]: 1 → 12.5"));

        Settings other = text;
        QVERIFY(other == text);
        other.setNonNumberText(id, QString());
        QVERIFY(!other.sameValues(text));
        QCOMPARE(Differences(other, text).size(), 1);

        // A number stored again, as it stands or as the field takes it.
        Settings raw = text, set = text;
        raw.setRaw(id, 1);
        set.set(id, 0);
        QVERIFY(raw == number && set == number);
        QVERIFY(!raw.nonNumberText(id) && !set.nonNumberText(id));
    }
};

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_Settings.moc"
