/*
 * Turns the words of a fault command into a Fault and lets armed faults alter what the controller
 * sends or stores. ParseFault() starts from the defaults in Kinds() and overwrites them with the
 * given values. shape() picks faults from armed_, edits the reply bytes, cuts them into transmit
 * steps and then counts the used faults down; keptByte() does the counting for writes. Both remove
 * a fault when its answers run out and add its name to applied.
 */
#include "Faults.h"

namespace sim {

namespace {

// One row per kind. ParseFault() accepts no parameters beyond those listed in the row and the two
// counters, answers and skip.
struct KindName {
    FaultKind kind;
    const char *name;
    // Parameters the kind takes, with their defaults: numbers, and byte strings.
    QList<QPair<QString, int>> params;
    QList<QPair<QString, QByteArray>> byteParams;
};

const QList<KindName> &Kinds() {
    static const QList<KindName> kinds = {
        {FaultKind::Silent, "silent", {}, {}},
        {FaultKind::Split,
         "split",
         {{QStringLiteral("at"), 3}, {QStringLiteral("pause"), 150}},
         {}},
        {FaultKind::Trailing, "trailing", {{QStringLiteral("count"), 4}}, {}},
        {FaultKind::Burst, "burst", {{QStringLiteral("size"), 1500}}, {}},
        {FaultKind::XonXoff, "xonxoff", {}, {}},
        {FaultKind::HangUp, "hangup", {{QStringLiteral("after"), 0}}, {}},
        {FaultKind::KeepOld, "keepold", {{QStringLiteral("byte"), 0}}, {}},
        {FaultKind::Cut, "cut", {{QStringLiteral("at"), 3}}, {}},
        {FaultKind::Stray,
         "stray",
         {{QStringLiteral("pause"), 150}},
         {{QStringLiteral("bytes"), QByteArray(1, '\0')}}},
    };
    return kinds;
}

// Where a reply can carry 0x11 and 0x13 as valid values (offsets in the reply,
// data starting at offset 2).
QList<QPair<int, char>> FlowBytes(std::uint8_t block) {
    switch (block) {
    case BlkInfo: // voltage class 17 (24 V to 60 V), 19 A
        return {{2 + InfoVoltageClass, 0x11}, {2 + InfoMaxCurrent, 0x13}};
    case BlkBasic: // current limit 17 A, assist 0 speed 19 %
        return {{2 + 1, 0x11}, {2 + 12, 0x13}};
    case BlkPAS: // speed limit 17 km/h, start current 19 %
        return {{2 + 2, 0x11}, {2 + 3, 0x13}};
    case BlkThrottle: // speed limit 19 km/h, start current 17 %
        return {{2 + 4, 0x13}, {2 + 5, 0x11}};
    default:
        return {};
    }
}

} // namespace

QString FaultName(FaultKind kind) {
    for (const KindName &k : Kinds())
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    return {};
}

int Fault::param(const QString &name) const {
    return params.value(name);
}

QByteArray Fault::byteParam(const QString &name) const {
    return byteParams.value(name);
}

bool ParseFault(const QStringList &words, Fault &fault, QString &error) {
    if (words.isEmpty()) {
        error = QStringLiteral("fault needs a name");
        return false;
    }
    const KindName *kind = nullptr;
    for (const KindName &k : Kinds())
        if (words.first() == QLatin1String(k.name))
            kind = &k;
    if (kind == nullptr) {
        error = QStringLiteral("unknown fault '%1'").arg(words.first());
        return false;
    }
    // From here on fault is overwritten, first with the defaults and then word by word, so after a
    // bad parameter it holds a partial result.
    fault = Fault{};
    fault.kind = kind->kind;
    for (const auto &p : kind->params)
        fault.params.insert(p.first, p.second);
    for (const auto &p : kind->byteParams)
        fault.byteParams.insert(p.first, p.second);
    for (const QString &word : words.mid(1)) {
        // A word without '=' gives -1 and one that begins with '=' gives 0; both fail the eq > 0
        // tests below.
        const int eq = word.indexOf(QLatin1Char('='));
        const QString key = word.left(eq);
        const QString text = word.mid(eq + 1);
        if (eq > 0 && fault.byteParams.contains(key)) {
            // Hex pairs, at least one: the bytes themselves.
            QByteArray bytes;
            if (!ParseHex(text, bytes) || bytes.isEmpty()) {
                error = QStringLiteral("bad parameter '%1' for fault %2 (hex pairs expected)")
                            .arg(word, words.first());
                return false;
            }
            fault.byteParams[key] = bytes;
            continue;
        }
        bool ok = eq > 0;
        int value = 0;
        // The two counters go with every kind and have fields of their own, so they pass without
        // an entry in params.
        const bool counter = key == QLatin1String("answers") || key == QLatin1String("skip");
        // "all" is stored as -1, which shape() and keptByte() never count down. Base 0 lets a
        // number be written as 0x10 for 16, and reads a leading 0 as octal.
        if (ok && key == QLatin1String("answers") && text == QLatin1String("all"))
            value = -1;
        else if (ok)
            value = text.toInt(&ok, 0);
        if (!ok || value < -1 || (key == QLatin1String("skip") && value < 0) ||
            (!counter && !fault.params.contains(key))) {
            error = QStringLiteral("bad parameter '%1' for fault %2").arg(word, words.first());
            return false;
        }
        if (key == QLatin1String("answers"))
            fault.answers = value;
        else if (key == QLatin1String("skip"))
            fault.skip = value;
        else
            fault.params[key] = value;
    }
    // Tested after the loop, so the last of several answers values decides. A stored 0 would never
    // be counted down, and the fault would go on applying as -1 does.
    if (fault.answers == 0) {
        error = QStringLiteral("answers must be 1 or more, or all");
        return false;
    }
    return true;
}

QList<TxStep> Faults::shape(QByteArray reply, bool dataReply, bool paced, Framing framing,
                            QStringList &applied) {
    const std::uint8_t block = std::uint8_t(reply.at(0));
    // One slot per kind. The pointers lead into armed_, so that list must not grow or shrink until
    // the countdown at the end.
    const Fault *silent = nullptr, *split = nullptr, *trailing = nullptr, *burst = nullptr,
                *hangUp = nullptr, *flow = nullptr, *cut = nullptr, *stray = nullptr;
    QList<int> used;
    for (int i = 0; i < armed_.size(); ++i) {
        Fault &f = armed_[i];
        // It changes what a write stores, not how an answer goes out.
        if (f.kind == FaultKind::KeepOld)
            continue;
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        const Fault **slot = nullptr;
        switch (f.kind) {
        case FaultKind::Silent:
            slot = &silent;
            break;
        case FaultKind::Split:
            slot = &split;
            break;
        case FaultKind::Trailing:
            slot = &trailing;
            break;
        case FaultKind::Burst:
            slot = &burst;
            break;
        case FaultKind::XonXoff:
            // Only replies with block data can carry it; acknowledgements wait.
            slot = dataReply ? &flow : nullptr;
            break;
        case FaultKind::HangUp:
            slot = &hangUp;
            break;
        case FaultKind::Cut:
            slot = &cut;
            break;
        case FaultKind::Stray:
            slot = &stray;
            break;
        case FaultKind::KeepOld:
            break;
        }
        // The earliest armed fault of a kind takes the slot. A second one of the same kind is not
        // entered in used, so it keeps its answers for later replies.
        if (slot != nullptr && *slot == nullptr) {
            *slot = &f;
            used.append(i);
        }
    }

    if (silent != nullptr) {
        // Nothing goes out, so only the silence itself is used up.
        const int index = int(silent - armed_.constData());
        used = {index};
        // With their slots empty the other faults stay out of applied and keep their answers; a
        // skip counted down above stays counted.
        flow = trailing = burst = split = hangUp = cut = stray = nullptr;
    }

    QList<TxStep> steps;
    if (flow != nullptr) {
        // Starting at 2 passes over block and length, and DataLength() leaves the old checksum
        // behind. For the identity block, reply offsets 16 and 17 become data bytes 14 and 15.
        QByteArray data = reply.mid(2, DataLength(block));
        for (const auto &[offset, value] : FlowBytes(block))
            data[offset - 2] = value;
        // The checksum, where there is one, follows the changed bytes.
        reply = DataReply(block, data, framing);
        applied << FaultName(FaultKind::XonXoff);
    }
    if (cut != nullptr) {
        // The tail is lost on the way; what comes after the answer is not.
        reply.truncate(std::clamp(cut->param(QStringLiteral("at")), 0, int(reply.size())));
        applied << FaultName(FaultKind::Cut);
    }
    if (trailing != nullptr) {
        // The values run from 0xA0 to 0xAF and then start over; a count of 4 adds A0 A1 A2 A3.
        for (int i = 0; i < trailing->param(QStringLiteral("count")); ++i)
            reply.append(char(0xA0 + (i & 0x0F)));
        applied << FaultName(FaultKind::Trailing);
    }
    bool backToBack = !paced;
    // The size is the total length, not the number of bytes added: a 9-byte reply is filled from
    // 0x09 on until it has 1500 bytes, and a reply already that long gets no filler.
    if (burst != nullptr) {
        // Counting bytes after the reply, so that a chunk cut shows where it fell.
        for (int i = int(reply.size()); i < burst->param(QStringLiteral("size")); ++i)
            reply.append(char(i & 0xFF));
        backToBack = true;
        applied << FaultName(FaultKind::Burst);
    }
    if (silent != nullptr) {
        applied << FaultName(FaultKind::Silent);
    } else {
        // Within this branch cut is the split position and hides the fault pointer of that name.
        // Without a split it is the whole length, so the first step takes everything up to end.
        int cut = int(reply.size());
        if (split != nullptr)
            cut = std::clamp(split->param(QStringLiteral("at")), 0, int(reply.size()));
        int end = int(reply.size());
        if (hangUp != nullptr)
            end = std::clamp(hangUp->param(QStringLiteral("after")), 0, int(reply.size()));
        // With at=3 and after=5 the steps carry 3 bytes, then 2, then the hang-up. With after=2
        // the first step carries 2 bytes and the split's second step is left out.
        steps.append({0, reply.left(std::min(cut, end)), !backToBack, false});
        if (split != nullptr) {
            applied << FaultName(FaultKind::Split);
            if (end > cut)
                steps.append({qint64(split->param(QStringLiteral("pause"))) * 1000000,
                              reply.mid(cut, end - cut), !backToBack, false});
        }
        if (hangUp != nullptr) {
            steps.append({0, {}, false, true});
            applied << FaultName(FaultKind::HangUp);
        }
        // Done after the other steps exist, because the pause goes onto the answer's first step.
        // It is given in milliseconds: 150 adds 150000000 ns.
        if (stray != nullptr) {
            // A delivery of its own: the answer only starts after the pause.
            steps.first().pauseNs += qint64(stray->param(QStringLiteral("pause"))) * 1000000;
            steps.prepend({0, stray->byteParam(QStringLiteral("bytes")), !backToBack, false});
            applied << FaultName(FaultKind::Stray);
        }
    }

    // The indexes in used rise, so removing from the back keeps the smaller ones valid.
    for (int k = int(used.size()) - 1; k >= 0; --k) {
        Fault &f = armed_[used.at(k)];
        if (f.answers > 0 && --f.answers == 0)
            armed_.removeAt(used.at(k));
    }
    return steps;
}

// Here skip and answers count writes, since shape() passes over KeepOld. The first such fault with
// no skip left decides and ends the search: those before it have counted their skip down, those
// after it are not touched.
std::optional<int> Faults::keptByte(QStringList &applied) {
    for (int i = 0; i < armed_.size(); ++i) {
        Fault &f = armed_[i];
        if (f.kind != FaultKind::KeepOld)
            continue;
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        // Read before the removal below, after which f no longer refers to this fault.
        const int byte = f.param(QStringLiteral("byte"));
        if (f.answers > 0 && --f.answers == 0)
            armed_.removeAt(i);
        applied << FaultName(FaultKind::KeepOld);
        return byte;
    }
    return std::nullopt;
}

} // namespace sim
