/*
 * Turns catalogue rows and enum values into display texts, and object names back into fields.
 * ItemsOf builds its list anew on each call, and a selection index is a position in that list, so
 * the item count here has to agree with the row's maximum in Catalogue. Titles and labels are
 * reached through Info by index, while FieldNamed searches the rows.
 */
#include "settings/FieldCatalogue.h"

namespace {
QStringList numbers(int from, int to, const QString &suffix = QString()) {
    QStringList items;
    for (int i = from; i <= to; ++i)
        items << QString::number(i) + suffix;
    return items;
}

QStringList byDisplay(const QStringList &rest) {
    return QStringList{QStringLiteral("By Display's Command")} + rest;
}

QStringList wheelSizes() {
    // 16 to 30 inches, with "700C" where "28" stood.
    QStringList items = numbers(16, 30);
    // The insertion pushes "28" from index 12 to 13 and gives "700C" index 12. The 15 sizes become
    // 16 items, indexes 0 to 15, which matches the row's maximum of 15.
    items.insert(items.indexOf(QStringLiteral("28")), QStringLiteral("700C"));
    return items;
}
} // namespace

QStringList ItemsOf(ItemSet items) {
    switch (items) {
    case ItemSet::None:
        return {};
    case ItemSet::LowBatteryAll:
        return numbers(18, 55);
    case ItemSet::SpeedMeterTypes:
        return {QStringLiteral("External, Wheel Meter"), QStringLiteral("Internal, Motor Meter"),
                QStringLiteral("By Motor Phase")};
    case ItemSet::WheelSizes:
        return wheelSizes();
    case ItemSet::PedalSensors:
        return {QStringLiteral("None"), QStringLiteral("DH-Sensor-12"),
                QStringLiteral("BB-Sensor-32"), QStringLiteral("DoubleSignal-24")};
    case ItemSet::AssistLevels:
        return byDisplay(numbers(0, 9));
    case ItemSet::SpeedLimits:
        return byDisplay(numbers(15, 40, QStringLiteral("km/h")));
    case ItemSet::SlowStartModes:
        return numbers(1, 8);
    case ItemSet::WorkModes:
        return QStringList{QStringLiteral("Undeterminated")} + numbers(10, 80);
    case ItemSet::ThrottleModes:
        return {QStringLiteral("Speed"), QStringLiteral("Current")};
    }
    return {};
}

QString PageCaption(Page page) {
    switch (page) {
    case Page::Basic:
        return QStringLiteral("Basic");
    case Page::PedalAssist:
        return QStringLiteral("Pedal Assist");
    case Page::ThrottleHandle:
        return QStringLiteral("Throttle Handle");
    }
    return {};
}

QString FieldTitle(FieldId id) {
    return QString::fromLatin1(Info(id).title);
}

QString LabelName(FieldId id) {
    QString name = QString::fromLatin1(Info(id).labelText);
    // Blanks and colons go in whatever order they end the text: "Mode: " loses the blank, then the
    // colon. A closing bracket stops the loop.
    while (!name.isEmpty() && (name.back() == u' ' || name.back() == u':'))
        name.chop(1);
    return name;
}

std::optional<FieldId> FieldNamed(const QString &name) {
    for (const FieldInfo &f : Catalogue)
        if (name == QLatin1String(f.name))
            return f.id;
    return std::nullopt;
}
