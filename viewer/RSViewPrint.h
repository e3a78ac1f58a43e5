#pragma once

#include <Qsci/qsciprinter.h>

#include <QFont>
#include <QList>
#include <QString>

class QsciScintillaBase;

// One text of a page's header or footer. The macros $DATE$, $TIME$, $PAGENUM$ and $PAGECOUNT$
// are replaced when the page is printed.
struct TPrintItem {
    QString Text;
    QFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft;
    int Line = 1; // 1 is the line nearest the text of the page
};

// Prints the editor's text with a header and footer on every page, in fixed margins (in
// millimetres): left 25, right 15, top 25, bottom 25; the header begins 15 from the top of the
// paper and the footer ends 15 from its bottom, their texts indented 2 from the side margins.
class TViewPrinter : public QsciPrinter
{
public:
    TViewPrinter();

    QList<TPrintItem> Header;
    QList<TPrintItem> Footer;

    // Arial 10 points, or the nearest font present.
    static QFont DefaultFont();

    // Prints the whole text of editor: a first pass counts the pages, the second prints them.
    // Raises Error when the printer cannot be started.
    void Print(QsciScintillaBase *editor);

    // The number of pages of the last print.
    int PageCount() const { return m_pageCount; }

    void formatPage(QPainter &painter, bool drawing, QRect &area, int pagenr) override;

private:
    int Pixels(double mm) const;
    QString Expand(const QString &text, int page) const;
    void DrawLines(QPainter &painter, const QList<TPrintItem> &items, int top, bool downwards,
                   int page, int width) const;

    int m_pageCount = 0;
    QString m_date;
    QString m_time;
};
