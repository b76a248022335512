// How long the profile layer takes with what stands at a profile's path: the
// refusal of things that are no profile file (read, save and the commands'
// existence test), and a load and a save of the largest profiles allowed.
#include "common/ProfileKeys.h"
#include "platform/Exceptions.h"
#include "platform/FileCheck.h"
#include "platform/IniFile.h"
#include "tests/support/NonProfileFiles.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// The median of runs of step, in milliseconds.
double medianMs(int runs, const std::function<void()> &step) {
    std::vector<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
        clock.start();
        step();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void refuse(const QString &path) {
    TIniFile ini(path);
    try {
        ini.UpdateFile();
    } catch (const EError &) {
    }
    try {
        ProfileFileExists(path);
    } catch (const EError &) {
    }
}

void load(const QString &path) {
    const TIniFile ini(path);
    for (FieldId field : ProfileKeys)
        ReadProfileNumber(ini, field);
}

void save(const QString &path) {
    TIniFile ini(path);
    for (FieldId field : ProfileKeys)
        WriteProfileNumber(ini, field, Info(field).profileDefault);
    ini.UpdateFile();
}
} // namespace

int main() {
    QTemporaryDir dir;
    std::printf("Refusal (read, save and existence test), median of 100\n");
    for (const char *kind : {"fifo", "zero", "node", "folder", "1048577", "104857600"}) {
        const QString path = dir.filePath(QLatin1String(kind) + QLatin1String(".el"));
        if (!PlaceNonProfileFile(QLatin1String(kind), path)) {
            std::printf("  %-10s cannot be made here\n", kind);
            continue;
        }
        std::printf("  %-10s %.3f ms\n", kind, medianMs(100, [&] { refuse(path); }));
    }

    std::printf("Largest profile (1 MiB), median of 5\n");
    QByteArray keys = "[Basic]\r\n";
    while (keys.size() < MaxProfileSize - 1024)
        keys += "x=1\r\n";
    const QByteArray comment = "[Basic]\r\n;" + QByteArray(MaxProfileSize - 1024, 'c') + "\r\n";
    for (const auto &[name, content] :
         {std::pair{"short key lines", keys}, std::pair{"one comment line", comment}}) {
        const QString path = dir.filePath(QStringLiteral("large.el"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return 2;
        file.close();
        save(path); // the keys in place, so that each save writes the same
        std::printf("  %-16s load %.1f ms  save %.1f ms\n", name, medianMs(5, [&] { load(path); }),
                    medianMs(5, [&] { save(path); }));
    }
    return 0;
}
