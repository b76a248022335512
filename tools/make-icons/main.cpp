// make-icons: renders the program icon from its drawings into the committed
// pictures: resources/icons/program-<size>.png and the Windows icon file; and
// the window's other pictures beside their drawings (logo, rescan icon, the
// message box icons, the theme's arrows) at 1x and 2x. Run it (target
// update-icons) after changing a drawing under resources.
#include "tools/make-icons/IconSet.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-icons <resources folder>\n");
        return 2;
    }
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    QList<QImage> pictures;
    for (const IconSize &size : ProgramIconSizes()) {
        const QString source = resources.filePath(QStringLiteral("images/") + size.source);
        const QImage picture = RenderIcon(source, size.pixels);
        const QString target =
            resources.filePath(QStringLiteral("icons/") + ProgramIconFileName(size.pixels));
        if (picture.isNull() || !picture.save(target, "PNG")) {
            std::fprintf(stderr, "make-icons: cannot render %s into %s\n", qPrintable(source),
                         qPrintable(target));
            return 1;
        }
        pictures << picture;
    }
    for (const PictureRender &render : PictureRenders()) {
        const QString source = resources.filePath(QLatin1String(render.drawing));
        for (int scale : {1, 2}) {
            const QImage picture =
                RenderPicture(source, QSize(render.width, render.height) * scale);
            const QString target = resources.filePath(PictureRenderPath(render, scale));
            if (picture.isNull() || !picture.save(target, "PNG")) {
                std::fprintf(stderr, "make-icons: cannot render %s into %s\n", qPrintable(source),
                             qPrintable(target));
                return 1;
            }
        }
    }
    QFile ico(resources.filePath(QStringLiteral("windows/Tamsel_QuorvelConfigTool.ico")));
    if (!ico.open(QIODevice::WriteOnly) || ico.write(IcoFile(pictures)) < 0) {
        std::fprintf(stderr, "make-icons: cannot write %s\n", qPrintable(ico.fileName()));
        return 1;
    }
    return 0;
}
