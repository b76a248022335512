// make-help: turns the user's guide (resources/help/Help.html) into Help.pdf,
// A4 pages with a running title and page numbers, the program's version on the
// title page. Pictures the guide names as .svg files are drawn from their
// drawings, so they stay sharp in print; other pictures (the screenshots) are
// taken as they are. The tables of the pages' fields are made from the field
// catalogue's explanations.
#include "FieldTables.h"
#include "GuidePages.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QUrl>
#include <cstdio>

namespace {
constexpr int Dpi = 300;
constexpr qreal MmPerInch = 25.4;
// Page frame in millimetres: text area margins, and where the running title
// and the page number stand.
constexpr qreal MarginLeft = 22, MarginRight = 20, MarginTop = 24, MarginBottom = 22;
constexpr qreal TitleLine = 15, FooterLine = 12;
// Where the guide shows the program's version.
const QString VersionMark = QStringLiteral("@VERSION@");
const QColor Emerald(0x05, 0x96, 0x69);
const QColor Slate(0x47, 0x55, 0x69);

// Converts sheet millimetres to the writer's dots, which holds only while the writer's resolution
// is Dpi: 25.4 mm gives 300 dots, 22 mm about 260.
qreal mm(qreal millimetres) {
    return millimetres / MmPerInch * Dpi;
}

// Resolves the pictures named in the guide against the guide's folder when Qt's layout asks for
// them.
class HelpDocument : public QTextDocument {
public:
    explicit HelpDocument(QString folder) : folder_(std::move(folder)) {}

protected:
    QVariant loadResource(int type, const QUrl &name) override {
        const QString path = folder_ + QLatin1Char('/') + name.toString();
        if (type == QTextDocument::ImageResource && path.endsWith(QLatin1String(".svg"))) {
            QSvgRenderer drawing(path);
            if (!drawing.isValid())
                return {};
            // Four times the drawing's size: the guide gives the printed size.
            QImage picture(drawing.defaultSize() * 4, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            drawing.render(&painter);
            return picture;
        }
        // Screenshots and other pictures, beside the guide or in the project.
        if (type == QTextDocument::ImageResource) {
            const QImage picture(path);
            if (!picture.isNull())
                return picture;
        }
        // Other resource types, and pictures that did not load above, are left to Qt's own lookup.
        return QTextDocument::loadResource(type, name);
    }

private:
    QString folder_;
};

QFont bodyFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(10);
    return font;
}

// Works in whole-sheet coordinates, outside the text area: the title ends 15 mm from the top with
// the rule at 16.5 mm, while the text starts at 24 mm; the page number starts 12 mm above the
// bottom edge, below the text's end at 22 mm. Saving the painter keeps this font and pen out of
// the text.
void drawFrame(QPainter &painter, const QRectF &page, const QString &title, int number, int count) {
    painter.save();
    QFont small = bodyFont();
    small.setPointSizeF(8);
    painter.setFont(small);
    const qreal left = mm(MarginLeft), right = page.width() - mm(MarginRight);
    painter.setPen(QPen(Emerald, mm(0.4)));
    painter.drawLine(QPointF(left, mm(TitleLine) + mm(1.5)),
                     QPointF(right, mm(TitleLine) + mm(1.5)));
    painter.setPen(Slate);
    painter.drawText(QRectF(left, 0, right - left, mm(TitleLine)), Qt::AlignLeft | Qt::AlignBottom,
                     title);
    painter.drawText(QRectF(left, page.height() - mm(FooterLine), right - left, mm(5)),
                     Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("Page %1 of %2").arg(number).arg(count));
    painter.restore();
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-help <guide.html> <version> <Help.pdf>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString version = QString::fromLocal8Bit(argv[2]);
    const QString target = QString::fromLocal8Bit(argv[3]);

    QFile html(source);
    if (!html.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make-help: cannot read %s\n", qPrintable(source));
        return 1;
    }

    QPdfWriter writer(target);
    writer.setResolution(Dpi);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("Tamsel"));

    HelpDocument guide(QFileInfo(source).absolutePath());
    guide.documentLayout()->setPaintDevice(&writer);
    guide.setDefaultFont(bodyFont());
    guide.setDocumentMargin(0);
    // The title page names the version the guide goes with.
    QString text = QString::fromUtf8(html.readAll());
    if (!text.contains(VersionMark)) {
        std::fprintf(stderr, "make-help: %s has no place for the version (%s)\n",
                     qPrintable(source), qPrintable(VersionMark));
        return 1;
    }
    QStringList missing;
    text = WithFieldTables(text, missing);
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "make-help: %s has no place for the fields' rows (%s)\n",
                     qPrintable(source), qPrintable(missing.join(QStringLiteral(", "))));
        return 1;
    }
    guide.setHtml(text.replace(VersionMark, version.toHtmlEscaped()));
    const QString title = guide.metaInformation(QTextDocument::DocumentTitle);
    writer.setTitle(title);

    const QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
    const QSizeF body(page.width() - mm(MarginLeft) - mm(MarginRight),
                      page.height() - mm(MarginTop) - mm(MarginBottom));
    const GuidePages pages(guide, body);

    QPainter painter;
    if (!painter.begin(&writer)) {
        std::fprintf(stderr, "make-help: cannot write %s\n", qPrintable(target));
        return 1;
    }
    const int count = pages.count();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            writer.newPage();
        drawFrame(painter, page, title, i + 1, count);
        painter.save();
        painter.translate(mm(MarginLeft), mm(MarginTop));
        pages.draw(painter, i);
        painter.restore();
    }
    return painter.end() ? 0 : 1;
}
