/*
 * An icon engine picks one of several PNG renders for the size asked, decodes it on first use and
 * keeps it. An event filter on the window puts off setting the application icon until the first
 * paint is over.
 */
#include "app/ProgramIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {
// Must stay in ascending order: pixmap takes the first size that is large enough, and actualSize
// searches from the end. Each size needs its file in the resources.
const int Sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

QString fileOf(int size) {
    return QStringLiteral(":/icons/program-%1.png").arg(size);
}

class ProgramIconEngine : public QIconEngine {
public:
    // A request for 30 by 22 takes the 32 render and scales it to 22 by 22, as the aspect ratio is
    // kept. One for 300 by 300 enlarges the 256 render.
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override {
        // The smallest render that is at least as large, else the largest.
        int chosen = Sizes[std::size(Sizes) - 1];
        for (int s : Sizes)
            if (s >= std::max(size.width(), size.height())) {
                chosen = s;
                break;
            }
        // The cache is keyed by the render's size, so scaled results are not kept. A failed read
        // leaves a null entry and is tried again next time.
        QPixmap &cached = cache_[chosen];
        if (cached.isNull())
            cached = QPixmap::fromImage(QImageReader(fileOf(chosen)).read());
        if (cached.size() == size || cached.isNull())
            return cached;
        return cached.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    // The largest render that fits the shorter side: 30 by 40 gives 24 by 24. Below 16 the request
    // itself is returned, and pixmap scales down to it.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        for (int i = int(std::size(Sizes)) - 1; i >= 0; --i)
            if (Sizes[i] <= side)
                return QSize(Sizes[i], Sizes[i]);
        return size;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int s : Sizes)
            sizes << QSize(s, s);
        return sizes;
    }
    QString key() const override { return QStringLiteral("ProgramIconEngine"); }
    QIconEngine *clone() const override { return new ProgramIconEngine(*this); }

private:
    QHash<int, QPixmap> cache_;
};

class FirstPaintWatch : public QObject {
public:
    using QObject::QObject;

protected:
    // The filter runs before the window handles the paint, so the icon waits for a zero timer, and
    // returning false lets the paint go on. deleteLater is needed because the object is still
    // executing its own method.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            QTimer::singleShot(0, qApp, [] { QApplication::setWindowIcon(ProgramIcon()); });
            deleteLater();
        }
        return false;
    }
};
} // namespace

QIcon ProgramIcon() {
    return QIcon(new ProgramIconEngine);
}

void SetProgramIconAfterFirstPaint(QWidget &window) {
    window.installEventFilter(new FirstPaintWatch(&window));
}
