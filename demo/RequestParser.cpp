#include "demo/RequestParser.h"

#include "demo/ControllerState.h"

namespace sim {

namespace {
bool IsParameterBlock(std::uint8_t b) {
    return b == BlkBasic || b == BlkPAS || b == BlkThrottle;
}
} // namespace

void RequestParser::feed(const QByteArray &bytes) {
    pending_.append(bytes);
    parse();
}

QList<Frame> RequestParser::takeFrames() {
    return std::exchange(frames_, {});
}

void RequestParser::closeUnknown() {
    if (unknown_.isEmpty())
        return;
    frames_.append({Frame::Unknown, unknown_});
    unknown_.clear();
}

void RequestParser::parse() {
    while (!pending_.isEmpty()) {
        const auto at = [this](int i) { return std::uint8_t(pending_.at(i)); };
        const std::uint8_t first = at(0);
        if (first != ReqRead && first != ReqWrite) {
            unknown_.append(pending_.at(0));
            pending_.remove(0, 1);
            continue;
        }
        if (pending_.size() < 2)
            return;
        const std::uint8_t block = at(1);
        Frame frame;
        int length = 0;
        if (first == ReqRead && block == BlkInfo) {
            frame.kind = Frame::Identity;
            length = 5;
        } else if (first == ReqRead && IsParameterBlock(block)) {
            frame.kind = Frame::Read;
            length = 2;
        } else if (first == ReqWrite && IsParameterBlock(block)) {
            if (pending_.size() < 3)
                return;
            frame.kind = Frame::Write;
            length = at(2) + 4;
        } else {
            unknown_.append(pending_.at(0));
            pending_.remove(0, 1);
            continue;
        }
        if (pending_.size() < length)
            return;
        frame.bytes = pending_.left(length);
        pending_.remove(0, length);
        if (frame.kind == Frame::Identity && frame.bytes != QByteArray("\x11\x51\x04\xB0\x05", 5))
            frame.kind = Frame::Unknown;
        closeUnknown();
        frames_.append(frame);
    }
}

} // namespace sim
