/*
 * Works out a page's margins and line positions from the measures of its own font, and runs the
 * page cycle of reports that list rows. PageCycle opens a page on construction; breakPage closes
 * it through the finishPage hook before the next is opened. Both hooks get the one stored
 * geometry, whose Y carries the current line down the page.
 */
#include "prints/PageFrame.h"

#include <utility>

namespace prints {

PageGeometry SetUpPage(ReportCanvas& canvas, const PageStyle& style)
{
    PageGeometry g;
    g.family = style.family;
    g.fontSize = style.fontSize;
    // Set before anything is measured: the margins are built on u and BREAK on LH, both read in
    // this font.
    SetBaseFont(canvas, g);
    g.PW = canvas.pageWidth();
    g.PH = canvas.pageHeight();
    g.C = g.PW / 2;
    g.u = canvas.textWidth(QStringLiteral("E"));
    g.LEFT = g.C - style.a * g.u;
    g.RIGHT = g.C + style.b * g.u;
    g.LH = canvas.lineHeight();
    g.BREAK = g.PH - 8 * g.LH;
    g.Y = 0;
    return g;
}

void SetBaseFont(ReportCanvas& canvas, const PageGeometry& page)
{
    canvas.setFont(page.family, page.fontSize);
}

double TextShrunk(ReportCanvas& canvas, const PageGeometry& page, Align align, double x, double y,
                  const QString& text, double columnWidth, double startSize)
{
    double size = startSize;
    do {
        size -= 0.5;
        canvas.setFont(page.family, size);
    } while (canvas.textWidth(text) > columnWidth && size >= 5);
    canvas.text(align, x, y, text);
    SetBaseFont(canvas, page);
    return size;
}

PageCycle::PageCycle(ReportCanvas& canvas, PageStyle style, Hooks hooks)
    : canvas_(canvas), style_(std::move(style)), hooks_(std::move(hooks))
{
    start();
}

void PageCycle::start()
{
    // A new page gets fresh geometry, so Y is 0 until the hook sets it.
    page_ = SetUpPage(canvas_, style_);
    if (hooks_.startPage)
        hooks_.startPage(page_);
}

bool PageCycle::beforeRow()
{
    if (!page_.pastBreak())
        return false;
    breakPage();
    return true;
}

void PageCycle::breakPage()
{
    if (hooks_.finishPage)
        hooks_.finishPage(page_);
    canvas_.newPage();
    start();
}

void PageCycle::finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (hooks_.finishPage)
        hooks_.finishPage(page_);
}

} // namespace prints
