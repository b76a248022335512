// Fuzzes the reading of the service record's lines: any bytes as a line are
// taken, or found damaged, exactly as the JSON reader takes them, and a string
// value reads as the JSON reader reads it. Besides what the sanitizers catch
// (the line is read without being built, byte by byte).
#include "record/JsonLine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray line(reinterpret_cast<const char *>(data), qsizetype(size));
    const JsonLine read = ReadJsonLine(line);
    const QJsonDocument built = QJsonDocument::fromJson(line);
    if (read.ok() != built.isObject()) {
        std::fprintf(stderr, "read %s, the JSON reader %s: %s\n", read.ok() ? "takes" : "refuses",
                     built.isObject() ? "takes" : "refuses", line.toHex().constData());
        std::abort();
    }
    if (!read.ok())
        return 0;
    QSet<QString> keys;
    for (const JsonMember &m : read.members)
        keys.insert(JsonText('"' + m.key.toByteArray() + '"'));
    // With every key once (the JSON reader keeps only the last of a key).
    if (keys.size() != read.members.size())
        return 0;
    const QJsonObject object = built.object();
    if (object.size() != read.members.size()) {
        std::fprintf(stderr, "%lld members, the JSON reader %lld: %s\n",
                     static_cast<long long>(read.members.size()),
                     static_cast<long long>(object.size()), line.toHex().constData());
        std::abort();
    }
    for (const JsonMember &m : read.members) {
        const QJsonValue value = object.value(JsonText('"' + m.key.toByteArray() + '"'));
        if (value.isString() && JsonText(m.value) != value.toString()) {
            std::fprintf(stderr, "a string reads otherwise: %s\n", line.toHex().constData());
            std::abort();
        }
    }
    return 0;
}
