#include "GuidePages.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// A line that begins this close to a page's top belongs to that page.
constexpr qreal Tolerance = 0.5;

int pageOf(qreal y, qreal pageHeight) {
    return int(std::floor((y + Tolerance) / pageHeight));
}

qreal blockTop(const QTextDocument &guide, const QTextBlock &block) {
    return guide.documentLayout()->blockBoundingRect(block).top();
}

// How far down the layout takes block to reach: its lines with the spacing
// under each (a line height of 130 % leaves 30 % of a line under it).
qreal blockBottom(const QTextDocument &guide, const QTextBlock &block) {
    const QTextLayout *lines = block.layout();
    const QRectF box = guide.documentLayout()->blockBoundingRect(block);
    return std::max(box.bottom(), lines->position().y() + lines->boundingRect().bottom());
}

// The position in guide of the first line of block that lies on a later page
// than the block's first line.
std::optional<int> pageBreakIn(const QTextDocument &guide, const QTextBlock &block,
                               qreal pageHeight) {
    const QTextLayout *lines = block.layout();
    if (!lines || lines->lineCount() < 2)
        return std::nullopt;
    const qreal top = blockTop(guide, block);
    const int firstPage = pageOf(top + lines->lineAt(0).y(), pageHeight);
    for (int i = 1; i < lines->lineCount(); ++i) {
        const QTextLine line = lines->lineAt(i);
        if (pageOf(top + line.y(), pageHeight) != firstPage)
            return block.position() + line.textStart();
    }
    return std::nullopt;
}

// Splits the paragraph at position into two that read as the one: no margin
// between them, the second without a first-line indent or a page break of its
// own, and a list item's second part beside the first, without a bullet.
void split(QTextDocument &guide, int position) {
    QTextCursor cursor(&guide);
    cursor.setPosition(position);
    const QTextBlock block = cursor.block();
    QTextBlockFormat first = block.blockFormat();
    QTextBlockFormat second = first;
    first.setBottomMargin(0);
    first.setPageBreakPolicy(first.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysAfter);
    second.setTopMargin(0);
    second.setTextIndent(0);
    second.setPageBreakPolicy(second.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
    if (const QTextList *list = block.textList()) {
        second.clearProperty(QTextFormat::ObjectIndex);
        second.setIndent(first.indent() + list->format().indent());
    }
    cursor.setBlockFormat(first);
    cursor.insertBlock(second, block.charFormat());
}
} // namespace

GuidePages::GuidePages(QTextDocument &guide, QSizeF body) : guide_(guide), body_(body) {
    guide_.setPageSize(body_);
    splitParagraphs();
    findTops();
}

int GuidePages::count() const {
    return int(tops_.size());
}

void GuidePages::splitParagraphs() {
    // Each split lays the document out again; a paragraph that spans three
    // pages is split twice.
    for (;;) {
        // The layout runs ahead only as far as it was asked; asking for the
        // size lays out the whole document.
        guide_.documentLayout()->documentSize();
        std::optional<int> at;
        for (QTextBlock block = guide_.begin(); block.isValid() && !at; block = block.next())
            at = pageBreakIn(guide_, block, body_.height());
        if (!at)
            return;
        split(guide_, *at);
    }
}

void GuidePages::findTops() {
    // The layout draws every paragraph whose box reaches into the rectangle it
    // is given, and with it the paragraph's last line above the rectangle; the
    // painter clips them away, but the PDF keeps their text. So each page is
    // drawn from below the boxes of the paragraphs of the pages before it (the
    // spacing under their last lines), yet never below its own first line.
    const qreal height = body_.height();
    const int pages = guide_.pageCount();
    QList<qreal> reach(pages, 0);
    QList<qreal> firstLine(pages, height);
    for (QTextBlock block = guide_.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        if (!lines || lines->lineCount() == 0)
            continue;
        const qreal top = blockTop(guide_, block);
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const int page = pageOf(top + line.y(), height);
            if (page < pages)
                firstLine[page] = std::min(firstLine[page], line.height());
        }
        const int page = pageOf(top + lines->lineAt(0).y(), height);
        const qreal bottom = blockBottom(guide_, block);
        for (int later = page + 1; later < pages && bottom > later * height; ++later)
            reach[later] = std::max(reach[later], bottom - later * height);
    }
    tops_.clear();
    for (int page = 0; page < pages; ++page)
        tops_ << std::max(Tolerance,
                          std::min(reach[page] + Tolerance, firstLine[page] - Tolerance));
}

void GuidePages::draw(QPainter &painter, int index) const {
    const QRectF page(QPointF(0, index * body_.height()), body_);
    painter.save();
    painter.translate(0, -page.top());
    painter.setClipRect(page);
    // A hair off the foot too: the paragraph that begins where the page ends
    // belongs to the next page.
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = page.adjusted(0, tops_[index], 0, -Tolerance);
    guide_.documentLayout()->draw(&painter, context);
    painter.restore();
}
