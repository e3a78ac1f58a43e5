/*
 * Turns a QListView into a file list with four display styles. In the details style it imitates a
 * table: a private horizontal header sits in the viewport's top margin, and the delegate paints
 * each row as three cells at the header's section positions. Resizing a section lays the items out
 * again, and horizontal scrolling moves the header's offset with the content. setModel gives the
 * header the same model, from which it takes its sections, and sets the starting column widths.
 */
#include "app/window/RSFileView.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace
{

// Paints the three columns of the details style under the header's sections, and keeps the
// rename editor on the name column.
class TFileListDelegate : public QStyledItemDelegate
{
public:
    explicit TFileListDelegate(TFileListView *view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The other styles show only the name column, painted normally.
        if (m_view->DisplayStyle() != TFileListView::StyleDetail) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // A list view hands the delegate only column 0, so the size and date cells are painted
        // through its siblings.
        for (int column = 0; column < 3; ++column) {
            QStyleOptionViewItem cell = option;
            cell.rect = CellRect(option.rect, column);
            if (column > 0)
                cell.state &= ~QStyle::State_HasFocus;
            QStyledItemDelegate::paint(painter, cell, index.siblingAtColumn(column));
        }
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        switch (m_view->DisplayStyle()) {
        case TFileListView::StyleDetail:
            // A details row is as wide as all header sections together, which sets the horizontal
            // scroll range, and at least 18 px high.
            return {m_view->Header()->length(), std::max(hint.height(), 18)};
        case TFileListView::StyleSmallIcon:
            // A long name is cut short inside its cell instead of running into the next one.
            hint.setWidth(std::min(hint.width(), m_view->gridSize().width() - 4));
            return hint;
        default:
            return hint;
        }
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        // In the details style the editor would otherwise span the whole row.
        if (m_view->DisplayStyle() == TFileListView::StyleDetail)
            cell.rect = CellRect(option.rect, 0);
        QStyledItemDelegate::updateEditorGeometry(editor, cell, index);
    }

private:
    QRect CellRect(const QRect &row, int column) const
    {
        const QHeaderView *header = m_view->Header();
        // The cell keeps the row's top and height, and takes the section's position, counted from
        // the row's left edge, and its width.
        return {row.left() + header->sectionPosition(column), row.top(),
                header->sectionSize(column), row.height()};
    }

    TFileListView *m_view;
};

} // namespace

TFileListView::TFileListView(QWidget *parent)
    : QListView(parent), m_header(new QHeaderView(Qt::Horizontal, this))
{
    setItemDelegate(new TFileListDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragEnabled(false);
    setMouseTracking(true);
    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(false);
    m_header->setStretchLastSection(false);
    m_header->setHighlightSections(false);
    m_header->setSortIndicatorShown(false);
    // A new column width changes the row width and the cell rectangles, so the items are laid out
    // again and the viewport is repainted.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        scheduleDelayedItemsLayout();
        viewport()->update();
    });
    SetDisplayStyle(StyleDetail);
}

void TFileListView::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    m_header->setModel(model);
    // Starting widths 200, 65 and 120 make a details row 385 px wide.
    m_header->resizeSection(0, 200);
    m_header->resizeSection(1, 65);
    m_header->resizeSection(2, 120);
}

void TFileListView::SetDisplayStyle(int code)
{
    // A code outside the range from StyleSmallIcon to StyleIcon becomes StyleDetail.
    if (code < StyleSmallIcon || code > StyleIcon)
        code = StyleDetail;
    m_style = code;
    const QSize smallIcon(16, 16);
    switch (code) {
    case StyleIcon:
        setViewMode(QListView::IconMode);
        setIconSize(QSize(32, 32));
        setGridSize(QSize(100, 76));
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setWordWrap(true);
        setUniformItemSizes(false);
        break;
    case StyleSmallIcon:
        setViewMode(QListView::ListMode);
        setIconSize(smallIcon);
        setGridSize(QSize(180, 20));
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setWordWrap(false);
        setUniformItemSizes(false);
        break;
    case StyleList:
        setViewMode(QListView::ListMode);
        setIconSize(smallIcon);
        setGridSize(QSize());
        setFlow(QListView::TopToBottom);
        setWrapping(true);
        setWordWrap(false);
        setUniformItemSizes(false);
        break;
    default:
        setViewMode(QListView::ListMode);
        setIconSize(smallIcon);
        setGridSize(QSize());
        setFlow(QListView::TopToBottom);
        setWrapping(false);
        setWordWrap(false);
        // All details rows have one height, so uniform sizes let the view size every row from one.
        setUniformItemSizes(true);
        break;
    }
    setMovement(QListView::Static);
    // Only the wrapping styles lay out again on resize; details rows keep the width their header
    // gives them.
    setResizeMode(code == StyleDetail ? QListView::Fixed : QListView::Adjust);
    // updateGeometries runs now so that the header shows or hides at once.
    updateGeometries();
    scheduleDelayedItemsLayout();
}

void TFileListView::updateGeometries()
{
    if (m_style == StyleDetail) {
        // The header takes a top viewport margin of its own height, placed just above the viewport
        // and as wide as it.
        const int height = m_header->sizeHint().height();
        setViewportMargins(0, height, 0, 0);
        const QRect area = viewport()->geometry();
        m_header->setGeometry(area.left(), area.top() - height, area.width(), height);
        // The header's offset follows the horizontal scroll value, so the titles stay above their
        // columns.
        m_header->setOffset(horizontalScrollBar()->value());
        m_header->show();
    } else {
        setViewportMargins(0, 0, 0, 0);
        m_header->hide();
    }
    QListView::updateGeometries();
}

void TFileListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling moves the header; vertical scrolling leaves it in place.
    if (dx != 0)
        m_header->setOffset(horizontalScrollBar()->value());
}
