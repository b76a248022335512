// How long the profile layer takes with what stands at a profile's path: the
// refusal of things that are no profile file (read, save and the commands'
// existence test), and a load and a save of the largest profiles allowed, each
// beside its floor: a plain read of the file, and a plain write of a new file,
// its sync to the disk and its rename over the old one. The ratios to the
// floors are printed too.
#include "profiles/ProfileKeys.h"
#include "system/Exceptions.h"
#include "profiles/FileCheck.h"
#include "profiles/IniFile.h"
#include "tests/support/NonProfileFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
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

QByteArray plainRead(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What any whole-file save must do at least.
void plainWrite(const QString &path, const QByteArray &content) {
    const QByteArray name = QFile::encodeName(path), temporary = name + ".new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, content.constData(), size_t(content.size())) != content.size() ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.constData(), name.constData()))
        std::abort();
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

    std::printf("Largest profile (1 MiB), median of 15 paired runs\n");
    QByteArray keys = "[Basic]\r\n";
    while (keys.size() < MaxProfileSize - 1024)
        keys += "x=1\r\n";
    // No line like the one before: every key is one more name in the index.
    QByteArray distinct = "[Basic]\r\n";
    for (int i = 0; distinct.size() < MaxProfileSize - 1024; ++i)
        distinct += "k" + QByteArray::number(i) + "=1\r\n";
    const QByteArray comment = "[Basic]\r\n;" + QByteArray(MaxProfileSize - 1024, 'c') + "\r\n";
    for (const auto &[name, content] :
         {std::pair{"short key lines", keys}, std::pair{"distinct keys", distinct},
          std::pair{"one comment line", comment}}) {
        const QString path = dir.filePath(QStringLiteral("large.el"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return 2;
        file.close();
        save(path); // the keys in place, so that each save writes the same
        const QByteArray saved = plainRead(path);
        // Paired: each run of the layer beside a run of its floor.
        std::vector<double> loads, reads, saves, writes;
        for (int i = 0; i < 15; ++i) {
            loads.push_back(medianMs(1, [&] { load(path); }));
            reads.push_back(medianMs(1, [&] { plainRead(path); }));
            saves.push_back(medianMs(1, [&] { save(path); }));
            writes.push_back(medianMs(1, [&] { plainWrite(path, saved); }));
        }
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("  %-16s load %.2f ms (%.1f x a plain read of %.2f ms)\n", name, median(loads),
                    median(loads) / median(reads), median(reads));
        std::printf("  %-16s save %.2f ms (%.1f x a plain write, sync and rename of %.2f ms)\n", "",
                    median(saves), median(saves) / median(writes), median(writes));
    }
    return 0;
}
