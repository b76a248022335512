#pragma once
// Whether a committed render still shows what its drawing shows.
#include <QImage>
#include <QString>

// Renders may differ by a shade at the edges between machines; a changed
// drawing differs by far more.
inline bool SamePicture(const QImage &a, const QImage &b, QString &why) {
    if (a.size() != b.size()) {
        why = QStringLiteral("size %1x%2, expected %3x%4")
                  .arg(a.width())
                  .arg(a.height())
                  .arg(b.width())
                  .arg(b.height());
        return false;
    }
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 total = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = qMax(
                qMax(qAbs(qRed(p[col]) - qRed(q[col])), qAbs(qGreen(p[col]) - qGreen(q[col]))),
                qMax(qAbs(qBlue(p[col]) - qBlue(q[col])), qAbs(qAlpha(p[col]) - qAlpha(q[col]))));
            if (d > 64) {
                why = QStringLiteral("pixel %1,%2 differs by %3").arg(col).arg(row).arg(d);
                return false;
            }
            total += d;
        }
    }
    const double mean = double(total) / (x.width() * x.height());
    why = QStringLiteral("mean difference %1").arg(mean);
    return mean < 1.0;
}
