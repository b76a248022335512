#pragma once
// What the controller holds, as far as this connection has seen it: the data
// bytes of each block read from it (or written and read back), and the values
// they stand for. The pages may differ from it; a backup and the read-back of a
// write are taken from it, never from the pages.
#include "settings/Settings.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class HeldValues {
public:
    // Nothing known: a new connection, with the controller that identified itself.
    void reset(const ControllerIdentity &identity);

    // The controller holds these data bytes of block.
    void take(std::uint8_t block, const QByteArray &data);

    bool knows(std::uint8_t block) const;
    bool knowsAll() const;
    // The fields of the blocks known.
    FieldSet knownFields() const;
    // The data bytes of a block known; empty otherwise.
    QByteArray bytes(std::uint8_t block) const;

    // The values of the blocks known, with the identity; the fields of other
    // blocks stand in their start state. The low-battery text is the number the
    // controller holds, whether the controller's class offers it or not.
    const Settings &values() const { return values_; }

private:
    Settings values_;
    std::array<std::optional<QByteArray>, 3> bytes_;
};

// The values that data bytes of block stand for, set into settings as
// HeldValues keeps them (the low-battery text being the number held).
void TakeBlockBytes(Settings &settings, std::uint8_t block, const QByteArray &data);

// One field that did not stick: what the controller holds and what was sent.
struct Mismatch {
    FieldId field;
    QString held;
    QString sent;
};

// The fields whose bytes differ between what was sent to block and what the
// controller holds after it acknowledged the write, in block order.
QList<Mismatch> ReadBackMismatches(std::uint8_t block, const QByteArray &sent,
                                   const QByteArray &held, const ControllerIdentity &identity);

// "byte 57": a byte named as itself, where its field shows it as another value
// or cannot show it.
QString ByteText(std::uint8_t b);

// A byte the controller holds that its field cannot show: read onto a page and
// written back, it would become another byte (a number beyond the field's
// range, a wheel of 28.5", speed-meter type 2).
struct UnshownByte {
    FieldId field;
    std::uint8_t held;
    std::uint8_t sent;
};

// Those bytes among the blocks known, in block order. A byte whose field could
// not be written at all (a list with no entry, a cut-off the class does not
// offer) is left out: the write refuses it anyway.
QList<UnshownByte> UnshownBytes(const HeldValues &held);

// The fields in which what the controller holds differs from settings a write
// would send, in catalogue order: the values that differ, and each byte its
// field cannot show as "byte 57", even where the values read alike.
QList<FieldDifference> HeldDifferences(const HeldValues &held, const Settings &toWrite);

// "The controller acknowledged the Pedal Assist write but holds Start Current [%]
// 20, not 25."
QString ReadBackReport(std::uint8_t block, const QList<Mismatch> &mismatches);

// The fields on the pages that differ from what the controller holds, among
// the blocks known.
FieldSet ChangedFields(const Settings &pages, const HeldValues &held);
