/*
 * Prints the editor's text with a header and a footer, on paper whose margins are given in
 * millimetres. Print fixes the date and time, then lays out every page once without drawing, only
 * to count the pages. printRange then prints the pages, calling formatPage for each one:
 * formatPage draws the header and footer lines and shrinks the page rectangle to the text area.
 * Every $PAGECOUNT$ therefore shows the final count.
 */
#include "viewer/RSViewPrint.h"

#include "platform/Error.h"

#include <Qsci/qsciscintillabase.h>

#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <map>

namespace
{

// All distances are in millimetres from the paper's edge; Pixels turns them into device pixels.
constexpr double kLeft = 25;
constexpr double kRight = 15;
constexpr double kTop = 25;
constexpr double kBottom = 25;
// The header's first line starts this far below the top edge, and the footer's last line ends this
// far above the bottom edge; both lie inside the text margins.
constexpr double kHeader = 15;
constexpr double kFooter = 15;
// Header and footer lines are indented this much more than the text on each side.
constexpr double kIndent = 2;
constexpr double kInnerMargin = 0.5;

} // namespace

TViewPrinter::TViewPrinter() : QsciPrinter(QPrinter::HighResolution)
{
    setCopyCount(1);
    // With the full page, coordinates start at the paper's corner, so the margins here are the
    // only ones.
    setFullPage(true);
    setDocName(QString());
}

QFont TViewPrinter::DefaultFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(10);
    return font;
}

int TViewPrinter::Pixels(double mm) const
{
    // Example: 25 mm at 1200 dpi is 25 × 1200 / 25.4 ≈ 1181 pixels.
    return qRound(mm * resolution() / 25.4);
}

QString TViewPrinter::Expand(const QString &text, int page) const
{
    QString result = text;
    // Example: "Page $PAGENUM$ of $PAGECOUNT$" on page 2 of 5 becomes "Page 2 of 5".
    result.replace(QLatin1String("$DATE$"), m_date);
    result.replace(QLatin1String("$TIME$"), m_time);
    result.replace(QLatin1String("$PAGENUM$"), QString::number(page));
    result.replace(QLatin1String("$PAGECOUNT$"), QString::number(m_pageCount));
    return result;
}

void TViewPrinter::DrawLines(QPainter &painter, const QList<TPrintItem> &items, int top,
                             bool downwards, int page, int width) const
{
    // The map keeps line numbers in ascending order. Items that share a number share one row, each
    // drawn with its own alignment in the same rectangle.
    std::map<int, QList<const TPrintItem *>> lines;
    for (const TPrintItem &item : items)
        lines[item.Line].append(&item);
    const int left = Pixels(kLeft + kIndent);
    const int textWidth = width - left - Pixels(kRight + kIndent);
    int y = top;
    // The header grows down from its top, the footer up from its bottom; line 1 is nearest
    // the text in both, so the footer is laid out from its last line.
    auto draw = [&](const QList<const TPrintItem *> &line) {
        int height = 0;
        for (const TPrintItem *item : line)
            height = std::max(height, QFontMetrics(item->Font, painter.device()).height());
        const int lineTop = downwards ? y : y - height;
        for (const TPrintItem *item : line) {
            painter.setFont(item->Font);
            painter.drawText(QRect(left, lineTop, textWidth, height),
                             int(item->Alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                             Expand(item->Text, page));
        }
        y = downwards ? y + height : y - height;
    };
    if (downwards) {
        for (const auto &[number, line] : lines)
            draw(line);
    } else {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            draw(it->second);
    }
}

void TViewPrinter::formatPage(QPainter &painter, bool drawing, QRect &area, int pagenr)
{
    const int width = area.width();
    const int height = area.height();
    if (drawing) {
        painter.save();
        painter.setPen(Qt::black);
        DrawLines(painter, Header, Pixels(kHeader + kInnerMargin), true, pagenr, width);
        DrawLines(painter, Footer, height - Pixels(kFooter + kInnerMargin), false, pagenr, width);
        painter.restore();
    }
    // The area shrinks to the text rectangle; the -1 is there because setCoords takes inclusive
    // corners.
    area.setCoords(Pixels(kLeft), Pixels(kTop), width - Pixels(kRight) - 1,
                   height - Pixels(kBottom) - 1);
}

void TViewPrinter::Print(QsciScintillaBase *editor)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The date and time are taken once, so every page shows the same stamp.
    m_date = QLocale().toString(now.date(), QLocale::ShortFormat);
    m_time = QLocale().toString(now.time(), QLocale::ShortFormat);

    QPainter painter;
    if (!painter.begin(this))
        throw ::Error(QStringLiteral("Cannot start printing on \"%1\".").arg(printerName()));
    // The pages are laid out once without drawing, so that each page can name their number.
    editor->SendScintilla(QsciScintillaBase::SCI_SETPRINTMAGNIFICATION, magnification());
    editor->SendScintilla(QsciScintillaBase::SCI_SETPRINTWRAPMODE, long(wrapMode()));
    const long end = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    m_pageCount = 0;
    for (long pos = 0; pos < end; ++m_pageCount) {
        QRect area(0, 0, width(), height());
        formatPage(painter, false, area, m_pageCount + 1);
        // With 0 (measure only), FORMATRANGE returns where the page would end without drawing
        // anything.
        const long next = editor->SendScintilla(QsciScintillaBase::SCI_FORMATRANGE, 0UL, &painter,
                                                area, pos, end);
        // A page that gets no further ends the count, so the loop cannot run for ever.
        if (next <= pos)
            break;
        pos = next;
    }
    if (end == 0) {
        // An empty text still gives a page with its header and footer.
        m_pageCount = 1;
        QRect area(0, 0, width(), height());
        // The single page is drawn directly, with $PAGECOUNT$ as 1.
        formatPage(painter, true, area, 1);
    } else {
        printRange(editor, painter);
    }
    painter.end();
}
