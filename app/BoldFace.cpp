#include "app/BoldFace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRect>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>

namespace {
// ---- reading and writing big-endian fields, bounds-checked ----

struct Reader {
    // Borrowed, so the array must outlive the reader; callers therefore give a table a named copy
    // before reading from it.
    const QByteArray &data;
    // Goes false at the first read outside the data and stays so: a caller can make a run of
    // reads, which then yield 0, and check once.
    bool ok = true;

    quint32 u(qsizetype at, int bytes) {
        if (at < 0 || at + bytes > data.size()) {
            ok = false;
            return 0;
        }
        const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
        quint32 v = 0;
        // The first byte is the highest: 01 F4 gives 1 * 256 + 244 = 500.
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | p[i];
        return v;
    }
    quint16 u16(qsizetype at) { return quint16(u(at, 2)); }
    // The cast restores the sign: FF 9C is 65436 unsigned and -100 here.
    qint16 i16(qsizetype at) { return qint16(u(at, 2)); }
    quint32 u32(qsizetype at) { return u(at, 4); }
    quint8 u8(qsizetype at) { return quint8(u(at, 1)); }
};

void put16(QByteArray &out, quint16 v) {
    out.append(char(v >> 8)).append(char(v & 0xff));
}

// Overwrites in place and does not grow the array: at + 1 must already lie within data.
void set16(QByteArray &data, qsizetype at, quint16 v) {
    data[at] = char(v >> 8);
    data[at + 1] = char(v & 0xff);
}

void set32(QByteArray &data, qsizetype at, quint32 v) {
    qToBigEndian(v, data.data() + at);
}

quint32 checksum(QByteArrayView table) {
    quint32 sum = 0;
    const qsizetype whole = table.size() / 4 * 4;
    for (qsizetype i = 0; i < whole; i += 4)
        sum += qFromBigEndian<quint32>(table.data() + i);
    // The last word padded with zeros.
    quint32 word = 0;
    for (qsizetype i = whole; i < whole + 4; ++i)
        word = (word << 8) | (i < table.size() ? uchar(table[i]) : 0);
    return sum + word;
}

using Tables = QMap<QByteArray, QByteArray>;

Tables readTables(const QByteArray &file) {
    Reader r{file};
    Tables tables;
    const int count = r.u16(4);
    for (int i = 0; i < count && r.ok; ++i) {
        // The directory starts at byte 12 with 16 bytes a table: tag, checksum, offset, length.
        // One entry that reaches past the file's end rejects the whole file.
        const qsizetype record = 12 + 16 * i;
        const QByteArray tag = file.mid(record, 4);
        const quint32 offset = r.u32(record + 8), length = r.u32(record + 12);
        if (!r.ok || qsizetype(offset) + length > file.size())
            return {};
        tables.insert(tag, file.mid(offset, length));
    }
    return r.ok ? tables : Tables();
}

// Takes the map by value, since it changes the head table for the sums; the caller's tables stay
// as they are.
QByteArray writeFont(Tables tables) {
    const int count = int(tables.size());
    int power = 1, log2 = 0;
    // Finds the largest power of two not above count, for the header's binary search fields: 10
    // tables give 8 and 3, so 128, 3 and 160 - 128 = 32 are written.
    while (power * 2 <= count)
        power *= 2, ++log2;
    QByteArray out;
    put16(out, 1), put16(out, 0); // TrueType outlines
    put16(out, quint16(count));
    put16(out, quint16(16 * power)), put16(out, quint16(log2));
    put16(out, quint16(16 * count - 16 * power));
    // Must come before any sum is taken: the head table's checksum and that of the whole file are
    // both defined with this field at zero.
    set32(tables["head"], 8, 0); // checkSumAdjustment, set below
    qsizetype offset = 12 + 16 * count;
    QByteArray body;
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) { // sorted by tag
        out.append(it.key());
        QByteArray field(12, '\0');
        set32(field, 0, checksum(it.value()));
        set32(field, 4, quint32(offset + body.size()));
        set32(field, 8, quint32(it.value().size()));
        out.append(field);
        body.append(it.value());
        // Pads to the next multiple of four, 13 bytes by 3 and 12 by none. The directory keeps the
        // unpadded length, while the next offset counts the padding.
        body.append(QByteArray((4 - it.value().size() % 4) % 4, '\0'));
    }
    out.append(body);
    // Where the head table landed: the directory's end plus the padded sizes of the tables sorted
    // before it. The rounding here has to match the padding above.
    const qsizetype head = 12 + 16 * count + [&] {
        qsizetype at = 0;
        for (auto it = tables.cbegin(); it != tables.cend() && it.key() != "head"; ++it)
            at += (it.value().size() + 3) / 4 * 4;
        return at;
    }();
    // The field was zero in the sum, so putting the difference there brings the sum of the
    // finished file to 0xB1B0AFBA, which wholeFace tests later.
    set32(out, head + 8, 0xB1B0AFBAu - checksum(out));
    return out;
}

// ---- the character map, format 4 (Windows, Unicode BMP) ----

QHash<quint16, int> characterToGlyph(const QByteArray &cmap) {
    Reader r{cmap};
    QHash<quint16, int> map;
    const int subtables = r.u16(2);
    for (int i = 0; i < subtables; ++i) {
        const quint32 at = r.u32(4 + 8 * i + 4);
        if (r.u16(4 + 8 * i) != 3 || r.u16(4 + 8 * i + 2) != 1 || r.u16(at) != 4)
            continue;
        const int segments = r.u16(at + 6) / 2;
        // Four parallel arrays of one 16-bit entry per segment; the extra 2 steps over a padding
        // word between the ends and the starts.
        const qsizetype ends = at + 14, starts = ends + 2 * segments + 2,
                        deltas = starts + 2 * segments, ranges = deltas + 2 * segments;
        for (int s = 0; s < segments && r.ok; ++s) {
            const quint16 end = r.u16(ends + 2 * s), start = r.u16(starts + 2 * s);
            const quint16 delta = r.u16(deltas + 2 * s), range = r.u16(ranges + 2 * s);
            // 0xffff is left out, as the closing segment holds it and it is no character.
            for (quint32 c = start; c <= end && c != 0xffff && r.ok; ++c) {
                quint16 glyph = 0;
                if (range == 0) {
                    // The sum wraps at 65536, which lets delta act as a negative number: character
                    // 65 with delta 65507 gives glyph 36.
                    glyph = quint16(c + delta);
                } else {
                    // The offset counts from the segment's own entry in the ranges array. A 0
                    // found there means no glyph and takes no delta.
                    glyph = r.u16(ranges + 2 * s + range + 2 * (c - start));
                    if (glyph)
                        glyph = quint16(glyph + delta);
                }
                // Glyph 0 is not stored, so contains() on the map tells whether the font has the
                // character.
                if (glyph)
                    map.insert(quint16(c), glyph);
            }
        }
        break;
    }
    return r.ok ? map : QHash<quint16, int>();
}

// ---- horizontal metrics ----

struct Metrics {
    QByteArray hmtx;
    int longMetrics = 0;

    // Glyphs past the long entries share the last advance: with longMetrics 3, glyph 5 reads at
    // byte 8. With longMetrics 0 the offset is -4, which the reader answers with 0.
    int advance(int glyph) const {
        Reader r{hmtx};
        return r.u16(4 * std::min(glyph, longMetrics - 1));
    }
    // Long entries are an advance and a bearing, four bytes; after them come bearings alone. With
    // longMetrics 3, glyph 1 has its bearing at 6 and glyph 5 at 12 + 4 = 16.
    qsizetype sideBearingAt(int glyph) const {
        return glyph < longMetrics ? 4 * glyph + 2 : 4 * longMetrics + 2 * (glyph - longMetrics);
    }
};

Metrics metricsOf(const Tables &t) {
    const QByteArray hhea = t.value("hhea");
    Reader r{hhea};
    return {t.value("hmtx"), r.u16(34)};
}

// ---- glyph outlines ----

struct Outline {
    QList<int> contourEnds;
    QList<QPointF> points;
    QList<bool> onCurve;
};

// Cuts the glyf table into one array per glyph, between neighbouring loca entries; equal entries
// give an empty array, a glyph that draws nothing. A single bad entry empties the whole list.
QList<QByteArray> glyphData(const Tables &t) {
    const QByteArray headTable = t.value("head"), maxpTable = t.value("maxp"),
                     locaTable = t.value("loca"), glyf = t.value("glyf");
    Reader head{headTable}, maxp{maxpTable}, loca{locaTable};
    const bool longOffsets = head.i16(50) == 1;
    const int glyphs = maxp.u16(4);
    QList<QByteArray> data;
    data.reserve(glyphs);
    for (int g = 0; g < glyphs; ++g) {
        // Short offsets are stored halved: 50 stands for byte 100.
        const quint32 from = longOffsets ? loca.u32(4 * g) : 2u * loca.u16(2 * g);
        const quint32 to = longOffsets ? loca.u32(4 * g + 4) : 2u * loca.u16(2 * g + 2);
        if (!loca.ok || to < from || qsizetype(to) > glyf.size())
            return {};
        data << glyf.mid(from, to - from);
    }
    return data;
}

// Appends to o, which must come in empty, and turns the stored steps into absolute coordinates.
bool readOutline(const QByteArray &glyph, Outline &o) {
    Reader r{glyph};
    const int contours = r.i16(0);
    qsizetype at = 10;
    for (int c = 0; c < contours; ++c, at += 2)
        o.contourEnds << r.u16(at);
    const int points = contours ? o.contourEnds.last() + 1 : 0;
    at += 2 + r.u16(at); // instructions, dropped
    QList<quint8> flags;
    while (flags.size() < points && r.ok) {
        const quint8 f = r.u8(at++);
        flags << f;
        // Bit 8 says that a count of repeats follows: the bytes 9 and 3 stand for four flags of 9.
        if (f & 8)
            for (int n = r.u8(at++); n > 0; --n)
                flags << f;
    }
    // A repeat may run past the last point, and a failed read may stop short; the loops below need
    // exactly one flag a point.
    flags.resize(points);
    QList<int> xs, ys;
    for (QList<int> *coords : {&xs, &ys}) {
        // All x steps are stored before the y steps, so at runs on from one pass to the next. With
        // the short bit set, the step is one byte and the other bit its sign: 10 is +10 with it
        // and -10 without. With the short bit clear, the other bit means no step at all.
        const quint8 shortBit = coords == &xs ? 2 : 4, sameBit = coords == &xs ? 16 : 32;
        int v = 0;
        for (quint8 f : flags) {
            if (f & shortBit)
                v += (f & sameBit) ? r.u8(at) : -int(r.u8(at)), at += 1;
            else if (!(f & sameBit))
                v += r.i16(at), at += 2;
            *coords << v;
        }
    }
    for (int i = 0; i < points; ++i) {
        o.points << QPointF(xs[i], ys[i]);
        o.onCurve << bool(flags[i] & 1);
    }
    return r.ok;
}

QByteArray writeOutline(const Outline &o, QRect &box) {
    QByteArray out;
    QList<QPoint> p;
    // Points are rounded before the steps are taken; rounding the steps instead would let the
    // error grow along the contour.
    for (const QPointF &q : o.points)
        p << QPoint(int(std::lround(q.x())), int(std::lround(q.y())));
    box = QRect();
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    for (int i = 0; i < p.size(); ++i) {
        xMin = i ? std::min(xMin, p[i].x()) : p[i].x();
        xMax = i ? std::max(xMax, p[i].x()) : p[i].x();
        yMin = i ? std::min(yMin, p[i].y()) : p[i].y();
        yMax = i ? std::max(yMax, p[i].y()) : p[i].y();
    }
    box = QRect(QPoint(xMin, yMin), QPoint(xMax, yMax));
    put16(out, quint16(o.contourEnds.size()));
    for (int v : {xMin, yMin, xMax, yMax})
        put16(out, quint16(v));
    for (int end : o.contourEnds)
        put16(out, quint16(end));
    put16(out, 0); // no instructions
    for (bool on : o.onCurve)
        out.append(char(on ? 1 : 0)); // every coordinate a 16-bit step
    QPoint last;
    // Steps from the point before, the first from 0: x of 100, 130, 120 is written as 100, 30,
    // -10.
    for (const QPoint &q : p)
        put16(out, quint16(q.x() - last.x())), last.setX(q.x());
    for (const QPoint &q : p)
        put16(out, quint16(q.y() - last.y())), last.setY(q.y());
    return out;
}

// Moves every point outwards, along the mitre of its two edges: strokes grow by
// twice the offset, counters shrink by as much.
void thicken(Outline &o, double dx, double dy) {
    // TrueType draws outer contours clockwise; a font drawn the other way round
    // would shrink instead.
    double area = 0;
    int start = 0;
    // Sums twice the signed area of all contours, each closed from its last point to its first.
    // Counters run the other way and only reduce the sum, so its sign is that of the outer
    // contours.
    for (int end : o.contourEnds) {
        for (int i = start; i <= end; ++i) {
            const QPointF &a = o.points[i], &b = o.points[i == end ? start : i + 1];
            area += a.x() * b.y() - b.x() * a.y();
        }
        start = end + 1;
    }
    const double sense = area > 0 ? -1 : 1;
    // Edges are measured on the unmoved points; a neighbour already shifted would bend the next
    // mitre.
    const QList<QPointF> before = o.points;
    start = 0;
    for (int end : o.contourEnds) {
        const int n = end - start + 1;
        for (int i = 0; i < n && n > 2; ++i) {
            const QPointF p = before[start + i];
            QPointF in, out;
            // Steps back over points that coincide with this one, as an edge of no length has no
            // direction; the next loop does the same forwards.
            for (int k = 1; k < n && in.isNull(); ++k)
                in = p - before[start + (i - k + n) % n];
            for (int k = 1; k < n && out.isNull(); ++k)
                out = before[start + (i + k) % n] - p;
            const double lin = std::hypot(in.x(), in.y()), lout = std::hypot(out.x(), out.y());
            if (lin == 0 || lout == 0)
                continue;
            const QPointF nin(-in.y() / lin, in.x() / lin), nout(-out.y() / lout, out.x() / lout);
            const double d = std::max(1 + nin.x() * nout.x() + nin.y() * nout.y(), 0.5);
            const QPointF m = (nin + nout) / d * sense;
            o.points[start + i] = p + QPointF(m.x() * dx, m.y() * dy);
        }
        start = end + 1;
    }
}
// The width of the stem of "l", from its outline; 0 when there is none.
double stemOfEll(const Tables &t, const QList<QByteArray> &glyphs) {
    const QHash<quint16, int> map = characterToGlyph(t.value("cmap"));
    Outline ell;
    if (!map.contains(u'l') || map[u'l'] >= glyphs.size() || !readOutline(glyphs[map[u'l']], ell) ||
        ell.points.isEmpty())
        return 0;
    // The letter's full width counts as its stem: x from 60 to 150 gives 90.
    double left = ell.points[0].x(), right = left;
    for (const QPointF &p : ell.points)
        left = std::min(left, p.x()), right = std::max(right, p.x());
    return right - left;
}
} // namespace

QByteArray BoldFaceFromOutlines(const QByteArray &boldFile, const QByteArray &regularFile) {
    Tables bold = readTables(boldFile);
    const Tables regular = readTables(regularFile);
    for (const char *tag : {"head", "maxp", "loca", "glyf", "hhea", "hmtx", "cmap"})
        if (!bold.contains(tag) || !regular.contains(tag))
            return {};
    const QList<QByteArray> glyphs = glyphData(bold);
    const QHash<quint16, int> boldMap = characterToGlyph(bold["cmap"]);
    const QHash<quint16, int> regularMap = characterToGlyph(regular["cmap"]);
    if (glyphs.isEmpty() || boldMap.isEmpty() || regularMap.isEmpty())
        return {};
    const Metrics boldMetrics = metricsOf(bold), regularMetrics = metricsOf(regular);
    // The link goes through characters because the two files may number their glyphs differently.
    // A glyph that no shared character reaches has no entry and keeps its width scale of 1.
    QHash<int, int> regularAdvance; // by glyph of the bold file
    for (auto it = boldMap.cbegin(); it != boldMap.cend(); ++it)
        if (regularMap.contains(it.key()))
            regularAdvance.insert(it.value(), regularMetrics.advance(regularMap[it.key()]));

    // A bold stem is nearly twice the regular one. Outlines already bold (a
    // later fonts-wine, say) are left as they are.
    const double stem = stemOfEll(regular, glyphData(regular));
    if (stem <= 0 || stemOfEll(bold, glyphs) > 1.2 * stem)
        return {};
    // For a regular stem of 100, dx is 45 and dy 20: upright strokes gain 90 and level ones 40.
    const double dx = 0.45 * stem, dy = 0.2 * stem;

    QByteArray glyf, loca;
    QByteArray &hmtx = bold["hmtx"];
    QRect all;
    for (int g = 0; g < glyphs.size(); ++g) {
        QByteArray data = glyphs[g];
        Reader r{data};
        // Empty glyphs and composites, whose contour count is negative, are copied as they are; a
        // composite draws the parts it names, which are thickened themselves.
        if (!data.isEmpty() && r.i16(0) > 0) {
            Outline o;
            if (!readOutline(data, o))
                return {};
            // Wider letters fill the bold advance as the regular ones filled theirs.
            const int advance = boldMetrics.advance(g);
            // Leaves room for the 2 * dx that thickening adds: advances of 600 and 500 with dx 45
            // give (600 - 90) / 500 = 1.02.
            const double k =
                regularAdvance.value(g, 0) > 0 ? (advance - 2 * dx) / regularAdvance.value(g) : 1.0;
            for (QPointF &p : o.points)
                p.setX(k * p.x());
            thicken(o, dx, dy);
            // Thickening pushed left edges out by dx; this puts them back, so the whole gain lies
            // to the right, in the room k left.
            for (QPointF &p : o.points)
                p.rx() += dx;
            QRect box;
            data = writeOutline(o, box);
            all |= box;
            if (boldMetrics.sideBearingAt(g) + 2 <= hmtx.size())
                set16(hmtx, boldMetrics.sideBearingAt(g), quint16(box.left()));
        }
        QByteArray offset(4, '\0');
        set32(offset, 0, quint32(glyf.size()));
        loca.append(offset);
        glyf.append(data);
        glyf.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
    }
    // One entry more than there are glyphs: the last glyph's length is the distance to it.
    QByteArray end(4, '\0');
    set32(end, 0, quint32(glyf.size()));
    loca.append(end);
    bold["glyf"] = glyf;
    bold["loca"] = loca;
    QByteArray &head = bold["head"];
    set16(head, 50, 1); // long offsets
    // QRect calls the smaller y its top, so top() is the font's lowest point and bottom() its
    // highest.
    set16(head, 36, quint16(all.left())), set16(head, 38, quint16(all.top()));
    set16(head, 40, quint16(all.right())), set16(head, 42, quint16(all.bottom()));
    // The bitmaps are the old bold; the rest that sizes glyphs per pixel size too.
    for (const char *tag : {"EBDT", "EBLC", "EBSC", "BDF ", "VDMX", "hdmx", "LTSH"})
        bold.remove(tag);
    return writeFont(bold);
}

namespace {
// Changes whenever BoldFaceFromOutlines makes other bytes from the same files,
// so that faces kept by an earlier version are made again.
constexpr int MakingVersion = 1;

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the kept face must have been made from: empty when a file is missing.
QByteArray cacheKey(const QString &boldPath, const QString &regularPath) {
    QByteArray key = "quorvel bold face " + QByteArray::number(MakingVersion);
    for (const QString &path : {boldPath, regularPath}) {
        const QFileInfo file(path);
        if (!file.isFile())
            return {};
        // Percent encoding keeps NUL, spaces and line ends out of the path, so the key holds no
        // NUL and its parts cannot run together.
        key += '\n' + QFile::encodeName(file.absoluteFilePath()).toPercentEncoding() + ' ' +
               QByteArray::number(file.size()) + ' ' +
               QByteArray::number(file.lastModified().toMSecsSinceEpoch());
    }
    return key;
}

// A face as writeFont leaves it: its tables within the file, and the sum of its
// words what the head table's adjustment makes it. A face cut short or with
// bytes changed fails either check.
bool wholeFace(const QByteArray &face) {
    Reader r{face};
    const int count = r.u16(4);
    for (int i = 0; i < count && r.ok; ++i) {
        const qsizetype record = 12 + 16 * i;
        const quint32 offset = r.u32(record + 8), length = r.u32(record + 12);
        if (qsizetype(offset) + length > face.size())
            return false;
    }
    return count > 0 && r.ok && face.size() % 4 == 0 && checksum(face) == 0xB1B0AFBAu;
}
} // namespace

QByteArray CachedBoldFace(const QString &boldPath, const QString &regularPath,
                          const QString &cacheFolder, bool *fromCache) {
    if (fromCache)
        *fromCache = false;
    const QByteArray key = cacheKey(boldPath, regularPath);
    const QString kept =
        QDir(cacheFolder)
            .filePath(
                QStringLiteral("bold-face/%1.face").arg(QFileInfo(boldPath).completeBaseName()));
    // The key, a NUL, and the face: nothing after the NUL when the files give none.
    if (!key.isEmpty() && !cacheFolder.isEmpty()) {
        QFile cached(kept);
        // Read past the key, so that the face is the one copy in memory.
        if (cached.open(QIODevice::ReadOnly) && cached.read(key.size() + 1) == key + '\0') {
            const QByteArray face = cached.readAll();
            if (face.isEmpty() || wholeFace(face)) {
                if (fromCache)
                    *fromCache = true;
                return face;
            }
        }
    }
    const QByteArray face = BoldFaceFromOutlines(contents(boldPath), contents(regularPath));
    if (!key.isEmpty() && !cacheFolder.isEmpty() && QDir().mkpath(QFileInfo(kept).path())) {
        // Whole or not at all, even with another start making it at the same time.
        QSaveFile file(kept);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(key + '\0' + face);
            file.commit();
        }
    }
    return face;
}
