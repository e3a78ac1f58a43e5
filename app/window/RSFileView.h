#pragma once

#include <QListView>

class QHeaderView;

// The file list: one view with four display styles (large icons, small icons, list, details).
// In details style it shows a header over three columns (name, size, date) whose titles come from
// the model's horizontal header data. Entries can be selected several at a time and renamed in
// place.
class TFileListView : public QListView
{
    Q_OBJECT

public:
    explicit TFileListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    // Display style codes.
    static constexpr int StyleSmallIcon = 0;
    static constexpr int StyleList = 1;
    static constexpr int StyleDetail = 2;
    static constexpr int StyleIcon = 3;

    // Sets the style of that code; any other code sets the details style.
    void SetDisplayStyle(int code);
    int DisplayStyle() const { return m_style; }

    QHeaderView *Header() const { return m_header; }
    // True while the name editor is open.
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QHeaderView *m_header;
    int m_style = 2;
};
