/*
 * Builds and runs the History dialog. The constructor lays out the version list over two read-only
 * editors, wires the selection, the blank option and Restore to ShowDifference and
 * BtnRestoreClick, and ends with FillVersions. FillVersions loads m_versions from the history and
 * rebuilds the list so that row i stays m_versions[i]. ShowDifference and BtnRestoreClick map the
 * selected rows back to versions through SelectedRows, and ShowText loads one side's content into
 * an editor and marks the changed lines the diff gives.
 */
#include "app/window/RSHistoryDlg.h"

#include "history/RSHistory.h"
#include "platform/ErrorReport.h"
#include "platform/TextFile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace
{

// Builds one side of the comparison: a read-only UTF-8 viewer with line numbers in margin 0, sized
// for five digits. Changed lines are painted with a background marker rather than a margin symbol,
// so margin 1 gets no width.
QsciScintilla *MakeEditor(QWidget *parent, const char *name)
{
    auto *editor = new QsciScintilla(parent);
    editor->setObjectName(QLatin1String(name));
    editor->setReadOnly(true);
    editor->setUtf8(true);
    editor->setMarginLineNumbers(0, true);
    editor->setMarginWidth(0, u"00000"_s);
    editor->setMarginWidth(1, 0);
    editor->markerDefine(QsciScintilla::Background, TFHistory::ChangedMarker);
    editor->setMarkerBackgroundColor(QColor(255, 220, 160), TFHistory::ChangedMarker);
    return editor;
}

void ShowText(QsciScintilla *editor, const QByteArray &bytes, const QList<int> &changed)
{
    editor->setText(TextFile::fromCp1252(bytes));
    editor->markerDeleteAll();
    for (const int line : changed)
        editor->markerAdd(line - 1, TFHistory::ChangedMarker);
    // Scrolls to the first change; with no change nothing is scrolled.
    if (!changed.isEmpty())
        editor->ensureLineVisible(changed.first() - 1);
}

} // namespace

// The history is opened on the file's folder as an absolute path, before any control exists.
TFHistory::TFHistory(const QString &File, const QString &Author, QWidget *parent)
    : QDialog(parent), m_file(File), m_author(Author),
      m_history(std::make_unique<THistory>(QFileInfo(File).absolutePath()))
{
    setObjectName(u"FHistory"_s);
    setWindowTitle(tr("History of %1").arg(QFileInfo(File).fileName()));
    LvVersions = new QTreeWidget(this);
    LvVersions->setRootIsDecorated(false);
    LvVersions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LvVersions->setHeaderLabels(
        {tr("Version"), tr("Date"), tr("Machine"), tr("Size"), tr("Message")});
    ChbIgnoreBlanks = new QCheckBox(tr("Ignore blank changes"), this);
    ChbIgnoreBlanks->setToolTip(
        tr("Pass over blanks added or dropped within lines, as a control may punch them."));
    LblOld = new QLabel(this);
    LblNew = new QLabel(this);
    EdtOld = MakeEditor(this, "EdtOld");
    EdtNew = MakeEditor(this, "EdtNew");
    auto *buttons = new QDialogButtonBox(this);
    BtnRestore = buttons->addButton(tr("Restore"), QDialogButtonBox::ActionRole);
    BtnRestore->setToolTip(tr("Writes the selected version back to the file, as a new version."));
    BtnClose = buttons->addButton(QDialogButtonBox::Close);
    const std::pair<QObject *, const char *> names[] = {
        {LvVersions, "LvVersions"}, {ChbIgnoreBlanks, "ChbIgnoreBlanks"}, {LblOld, "LblOld"},
        {LblNew, "LblNew"},         {BtnRestore, "BtnRestore"},           {BtnClose, "BtnClose"}};
    // Each control gets its member's name as its object name.
    for (const auto &[control, name] : names)
        control->setObjectName(QLatin1String(name));

    auto *sides = new QGridLayout;
    sides->addWidget(LblOld, 0, 0);
    sides->addWidget(LblNew, 0, 1);
    sides->addWidget(EdtOld, 1, 0);
    sides->addWidget(EdtNew, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LvVersions, 1);
    layout->addWidget(ChbIgnoreBlanks);
    layout->addLayout(sides, 2);
    layout->addWidget(buttons);
    resize(900, 640);

    // Each selection change and each toggle of the blank option redraws the comparison; all three
    // handlers run inside Guarded.
    connect(LvVersions, &QTreeWidget::itemSelectionChanged, this,
            [this] { Guarded([this] { ShowDifference(); }); });
    connect(ChbIgnoreBlanks, &QCheckBox::toggled, this,
            [this] { Guarded([this] { ShowDifference(); }); });
    connect(BtnRestore, &QPushButton::clicked, this,
            [this] { Guarded([this] { BtnRestoreClick(); }); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    FillVersions();
}

TFHistory::~TFHistory() = default;

void TFHistory::FillVersions()
{
    m_versions = m_history->Versions(m_file);
    // Signals are blocked while the list is cleared, filled and given its current row, so
    // ShowDifference runs once at the end rather than once per change.
    const QSignalBlocker blocker(LvVersions);
    LvVersions->clear();
    const QLocale locale;
    for (const THistoryVersion &version : std::as_const(m_versions)) {
        auto *item = new QTreeWidgetItem(LvVersions);
        item->setText(0, version.ShortId);
        item->setText(1, locale.toString(version.Time, QLocale::ShortFormat));
        item->setText(2, version.Author);
        item->setText(3, locale.toString(version.Size));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(4, version.Message);
    }
    // Only the first four columns are fitted to their contents; the message column is left as it
    // is.
    for (int c = 0; c < 4; ++c)
        LvVersions->resizeColumnToContents(c);
    // Row 0 is the newest version; selecting it opens the dialog on that version against the file
    // as it is now.
    if (!m_versions.isEmpty())
        LvVersions->setCurrentItem(LvVersions->topLevelItem(0));
    ShowDifference();
}

QList<int> TFHistory::SelectedRows() const
{
    QList<int> rows;
    for (QTreeWidgetItem *item : LvVersions->selectedItems())
        rows << LvVersions->indexOfTopLevelItem(item);
    // The newest is the first row: the oldest selected is the highest row.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    return rows;
}

void TFHistory::ShowDifference()
{
    const QList<int> rows = SelectedRows();
    BtnRestore->setEnabled(rows.size() == 1);
    // Restore needs exactly one row. No row, or three and more, empties both sides. Rows are
    // sorted highest first: with rows 4 and 1 selected, from is version 4 (older) and to is
    // version 1. With only row 4 selected, to stays empty and the right side shows the file as it
    // is now.
    if (rows.isEmpty() || rows.size() > 2) {
        LblOld->clear();
        LblNew->clear();
        EdtOld->clear();
        EdtNew->clear();
        return;
    }
    const THistoryVersion &from = m_versions.at(rows.first());
    const QString to = rows.size() == 2 ? m_versions.at(rows.last()).Id : QString();
    // The blank option goes to the diff; RemovedLines are marked on the old side and AddedLines on
    // the new side.
    const THistoryDiff diff = m_history->Diff(m_file, from.Id, to, ChbIgnoreBlanks->isChecked());
    LblOld->setText(tr("Version %1").arg(from.ShortId));
    LblNew->setText(to.isEmpty() ? tr("The file now")
                                 : tr("Version %1").arg(m_versions.at(rows.last()).ShortId));
    ShowText(EdtOld, m_history->Content(m_file, from.Id), diff.RemovedLines);
    ShowText(EdtNew, m_history->Content(m_file, to), diff.AddedLines);
}

void TFHistory::BtnRestoreClick()
{
    const QList<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    // After the restore the list is read again, which also selects row 0 and redraws the
    // comparison.
    m_history->Restore(m_file, m_versions.at(rows.first()).Id, m_author);
    FillVersions();
}
