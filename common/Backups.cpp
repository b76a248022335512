/*
 * Turns what is held of a controller into a new profile file without replacing another. SaveBackup
 * makes the folder, builds the whole content in memory, claims a free name by creating an empty
 * file and then saves the content under that name. A failure at one of these steps comes back as a
 * text in the result, with an empty path.
 */
#include "common/Backups.h"

#include "common/Profiles.h"
#include "platform/Exceptions.h"
#include "platform/WholeFile.h"
#include "protocol/ParameterBlocks.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
// Only what is safe in a file name on every system; the rest of a name the
// controller sent becomes "_".
QString namePart(const QString &text, const char *fallback) {
    // Blanks at the ends are dropped before the rest is replaced: " AB/1 " gives "AB_1". A text of
    // blanks alone gives the fallback.
    QString out;
    for (QChar c : text.trimmed()) {
        const bool plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        out += plain ? c : u'_';
    }
    return out.isEmpty() ? QString::fromLatin1(fallback) : out;
}

// The identity as the controller gave it, printable and on one line.
QString printable(const QString &text) {
    // A line break let through here would end the comment line, and the rest would stand in the
    // profile as a line of its own.
    QString out;
    for (QChar c : text)
        out += c.isPrint() ? c : u'?';
    return out;
}

QStringList backupComments(const HeldValues &held, const QDateTime &when) {
    const ControllerIdentity &id = held.values().identity;
    QStringList lines{
        QStringLiteral("Backup of controller %1 %2, hardware %3, firmware %4, %5, %6, taken %7 "
                       "before the first write")
            .arg(printable(id.manufacturer), printable(id.model), printable(id.hardwareVersion),
                 printable(id.firmwareVersion), printable(id.nominalVoltage),
                 printable(id.maxCurrent), when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))};
    // Blocks that are not known get no line. Bytes 0x1A and 0xFF appear as "1A FF".
    for (const BlockFacts &block : Blocks) {
        if (held.knows(block.command))
            lines += QStringLiteral("%1 bytes held: %2")
                         .arg(QLatin1String(block.name),
                              QString::fromLatin1(held.bytes(block.command).toHex(' ').toUpper()));
    }
    return lines;
}
} // namespace

QString DefaultBackupFolder() {
    // AppDataLocation depends on the application's name, so that name has to be set before this is
    // called.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/Backups");
}

QString BackupFileName(const ControllerIdentity &identity, const QDateTime &when) {
    return QStringLiteral("%1-%2-%3.el")
        .arg(namePart(identity.manufacturer, "controller"), namePart(identity.model, "unknown"),
             when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

BackupResult SaveBackup(const QString &folder, const HeldValues &held, const QDateTime &when) {
    BackupResult result;
    auto fail = [&](const QString &why) {
        result.path.clear();
        result.error = QStringLiteral("The backup could not be saved in %1: %2.")
                           .arg(QDir::toNativeSeparators(folder), why);
        return result;
    };
    if (folder.isEmpty())
        return fail(QStringLiteral("no folder is set"));
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the folder cannot be made"));

    // Built before a name is claimed, so that values that cannot be stored leave no empty file
    // behind.
    QByteArray content;
    try {
        content = NewProfileContent(held.values(), backupComments(held, when));
    } catch (const EError &e) {
        return fail(e.message());
    }

    // The name is taken by creating the file, so that no other backup is replaced.
    const QString name = BackupFileName(held.values().identity, when);
    // Cuts off ".el", so that the number can go before the extension.
    const QString stem = name.chopped(3);
    // The first try is the plain name, the next ones end in "-2" up to "-99". The stem can be
    // passed to arg first because namePart has turned every "%" into "_".
    for (int n = 1; n < 100; ++n) {
        const QString path =
            QDir(folder).filePath(n == 1 ? name : QStringLiteral("%1-%2.el").arg(stem).arg(n));
        QFile file(path);
        // NewOnly makes the test and the creation one step, so two programs saving in the same
        // second cannot both take the name.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A name in use leads to the next number; with any other cause the loop ends and the
            // file's error is reported.
            if (QFileInfo::exists(path))
                continue;
            return fail(file.errorString());
        }
        file.close();
        try {
            SaveWholeFile(path, content);
        } catch (const EError &e) {
            // Removes the file that claimed the name, which would otherwise pass for a backup.
            QFile::remove(path);
            return fail(e.message());
        }
        result.path = path;
        return result;
    }
    return fail(QStringLiteral("every name for this second is taken"));
}
