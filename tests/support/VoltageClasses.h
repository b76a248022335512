#pragma once
// The controller's voltage classes as a test table: the class code the
// identity reply carries, the nominal voltage shown for it, and the
// low-battery cut-offs offered for it.
#include <QStringList>
#include <QTest>

inline void AddVoltageClassRows() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("choices");
    auto range = [](int from, int to) {
        QStringList l;
        for (int v = from; v <= to; ++v)
            l << QString::number(v);
        return l;
    };
    QTest::newRow("0 24V") << 0 << "24V" << range(18, 22);
    QTest::newRow("1 36V") << 1 << "36V" << range(28, 32);
    QTest::newRow("2 48V") << 2 << "48V" << range(38, 43);
    QTest::newRow("3 60V") << 3 << "60V" << range(48, 55);
    QTest::newRow("4 24-48V") << 4 << "24-48V" << range(18, 43);
    QTest::newRow("5 24-60V") << 5 << "24-60V" << range(18, 55);
    QTest::newRow("7 also 24-60V") << 7 << "24-60V" << range(18, 55);
    QTest::newRow("255 also 24-60V") << 255 << "24-60V" << range(18, 55);
}
