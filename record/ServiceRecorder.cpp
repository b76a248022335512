#include "record/ServiceRecorder.h"

#include "record/RecordFile.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString &defaultFolderSlot() {
    static QString folder;
    return folder;
}
} // namespace

QString DefaultRecordFolder() {
    if (!defaultFolderSlot().isEmpty())
        return defaultFolderSlot();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void SetRecordFolderSource(const QString &folder) {
    defaultFolderSlot() = folder;
}

QString RecordFailedText(const QString &folder, const QString &why) {
    return QStringLiteral("The service record could not be written in %1: %2.")
        .arg(QDir::toNativeSeparators(folder), why);
}

ServiceRecorder::ServiceRecorder(QString program, QString version) {
    context.program = std::move(program);
    context.version = std::move(version);
}

QString ServiceRecorder::append(const QList<QByteArray> &lines) {
    const QString why = AppendRecordLines(folder, lines);
    return why.isEmpty() ? QString() : RecordFailedText(folder, why);
}

WriteRecorder ServiceRecorder::hooks() {
    WriteRecorder recorder;
    recorder.started = [this](const WriteFacts &facts) {
        lastId_ = NewWriteId();
        lastError_.clear();
        return append({StartLine(lastId_, QDateTime::currentDateTime(), context, facts)});
    };
    recorder.stored = [this](const WriteFacts &, std::uint8_t block) {
        if (const QString error =
                append({StoredLine(lastId_, QDateTime::currentDateTime(), block)});
            !error.isEmpty())
            lastError_ = error;
    };
    recorder.ended = [this](const WriteFacts &facts, const std::optional<LinkOutcome> &outcome) {
        const QDateTime now = QDateTime::currentDateTime();
        QList<QByteArray> lines;
        if (!facts.started) {
            // Nothing was sent: the start and the end go in together.
            lastId_ = NewWriteId();
            lastError_.clear();
            lines << StartLine(lastId_, now, context, facts);
        }
        lines << EndLine(lastId_, now, facts, outcome);
        if (const QString error = append(lines); !error.isEmpty())
            lastError_ = error;
    };
    return recorder;
}

QString ServiceRecorder::addNote(const QString &id, const QString &note) {
    return append({NoteLine(id, QDateTime::currentDateTime(), note)});
}

QString ServiceRecorder::markSeen(const QString &id) {
    return append({SeenLine(id, QDateTime::currentDateTime())});
}
