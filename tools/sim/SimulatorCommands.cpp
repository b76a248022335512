// The control channel's commands: how tests and people steer the simulated
// controller while it runs.
#include "Simulator.h"

#include <QRegularExpression>

namespace sim {

namespace {
QString Ok(const QString &command) {
    return QStringLiteral("OK ") + command;
}
QString Err(const QString &reason) {
    return QStringLiteral("ERR ") + reason;
}

// Puts text into the identity block at pos, exactly width Latin-1 characters.
bool PutText(QByteArray &info, int pos, int width, const QString &text) {
    // toLatin1() puts a substitute for a character it cannot express, so the size alone would
    // accept a 4-character text with a euro sign. Converting back and comparing catches that.
    const QByteArray bytes = text.toLatin1();
    if (bytes.size() != width || QString::fromLatin1(bytes) != text)
        return false;
    // Replaces exactly as many bytes as it inserts, so the block keeps its length and the later
    // fields their positions.
    info.replace(pos, width, bytes);
    return true;
}

// Base 0 lets the prefix choose the number system: 48 and 0x30 give the same byte, while 010 is
// octal and gives 8.
bool PutByte(QByteArray &info, int pos, const QString &text) {
    bool ok = false;
    const int value = text.toInt(&ok, 0);
    if (!ok || value < 0 || value > 255)
        return false;
    info[pos] = char(value);
    return true;
}
} // namespace

// Each handler gets the words after the verb and returns a null string for success or a finished
// ERR line. Only the verb is put in lower case, so arguments such as "reset" or "model" must be
// written exactly.
QString Simulator::execute(const QString &commandLine) {
    const QString command = commandLine.trimmed();
    QStringList words =
        command.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString result;
    if (words.isEmpty()) {
        result = Err(QStringLiteral("empty command"));
    } else {
        const QString verb = words.takeFirst().toLower();
        if (verb == QLatin1String("get"))
            result = commandGet(words);
        else if (verb == QLatin1String("set"))
            result = commandSet(words);
        else if (verb == QLatin1String("identity"))
            result = commandIdentity(words);
        else if (verb == QLatin1String("limit"))
            result = commandLimit(words);
        else if (verb == QLatin1String("fault"))
            result = commandFault(words);
        else if (verb == QLatin1String("pacing"))
            result = commandPacing(words);
        else if (verb == QLatin1String("framing"))
            result = commandFraming(words);
        else if (verb == QLatin1String("hangup")) {
            // With the terminal already closed this does nothing and still counts as success.
            if (terminal_.isOpen())
                hangUp();
            result = QString();
        } else if (verb == QLatin1String("replug"))
            result = commandReplug();
        else if (verb == QLatin1String("quit")) {
            // Only sets the flag; ending the event loop is left to the caller, which asks
            // quitRequested().
            quit_ = true;
            result = QString();
        } else
            result = Err(QStringLiteral("unknown command '%1'").arg(verb));
        // Tests for null, the handlers' sign of success. The OK line repeats the command as typed,
        // apart from outer blanks.
        if (result.isNull())
            result = Ok(command);
    }
    // Logged after the lines the handler wrote itself, such as STATE or HANGUP, so whoever reads
    // the log can take this line as the end of the command's output.
    log(result);
    return result;
}

QString Simulator::commandGet(const QStringList &args) {
    const std::uint8_t block = args.size() == 1 ? BlockByName(args.first()) : 0;
    if (block == 0)
        return Err(QStringLiteral("usage: get info|basic|pas|throttle"));
    log(QStringLiteral("STATE %1 %2").arg(BlockName(block), Hex(*controller_.state.block(block))));
    return {};
}

QString Simulator::commandSet(const QStringList &args) {
    const std::uint8_t block = args.isEmpty() ? 0 : BlockByName(args.first());
    QByteArray bytes;
    if (block == 0 || !ParseHex(args.mid(1).join(QString()), bytes))
        return Err(QStringLiteral("usage: set info|basic|pas|throttle HEX"));
    if (bytes.size() != DataLength(block))
        return Err(QStringLiteral("%1 takes %2 bytes, not %3")
                       .arg(BlockName(block))
                       .arg(DataLength(block))
                       .arg(bytes.size()));
    *controller_.state.block(block) = bytes;
    return {};
}

QString Simulator::commandIdentity(const QStringList &args) {
    QByteArray info = controller_.state.info;
    for (const QString &arg : args) {
        const int eq = arg.indexOf(QLatin1Char('='));
        const QString key = arg.left(eq), value = arg.mid(eq + 1);
        bool ok = false;
        if (eq <= 0)
            ok = false;
        else if (key == QLatin1String("manufacturer"))
            ok = PutText(info, InfoManufacturer, 4, value);
        else if (key == QLatin1String("model"))
            ok = PutText(info, InfoModel, 4, value);
        else if (key == QLatin1String("hw"))
            ok = PutText(info, InfoHardware, 2, value);
        else if (key == QLatin1String("fw"))
            ok = PutText(info, InfoFirmware, 4, value);
        else if (key == QLatin1String("voltage"))
            ok = PutByte(info, InfoVoltageClass, value);
        else if (key == QLatin1String("current"))
            ok = PutByte(info, InfoMaxCurrent, value);
        else
            ok = false;
        if (!ok)
            return Err(QStringLiteral("bad identity item '%1' (manufacturer=4 chars, model=4 "
                                      "chars, hw=2 chars, fw=4 chars, voltage=0-255, "
                                      "current=0-255)")
                           .arg(arg));
    }
    controller_.state.info = info;
    return {};
}

QString Simulator::commandLimit(const QStringList &args) {
    const std::uint8_t block = args.isEmpty() ? 0 : BlockByName(args.first());
    if (!controller_.limits.contains(block))
        return Err(
            QStringLiteral("usage: limit basic|pas|throttle K MIN MAX, or limit BLOCK reset"));
    if (args.size() == 2 && args.at(1) == QLatin1String("reset")) {
        controller_.limits[block] = DefaultLimits(block);
        return {};
    }
    bool okK = false, okMin = false, okMax = false;
    const int k = args.value(1).toInt(&okK, 0);
    const int min = args.value(2).toInt(&okMin, 0);
    const int max = args.value(3).toInt(&okMax, 0);
    if (args.size() != 4 || !okK || !okMin || !okMax)
        return Err(QStringLiteral("usage: limit basic|pas|throttle K MIN MAX"));
    for (FieldLimit &row : controller_.limits[block]) {
        if (row.k == k) {
            row.check = Check::Range;
            row.min = min;
            row.max = max;
            return {};
        }
    }
    return Err(QStringLiteral("%1 has no data byte %2").arg(BlockName(block)).arg(k));
}

QString Simulator::commandFault(const QStringList &args) {
    if (args.size() == 1 && args.first() == QLatin1String("none")) {
        faults_.clear();
        return {};
    }
    Fault fault;
    QString error;
    // The fault is armed only once it has parsed, so a faulty command leaves the armed ones alone.
    if (!ParseFault(args, fault, error))
        return Err(error);
    faults_.arm(fault);
    return {};
}

// Acts on answers made from now on; those already queued keep the timing they were given.
QString Simulator::commandPacing(const QStringList &args) {
    if (args.size() == 1 && args.first() == QLatin1String("on"))
        pacing_ = true;
    else if (args.size() == 1 && args.first() == QLatin1String("off"))
        pacing_ = false;
    else
        return Err(QStringLiteral("usage: pacing on|off"));
    return {};
}

QString Simulator::commandFraming(const QStringList &args) {
    if (args.size() != 1 || !FramingByName(args.first(), controller_.framing))
        return Err(QStringLiteral("usage: framing full|data|none"));
    return {};
}

// Works after a hangup command too, when there is nothing left to close. start() logs the new path
// before the OK line, so a caller learns it in time to reconnect.
QString Simulator::commandReplug() {
    if (terminal_.isOpen())
        hangUp();
    QString error;
    if (!start(error))
        return Err(error);
    return {};
}

} // namespace sim
