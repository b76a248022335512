#include "demo/ControllerState.h"

#include <QRegularExpression>

namespace sim {

int DataLength(std::uint8_t block) {
    switch (block) {
    case BlkInfo:
        return InfoLength;
    case BlkBasic:
        return 24;
    case BlkPAS:
        return 11;
    case BlkThrottle:
        return 6;
    default:
        return 0;
    }
}

QString BlockName(std::uint8_t block) {
    switch (block) {
    case BlkInfo:
        return QStringLiteral("info");
    case BlkBasic:
        return QStringLiteral("basic");
    case BlkPAS:
        return QStringLiteral("pas");
    case BlkThrottle:
        return QStringLiteral("throttle");
    default:
        return {};
    }
}

std::uint8_t BlockByName(const QString &name) {
    for (std::uint8_t block : {BlkInfo, BlkBasic, BlkPAS, BlkThrottle})
        if (BlockName(block).compare(name, Qt::CaseInsensitive) == 0)
            return block;
    return 0;
}

std::uint8_t Sum(const QByteArray &bytes) {
    unsigned sum = 0;
    for (char c : bytes)
        sum += std::uint8_t(c);
    return std::uint8_t(sum & 0xFF);
}

QString Hex(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

bool ParseHex(const QString &text, QByteArray &bytes) {
    QString compact = text;
    compact.remove(QRegularExpression(QStringLiteral("[\\s,]")));
    static const QRegularExpression hexPairs(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    if (!hexPairs.match(compact).hasMatch())
        return false;
    bytes = QByteArray::fromHex(compact.toLatin1());
    return true;
}

QString FramingName(Framing framing) {
    switch (framing) {
    case Framing::Full:
        return QStringLiteral("full");
    case Framing::Data:
        return QStringLiteral("data");
    case Framing::None:
        return QStringLiteral("none");
    }
    return {};
}

bool FramingByName(const QString &name, Framing &framing) {
    for (Framing f : {Framing::Full, Framing::Data, Framing::None}) {
        if (name == FramingName(f)) {
            framing = f;
            return true;
        }
    }
    return false;
}

QByteArray DataReply(std::uint8_t block, const QByteArray &data, Framing framing) {
    QByteArray reply(1, char(block));
    reply.append(framing == Framing::None ? '\0' : char(data.size()));
    reply.append(data);
    if (framing == Framing::Full)
        reply.append(char(Sum(reply)));
    else if (framing == Framing::Data)
        reply.append(char(Sum(data)));
    return reply;
}

ControllerState ControllerState::Defaults() {
    ControllerState s;
    s.info = QByteArray("TMSLQRVL121023", 14);
    s.info.append(char(2));  // 48 V
    s.info.append(char(25)); // 25 A
    // Low battery 41 V, 18 A, current and speed per assist level, 26 inch wheel,
    // motor meter with one signal.
    s.basic = QByteArray::fromHex(
        QByteArray("29 12 00 19 23 2D 37 41 4B 55 5F 64 00 1E 28 32 3C 46 50 5A 64 64 34 41")
            .replace(' ', ""));
    // BB sensor, assist and speed by display, 10 %, slow start 4, 4 signals,
    // work mode by display, 250 ms, decay 4, 100 ms, keep 60 %.
    s.pas = QByteArray::fromHex("02FFFF0A0404FF19040A3C");
    // 1.1 V to 3.5 V, speed mode, assist and speed by display, 10 %.
    s.throttle = QByteArray::fromHex("0B2300FFFF0A");
    return s;
}

QByteArray *ControllerState::block(std::uint8_t command) {
    switch (command) {
    case BlkInfo:
        return &info;
    case BlkBasic:
        return &basic;
    case BlkPAS:
        return &pas;
    case BlkThrottle:
        return &throttle;
    default:
        return nullptr;
    }
}

const QByteArray *ControllerState::block(std::uint8_t command) const {
    return const_cast<ControllerState *>(this)->block(command);
}

} // namespace sim
