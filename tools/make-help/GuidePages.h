#pragma once
// The guide cut into printed pages so that each line lies on one page and is
// drawn there only: a PDF keeps in its text layer even the text that a page
// clips away, where search and screen readers would meet it twice.
#include <QList>
#include <QSizeF>

class QPainter;
class QTextDocument;

class GuidePages {
public:
    // Lays guide out in pages of body's size. Where a page ends inside a
    // paragraph (table cells too), the paragraph is split in two there; the
    // lines, and so the pages, stay as they were.
    GuidePages(QTextDocument &guide, QSizeF body);

    int count() const;
    // Draws page index (from 0) with the body's top left at the painter's origin.
    void draw(QPainter &painter, int index) const;

private:
    void splitParagraphs();
    void findTops();

    QTextDocument &guide_;
    QSizeF body_;
    // Where on each page the layout is asked to draw from.
    QList<qreal> tops_;
};
