#include "protocol/HeldValues.h"

#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "settings/FieldCatalogue.h"

#include <QStringList>
#include <algorithm>

namespace {
// Blocks in chain order: Basic, Pedal Assist, Throttle Handle.
int slot(std::uint8_t block) {
    // The page number doubles as the index into bytes_; an unknown block gives -1, which callers
    // test before indexing.
    return BlockPage(block);
}

// Puts the two leading bytes of a read reply back in front of the data, because DecodeBlock starts
// at position 2.
TRxBuffer asReply(std::uint8_t block, const QByteArray &data) {
    QByteArray reply;
    reply.append(char(block));
    reply.append(char(data.size()));
    reply.append(data);
    return TRxBuffer(reply.constData(), std::size_t(reply.size()));
}

QString shown(const QString &text) {
    return text.isEmpty() ? QStringLiteral("(none)") : text;
}
} // namespace

void TakeBlockBytes(Settings &settings, std::uint8_t block, const QByteArray &data) {
    DecodeBlock(settings, block, asReply(block, data));
    // A cut-off outside the class's choices is still what the controller holds.
    const auto layout = BlockLayout(block);
    // Has to follow DecodeBlock, which leaves the low-battery text alone when the number is not
    // among the choices.
    for (std::size_t k = 0; k < layout.size() && k < std::size_t(data.size()); ++k)
        if (layout[k].rule == ByteRule::LowBattery)
            settings.setLowBattery(QString::number(std::uint8_t(data.at(qsizetype(k)))));
}

void HeldValues::reset(const ControllerIdentity &identity) {
    values_ = Settings();
    values_.identity = identity;
    bytes_ = {};
}

void HeldValues::take(std::uint8_t block, const QByteArray &data) {
    const int i = slot(block);
    // A partial block is ignored, so a block that counts as known has its full length.
    if (i < 0 || data.size() != BlockLength(block))
        return;
    TakeBlockBytes(values_, block, data);
    bytes_[std::size_t(i)] = data;
}

bool HeldValues::knows(std::uint8_t block) const {
    const int i = slot(block);
    return i >= 0 && bytes_[std::size_t(i)].has_value();
}

bool HeldValues::knowsAll() const {
    for (const BlockFacts &facts : Blocks)
        if (!knows(facts.command))
            return false;
    return true;
}

FieldSet HeldValues::knownFields() const {
    FieldSet set;
    for (const BlockFacts &facts : Blocks)
        if (knows(facts.command))
            set |= FieldsOfBlock(facts.command);
    return set;
}

QByteArray HeldValues::bytes(std::uint8_t block) const {
    const int i = slot(block);
    return i >= 0 ? bytes_[std::size_t(i)].value_or(QByteArray()) : QByteArray();
}

QList<Mismatch> ReadBackMismatches(std::uint8_t block, const QByteArray &sent,
                                   const QByteArray &held, const ControllerIdentity &identity) {
    Settings sentValues, heldValues;
    // Both sides start from equal settings, so a field text can differ through the bytes alone.
    sentValues.identity = heldValues.identity = identity;
    TakeBlockBytes(sentValues, block, sent);
    TakeBlockBytes(heldValues, block, held);
    QList<Mismatch> out;
    const auto layout = BlockLayout(block);
    for (std::size_t k = 0; k < layout.size(); ++k) {
        const auto at = qsizetype(k);
        // A byte missing on either side counts as 0.
        const std::uint8_t s = at < sent.size() ? std::uint8_t(sent.at(at)) : 0;
        const std::uint8_t h = at < held.size() ? std::uint8_t(held.at(at)) : 0;
        if (s == h)
            continue;
        const BlockByte &row = layout[k];
        bool named = false;
        // The speed-meter byte carries two fields and can yield two entries. Sent 0xC0 and held
        // 0x80 both decode to the same type and count, so neither field is named and the entry
        // reads "byte 128" against "byte 192".
        for (const std::optional<FieldId> field : {std::optional(row.field), row.second}) {
            if (!field || heldValues.text(*field) == sentValues.text(*field))
                continue;
            out.append({*field, heldValues.text(*field), sentValues.text(*field)});
            named = true;
        }
        // Two bytes a field shows alike (beyond its range) still differ on the wire.
        if (!named)
            out.append({row.field, ByteText(h), ByteText(s)});
    }
    return out;
}

QString ByteText(std::uint8_t b) {
    return QStringLiteral("byte %1").arg(b);
}

QList<UnshownByte> UnshownBytes(const HeldValues &held) {
    QList<UnshownByte> out;
    for (const BlockFacts &block : Blocks) {
        const QByteArray data = held.bytes(block.command);
        const auto layout = BlockLayout(block.command);
        for (std::size_t k = 0; k < layout.size() && qsizetype(k) < data.size(); ++k) {
            const auto was = std::uint8_t(data.at(qsizetype(k)));
            // Encodes the decoded value again: a held speed-meter byte 0x85 decodes to "By Motor
            // Phase" with count 5 and returns as 0xC5, so it is listed. A refused encoding gives
            // no value and is skipped.
            const std::optional<std::uint8_t> again = EncodeByte(held.values(), block.command, k);
            if (again && *again != was)
                out.append({layout[k].field, was, *again});
        }
    }
    return out;
}

QList<FieldDifference> HeldDifferences(const HeldValues &held, const Settings &toWrite) {
    QList<FieldDifference> out = Differences(held.values(), toWrite, held.knownFields());
    for (const UnshownByte &u : UnshownBytes(held)) {
        const QString before = ByteText(u.held);
        // A field already listed gets its held text replaced by the raw byte; one whose values
        // read alike is added here. The additions land at the end, which is why the list is sorted
        // afterwards.
        auto at = std::find_if(out.begin(), out.end(),
                               [&](const FieldDifference &d) { return d.field == u.field; });
        if (at != out.end())
            at->before = before;
        else
            out.append({u.field, before, toWrite.text(u.field)});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const FieldDifference &a, const FieldDifference &b) {
                         return Index(a.field) < Index(b.field);
                     });
    return out;
}

QString ReadBackReport(std::uint8_t block, const QList<Mismatch> &mismatches) {
    QStringList parts;
    // One arg call fills the three markers in a single pass, so a percent sign inside a title or
    // value is not taken for a marker.
    for (const Mismatch &m : mismatches)
        parts << QStringLiteral("%1 %2, not %3")
                     .arg(FieldTitle(m.field), shown(m.held), shown(m.sent));
    const BlockFacts *facts = BlockOf(block);
    return QStringLiteral("The controller acknowledged the %1 write but holds %2.")
        .arg(QString::fromLatin1(facts ? facts->name : ""), parts.join(QStringLiteral("; ")));
}

FieldSet ChangedFields(const Settings &pages, const HeldValues &held) {
    FieldSet changed;
    // Limited to known fields, since those of unread blocks hold start values that say nothing
    // about the controller.
    for (const FieldDifference &d : Differences(pages, held.values(), held.knownFields()))
        changed.set(Index(d.field));
    return changed;
}
