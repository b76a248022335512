#include "demo/ControllerModel.h"

namespace sim {

ControllerModel::ControllerModel() {
    for (std::uint8_t block : {BlkBasic, BlkPAS, BlkThrottle})
        limits.insert(block, DefaultLimits(block));
}

QByteArray ControllerModel::dataReply(std::uint8_t block) const {
    return DataReply(block, *state.block(block), framing);
}

WriteVerdict ControllerModel::judgeWrite(const Frame &write) const {
    WriteVerdict verdict;
    verdict.block = std::uint8_t(write.bytes.at(1));
    const int n = DataLength(verdict.block);
    verdict.length = std::uint8_t(write.bytes.at(2));
    if (verdict.length != n)
        return verdict;
    // The checksum covers everything but the leading 16.
    verdict.expected = Sum(write.bytes.mid(1, 2 + n));
    verdict.checksum = std::uint8_t(write.bytes.at(3 + n));
    if (verdict.checksum != verdict.expected) {
        verdict.kind = WriteVerdict::WrongChecksum;
        return verdict;
    }
    verdict.data = write.bytes.mid(3, n);
    verdict.acknowledgement = QByteArray(1, char(verdict.block));
    if (const FieldLimit *row = FirstRejected(limits.value(verdict.block), verdict.data, state)) {
        verdict.kind = WriteVerdict::Rejected;
        verdict.rejected = *row;
        verdict.acknowledgement.append(char(row->index));
    } else {
        verdict.kind = WriteVerdict::Accepted;
        verdict.acknowledgement.append(char(SuccessIndex(verdict.block)));
    }
    return verdict;
}

QByteArray ControllerModel::answer(const Frame &request) {
    switch (request.kind) {
    case Frame::Identity:
        return dataReply(BlkInfo);
    case Frame::Read:
        return dataReply(std::uint8_t(request.bytes.at(1)));
    case Frame::Write: {
        const WriteVerdict verdict = judgeWrite(request);
        if (verdict.kind == WriteVerdict::Accepted)
            store(verdict.block, verdict.data);
        return verdict.acknowledgement;
    }
    case Frame::Unknown:
        break;
    }
    return {};
}

} // namespace sim
