/*
 * Shows a part program in a dialog with a QScintilla editor, where it can be edited, saved,
 * printed, searched and zoomed. LoadFile builds the text in a separate document and swaps it in,
 * leaving files larger than HighlightLimit without the G-code lexer. The enabled state of the Save
 * button doubles as the unsaved-changes flag. SynEditChange sets it from the editor, Save clears
 * it, and MaySetTextAside reads it before opening, quitting or closing. Toolbar, menu and
 * search-dialog commands run inside Guarded, so a thrown Error is reported and the window stays
 * open.
 */
#include "viewer/RSView.h"

#include "lang/RSLng.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"
#include "viewer/RSGCodeLexer.h"
#include "viewer/RSViewFind.h"
#include "viewer/RSViewPrint.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <utility>

// The editor's interface for building a document away from the screen. It has external
// linkage on purpose: its implementation lives in the editor's library, out of the compiler's
// sight.
class TViewDocLoader
{
public:
    // The pointer returned by SCI_CREATELOADER is used through this class's virtual table, so
    // these three functions must keep this order and these signatures.
    virtual int Release() = 0;
    virtual int AddData(const char *data, std::ptrdiff_t length) = 0;
    virtual void *ConvertToDocument() = 0;

protected:
    // No loader is deleted through this pointer; Release ends it.
    ~TViewDocLoader() = default;
};

namespace
{

// Returns the object it was given, so creation, naming and assignment fit in one expression.
template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// The families are tried in order; the monospace hint picks a fixed-pitch font when none of them
// is installed.
QFont EditorFont(int points)
{
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(points);
    return font;
}

// Fixed at 8 points, so the line-number margin does not grow with the zoom.
QFont GutterFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Terminal"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(8);
    return font;
}

// A copy of the given font at 6 points, used for the last footer line of a print.
QFont SmallFont(QFont font)
{
    font.setPointSize(6);
    return font;
}

} // namespace

TFView::TFView(QWidget *parent, const QRect &bounds)
    : QDialog(parent), m_lexer(new TGCodeLexer(this)), m_printer(std::make_unique<TViewPrinter>())
{
    setObjectName(QStringLiteral("FView"));
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    // The toolbar and editor must exist before the connections and SetCaptions below use their
    // actions, and before the fallback size reads the toolbar's width.
    CreateToolBar();
    CreateEditor();

    PnlBottom = named(new QWidget(this), "PnlBottom");
    PnlBottom->setFixedHeight(41);
    ChbxReadOnly = named(new QCheckBox(PnlBottom), "ChbxReadOnly");
    LblStatus = named(new QLabel(PnlBottom), "LblStatus");
    BtnQuit = named(new QPushButton(PnlBottom), "BtnQuit");
    BtnQuit->setAutoDefault(false);
    auto *bottom = new QHBoxLayout(PnlBottom);
    // The Quit button keeps 15 pixels from the right edge whatever the width.
    bottom->setContentsMargins(8, 0, 15, 0);
    bottom->addWidget(ChbxReadOnly);
    bottom->addSpacing(16);
    bottom->addWidget(LblStatus, 1);
    bottom->addWidget(BtnQuit);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(SynEdit, 1);
    layout->addWidget(PnlBottom);

    FindDialog = new TFindDialog(this);
    ReplaceDialog = new TReplaceDialog(this);

    // Each command reports its own failure and the window carries on.
    const auto guard = [this](void (TFView::*handler)()) {
        // Turns a member-function pointer into a slot that runs the handler inside Guarded.
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(TbnOpen, &QAction::triggered, this, guard(&TFView::TbnOpenClick));
    connect(TbnSave, &QAction::triggered, this, guard(&TFView::TbnSaveClick));
    connect(TbnSaveAs, &QAction::triggered, this, guard(&TFView::TbnSaveAsClick));
    connect(TbnPrint, &QAction::triggered, this, guard(&TFView::TbnPrintClick));
    connect(TbnCopia, &QAction::triggered, this, guard(&TFView::TbnCopiaClick));
    connect(TbnIncolla, &QAction::triggered, this, guard(&TFView::TbnIncollaClick));
    connect(TbnTaglia, &QAction::triggered, this, guard(&TFView::TbnTagliaClick));
    connect(TbnTrova, &QAction::triggered, this, guard(&TFView::TbnTrovaClick));
    connect(TbnTrovaSucc, &QAction::triggered, this, guard(&TFView::TbnTrovaSuccClick));
    connect(TbnTrovaPrec, &QAction::triggered, this, guard(&TFView::TbnTrovaPrecClick));
    connect(TbnSostituisci, &QAction::triggered, this, guard(&TFView::TbnSostituisciClick));
    connect(TbnZoomIn, &QAction::triggered, this, guard(&TFView::TbnZoomInClick));
    connect(TbnZoomOut, &QAction::triggered, this, guard(&TFView::TbnZoomOutClick));
    connect(TbnZoomRst, &QAction::triggered, this, guard(&TFView::TbnZoomRstClick));
    connect(Copia, &QAction::triggered, this, guard(&TFView::TbnCopiaClick));
    connect(Incolla, &QAction::triggered, this, guard(&TFView::TbnIncollaClick));
    connect(Elimina, &QAction::triggered, this, guard(&TFView::TbnTagliaClick));
    connect(ChbxReadOnly, &QCheckBox::toggled, this, guard(&TFView::ChbxReadOnlyClick));
    connect(BtnQuit, &QPushButton::clicked, this, guard(&TFView::BtnQuitClick));
    connect(SynEdit, &QsciScintilla::textChanged, this, [this] { SynEditChange(); });
    // modificationChanged also fires when undo returns to the save point, where the save buttons
    // must switch off.
    connect(SynEdit, &QsciScintilla::modificationChanged, this, [this] { SynEditChange(); });
    // The margin is resized only when the line count gains or loses a digit.
    connect(SynEdit, &QsciScintilla::linesChanged, this, [this] { UpdateGutter(); });
    connect(SynEdit, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopMenuView->popup(SynEdit->viewport()->mapToGlobal(pos));
    });
    // Find Next from the Find dialog follows its direction setting; the Replace dialog always
    // searches forwards.
    connect(FindDialog, &TSearchDialog::FindNext, this,
            [this] { Guarded([this] { Searching(FindDialog, FindDialog->Down()); }); });
    connect(ReplaceDialog, &TSearchDialog::FindNext, this,
            [this] { Guarded([this] { Searching(ReplaceDialog, true); }); });
    connect(ReplaceDialog, &TReplaceDialog::Replace, this,
            [this] { Guarded([this] { Replacing(false); }); });
    connect(ReplaceDialog, &TReplaceDialog::ReplaceAll, this,
            [this] { Guarded([this] { Replacing(true); }); });

    SetCaptions();

    // Given bounds are used as they are, and m_placed keeps showEvent from centring the window.
    if (bounds.isValid()) {
        setGeometry(bounds);
        m_placed = true;
    } else {
        // Wide enough for the whole toolbar, tall enough for a useful part of a program, but
        // never beyond the screen.
        QSize size(std::max(760, ToolBar->sizeHint().width() + 8), 560);
        const QWidget *owner = parent ? parent->window() : nullptr;
        if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
            size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
        resize(size);
    }
}

TFView::~TFView() = default;

void TFView::CreateToolBar()
{
    ToolBar = named(new QToolBar(this), "ToolBar");
    ToolBar->setIconSize(QSize(16, 16));
    QStyle *st = style();
    const auto add = [this](const char *name, const char *icon, const QIcon &fallback,
                            const QString &text) {
        // The desktop theme's icon is used when there is one, otherwise the given fallback, which
        // may be empty.
        QAction *action = ToolBar->addAction(QIcon::fromTheme(QLatin1String(icon), fallback), text);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(text);
        // The tool button gets the same name as its action, so either can be found by name.
        if (QWidget *button = ToolBar->widgetForAction(action))
            button->setObjectName(QLatin1String(name));
        return action;
    };
    TbnOpen =
        add("TbnOpen", "document-open", st->standardIcon(QStyle::SP_DialogOpenButton), tr("Open"));
    TbnSave =
        add("TbnSave", "document-save", st->standardIcon(QStyle::SP_DialogSaveButton), tr("Save"));
    TbnSaveAs = add("TbnSaveAs", "document-save-as", QIcon(), tr("Save As"));
    ToolBar->addSeparator();
    TbnPrint = add("TbnPrint", "document-print", QIcon(), tr("Print"));
    ToolBar->addSeparator();
    TbnCopia = add("TbnCopia", "edit-copy", QIcon(), tr("Copy"));
    TbnIncolla = add("TbnIncolla", "edit-paste", QIcon(), tr("Paste"));
    TbnTaglia = add("TbnTaglia", "edit-delete", st->standardIcon(QStyle::SP_DialogDiscardButton),
                    tr("Delete"));
    ToolBar->addSeparator();
    TbnTrova = add("TbnTrova", "edit-find", QIcon(), tr("Find"));
    TbnTrovaSucc =
        add("TbnTrovaSucc", "go-down", st->standardIcon(QStyle::SP_ArrowDown), tr("Find Next"));
    TbnTrovaPrec =
        add("TbnTrovaPrec", "go-up", st->standardIcon(QStyle::SP_ArrowUp), tr("Find Previous"));
    TbnSostituisci = add("TbnSostituisci", "edit-find-replace", QIcon(), tr("Replace"));
    ToolBar->addSeparator();
    TbnZoomIn = add("TbnZoomIn", "zoom-in", QIcon(), tr("Zoom In"));
    TbnZoomOut = add("TbnZoomOut", "zoom-out", QIcon(), tr("Zoom Out"));
    TbnZoomRst = add("TbnZoomRst", "zoom-original", QIcon(), tr("Normal Size"));

    // Save and Save As wait for a change to the text. Find Next and Find Previous wait until Find
    // has been opened once, which enables them for good.
    TbnSave->setEnabled(false);
    TbnSaveAs->setEnabled(false);
    TbnTrovaSucc->setEnabled(false);
    TbnTrovaPrec->setEnabled(false);
    // The keys every editor of the desktop uses; Ctrl+H for Replace also where the desktop's
    // own key is another one, as the other editors that users know take it.
    TbnTrova->setShortcuts(QKeySequence::Find);
    QList<QKeySequence> replaceKeys = QKeySequence::keyBindings(QKeySequence::Replace);
    if (!replaceKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_H)))
        replaceKeys << QKeySequence(Qt::CTRL | Qt::Key_H);
    TbnSostituisci->setShortcuts(replaceKeys);
    TbnTrovaSucc->setShortcuts(QKeySequence::FindNext);
    TbnTrovaPrec->setShortcuts(QKeySequence::FindPrevious);
}

void TFView::CreateEditor()
{
    SynEdit = named(new QsciScintilla(this), "SynEdit");
    SynEdit->setUtf8(true);
    SynEdit->setWrapMode(QsciScintilla::WrapNone);
    SynEdit->setTabWidth(8);
    // Margin 0 shows line numbers; margin 1, the symbol margin, is hidden with width 0.
    SynEdit->setMarginType(0, QsciScintilla::NumberMargin);
    SynEdit->setMarginLineNumbers(0, true);
    SynEdit->setMarginWidth(1, 0);
    // Prints the text colours on a white background, whatever the screen colours are.
    SynEdit->SendScintilla(QsciScintillaBase::SCI_SETPRINTCOLOURMODE,
                           QsciScintillaBase::SC_PRINT_COLOURONWHITE);
    // The text starts read-only; showEvent ticks the check box to match.
    SynEdit->setReadOnly(true);
    SynEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    ApplyFontSize();
    UpdateGutter();

    PopMenuView = named(new QMenu(SynEdit), "PopMenuView");
    Copia = named(PopMenuView->addAction(tr("Copy")), "Copia");
    Incolla = named(PopMenuView->addAction(tr("Paste")), "Incolla");
    Elimina = named(PopMenuView->addAction(tr("Delete")), "Elimina");
}

void TFView::SetCaptions()
{
    // These captions and tooltips come from the language table and replace the texts CreateToolBar
    // set for the same controls.
    TbnOpen->setToolTip(GetLngText(1171));
    TbnSave->setToolTip(GetLngText(1172));
    TbnSaveAs->setToolTip(GetLngText(1173));
    ChbxReadOnly->setText(GetLngText(1174));
    BtnQuit->setText(GetLngText(1175));
    BtnQuit->setToolTip(GetLngText(1176));
}

void TFView::ShowFile(const QString &path)
{
    // The file is loaded before the window opens, so a file that cannot be read throws to the
    // caller and no window is shown.
    LoadFile(path);
    exec();
}

void TFView::LoadFile(const QString &path)
{
    using Base = QsciScintillaBase;
    const qint64 size = QFileInfo(path).size();
    // Above HighlightLimit bytes the text is shown without colours, and its document keeps no
    // style bytes.
    const bool plain = size > HighlightLimit;
    // The text is built in a document of its own and shown only once the whole file is in, so
    // that a file that cannot be read leaves the text shown as it was. A document that is not
    // shown yet reports no change, which keeps a large file from costing time per chunk; a plain
    // one keeps no colour per byte.
    TViewDocLoader *loader = nullptr;
    // Releases a loader that was not converted, for example when ReadViewFile throws midway.
    const auto release = qScopeGuard([&loader] {
        if (loader)
            loader->Release();
    });
    // Also passed to ReadViewFile, so that each time it calls it the text read so far is dropped
    // and a fresh, empty loader is used.
    const auto create = [&] {
        if (loader)
            loader->Release();
        loader = reinterpret_cast<TViewDocLoader *>(
            SynEdit->SendScintilla(Base::SCI_CREATELOADER, static_cast<unsigned long>(size + 1),
                                   long(plain ? Base::SC_DOCUMENTOPTION_STYLES_NONE : 0)));
        if (!loader)
            throw Error(tr("Not enough memory to show the file \"%1\".").arg(path));
    };
    create();
    m_format = ReadViewFile(
        path,
        [&](const char *data, qsizetype length) {
            if (loader->AddData(data, length) != Base::SC_STATUS_OK)
                throw Error(tr("Not enough memory to show the file \"%1\".").arg(path));
        },
        create);
    void *document = loader->ConvertToDocument();
    // The converted loader must not be released by the guard; the document now owns what it held.
    loader = nullptr;

    // m_loading keeps SynEditChange from touching the save buttons while the document is swapped.
    m_loading = true;
    // Read-only is a property of the document, so the current setting is kept and applied again to
    // the new one.
    const bool readOnly = SynEdit->isReadOnly();
    SynEdit->setLexer(nullptr);
    SynEdit->SendScintilla(Base::SCI_SETDOCPOINTER, 0UL, document);
    // SCI_SETDOCPOINTER adds the editor's reference; releasing the loader's own reference leaves
    // the editor the only owner of the document.
    SynEdit->SendScintilla(Base::SCI_RELEASEDOCUMENT, 0UL, document);
    // Code page, tabs, line breaks, undo and read-only belong to the document.
    SynEdit->setUtf8(true);
    SynEdit->setTabWidth(8);
    // New line breaks typed in the editor match the ones the file was read with.
    SynEdit->SendScintilla(Base::SCI_SETEOLMODE,
                           m_format.LineBreak == TLineBreak::LF   ? Base::SC_EOL_LF
                           : m_format.LineBreak == TLineBreak::CR ? Base::SC_EOL_CR
                                                                  : Base::SC_EOL_CRLF);
    SynEdit->SendScintilla(Base::SCI_SETUNDOCOLLECTION, 1UL);
    SynEdit->SendScintilla(Base::SCI_EMPTYUNDOBUFFER);
    // A fresh undo history and save point make the loaded text the unmodified state.
    SynEdit->SendScintilla(Base::SCI_SETSAVEPOINT);
    SynEdit->setReadOnly(readOnly);
    SynEdit->setLexer(plain ? nullptr : m_lexer);
    ApplyFontSize();
    SynEdit->SendScintilla(Base::SCI_GOTOPOS, 0UL);
    m_loading = false;
    // The name and title change only after the new text is in place, so a failed load leaves both
    // as they were.
    m_fileName = path;
    setWindowTitle(path);
}

bool TFView::Highlighted() const
{
    // True when the G-code colours are in use, that is, the file was not over HighlightLimit.
    return SynEdit->lexer() != nullptr;
}

QByteArray TFView::EditorBytes() const
{
    const long length = SynEdit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const auto *text = reinterpret_cast<const char *>(
        SynEdit->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    // The editor's contiguous buffer is copied, length bytes long.
    return QByteArray(text, length);
}

void TFView::showEvent(QShowEvent *event)
{
    // Centres on the owner's window only on the first showing of a window created without bounds.
    if (!m_placed && parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    m_placed = true;
    m_shown = true;
    // Ticking the box sets the editor read-only through the toggled slot, so each showing starts
    // read-only.
    ChbxReadOnly->setChecked(true);
    QDialog::showEvent(event);
}

void TFView::closeEvent(QCloseEvent *event)
{
    // m_leaving means the close was already confirmed, so the question is not asked twice.
    bool mayClose = m_leaving;
    if (!mayClose)
        Guarded([&] { mayClose = MayQuit(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    // While the base handler runs, any close request it sets off passes without asking again.
    const QScopedValueRollback leaving(m_leaving, true);
    QDialog::closeEvent(event);
}

void TFView::keyPressEvent(QKeyEvent *event)
{
    // Escape would close the window and drop the changes without a word.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFView::SynEditChange()
{
    // SCI_GETMODIFY is non-zero while the text differs from the last save point, so undoing back
    // to it switches the buttons off again.
    if (!m_loading)
        SetSaveButtons(SynEdit->SendScintilla(QsciScintillaBase::SCI_GETMODIFY) != 0);
}

void TFView::SetSaveButtons(bool enabled)
{
    // Paste and Delete follow the same state as the two save buttons.
    for (QAction *action : {TbnSave, TbnSaveAs, TbnIncolla, TbnTaglia})
        action->setEnabled(enabled);
}

void TFView::Save(const QString &path)
{
    const long length = SynEdit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const auto *text = reinterpret_cast<const char *>(
        SynEdit->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    // Written with the line breaks and format read at load. If WriteViewFile throws, the save
    // point and buttons stay as they were, so the text still counts as changed.
    WriteViewFile(path, QByteArrayView(text, length), m_format);
    // The saved text is the new reference: undoing back to it leaves nothing to save, and
    // undoing past it offers to save again.
    SynEdit->SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
    SetSaveButtons(false);
}

void TFView::TbnOpenClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("DlgOpen"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!m_fileName.isEmpty())
        dialog.setDirectory(QFileInfo(m_fileName).absolutePath());
    // The file is chosen before anything is asked, so cancelling the dialog leaves the current
    // text untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    if (!MaySetTextAside(tr("The file has been changed. Save it before opening another one?")))
        return;
    LoadFile(dialog.selectedFiles().constFirst());
    // Whatever the text before held was saved or dropped: the new one has nothing to save.
    TbnSave->setEnabled(false);
    TbnSaveAs->setEnabled(false);
}

void TFView::TbnSaveClick()
{
    // A text without a file name is saved through the Save As dialog.
    if (m_fileName.isEmpty())
        TbnSaveAsClick();
    else
        Save(m_fileName);
}

void TFView::TbnSaveAsClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("DlgSave"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // The window takes the new name only once the text is stored under it.
    Save(path);
    m_fileName = path;
    setWindowTitle(path);
}

void TFView::SetPrintItems()
{
    const QFont font = TViewPrinter::DefaultFont();
    QFont label;
    label.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                       QStringLiteral("DejaVu Sans")});
    label.setStyleHint(QFont::SansSerif);
    label.setPointSize(6);
    // The application's organisation domain, when set, is appended in parentheses.
    QString printedBy = tr("Printed by Vespira");
    const QString address = QCoreApplication::organizationDomain();
    if (!address.isEmpty())
        printedBy += QStringLiteral(" (") + address + QLatin1Char(')');
    // The items are rebuilt before each print, so the header carries the current file name.
    m_printer->Header = {
        {tr("File name:"), label, Qt::AlignLeft, 1},
        {m_fileName, font, Qt::AlignLeft, 2},
    };
    m_printer->Footer = {
        {tr("Printed on: $DATE$. Time: $TIME$"), font, Qt::AlignLeft, 1},
        {tr("Page: $PAGENUM$ of $PAGECOUNT$"), font, Qt::AlignRight, 1},
        {printedBy, SmallFont(font), Qt::AlignHCenter, 2},
    };
}

void TFView::TbnPrintClick()
{
    SetPrintItems();
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // Printing happens only if the dialog is accepted; the dialog works on m_printer itself, so
    // its settings are kept for the next print.
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_printer->Print(SynEdit);
}

void TFView::TbnCopiaClick()
{
    SynEdit->copy();
}

void TFView::TbnIncollaClick()
{
    SynEdit->paste();
}

void TFView::TbnTagliaClick()
{
    SynEdit->removeSelectedText();
}

void TFView::TbnTrovaClick()
{
    // The Replace dialog's text seeds the Find dialog, and a selection in the editor overrides it.
    if (!ReplaceDialog->FindText().isEmpty())
        FindDialog->SetFindText(ReplaceDialog->FindText());
    if (SynEdit->hasSelectedText())
        FindDialog->SetFindText(SynEdit->selectedText());
    FindDialog->show();
    FindDialog->raise();
    FindDialog->activateWindow();
    TbnTrovaSucc->setEnabled(true);
    TbnTrovaPrec->setEnabled(true);
}

void TFView::TbnTrovaSuccClick()
{
    // A selection becomes the text to find. The search starts after the selection, so the next
    // occurrence is found, not the selected one.
    if (SynEdit->hasSelectedText())
        FindDialog->SetFindText(SynEdit->selectedText());
    // Keeps the Find dialog's direction in step with the button, so its own Find Next goes the
    // same way.
    FindDialog->SetDown(true);
    Searching(FindDialog, true);
    SynEdit->setFocus();
}

void TFView::TbnTrovaPrecClick()
{
    if (SynEdit->hasSelectedText())
        FindDialog->SetFindText(SynEdit->selectedText());
    FindDialog->SetDown(false);
    Searching(FindDialog, false);
    SynEdit->setFocus();
}

void TFView::TbnSostituisciClick()
{
    // Mirrors TbnTrovaClick: the Find dialog's text first, then a selection in the editor
    // overrides it.
    if (!FindDialog->FindText().isEmpty())
        ReplaceDialog->SetFindText(FindDialog->FindText());
    if (SynEdit->hasSelectedText())
        ReplaceDialog->SetFindText(SynEdit->selectedText());
    ReplaceDialog->show();
    ReplaceDialog->raise();
    ReplaceDialog->activateWindow();
}

void TFView::Information(const QString &text)
{
    QApplication::beep();
    QMessageBox box(QMessageBox::Information, tr("Information"), text, QMessageBox::Ok, this);
    box.exec();
}

QMessageBox::StandardButton TFView::Question(const QString &text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    // Buttons not in buttons are null from box.button and are skipped by the loop below.
    QMessageBox box(QMessageBox::Question, tr("Confirm"), text, buttons, this);
    // The buttons carry the words that the text explains, in the same language.
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {
        {QMessageBox::Yes, tr("&Yes")},
        {QMessageBox::No, tr("&No")},
        {QMessageBox::Cancel, tr("Cancel")},
    };
    for (const auto &[button, caption] : captions) {
        if (QAbstractButton *shown = box.button(button))
            shown->setText(caption);
    }
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

bool TFView::MaySetTextAside(const QString &question)
{
    // A disabled Save button means nothing is unsaved, so nothing is asked.
    if (!TbnSave->isEnabled())
        return true;
    const QMessageBox::StandardButton answer =
        Question(question + QLatin1Char('\n') +
                     tr("Yes: Overwrites the file.\n"
                        "No: Drops the changes.\n"
                        "Cancel: Goes back to the text."),
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) {
        TbnSaveClick(); // a failed save raises; Save as may be cancelled
        // A cancelled Save As leaves Save enabled, so false is returned and the text stays.
        return !TbnSave->isEnabled();
    }
    return answer == QMessageBox::No;
}

bool TFView::MayQuit()
{
    return MaySetTextAside(tr("The file has been changed. Save it before quitting?"));
}

void TFView::Searching(TSearchDialog *dialog, bool down)
{
    const QString text = dialog->FindText();
    if (text.isEmpty()) {
        Information(tr("The text to find is empty!"));
        return;
    }
    // Options built here follow the dialog's Match Case and Whole Word boxes; Backwards is set
    // when down is false.
    const int options = (down ? 0 : Backwards) | (dialog->MatchCase() ? MatchCase : 0) |
                        (dialog->WholeWord() ? WholeWord : 0);
    if (SearchReplace(text, QString(), options) == 0)
        Information(tr("Search text '%1' not found!").arg(text));
}

void TFView::Replacing(bool all)
{
    LblStatus->clear();
    const QString text = ReplaceDialog->FindText();
    if (text.isEmpty()) {
        Information(tr("The text to replace is empty!"));
        return;
    }
    if (SynEdit->isReadOnly()) {
        Information(tr("The text is read-only: clear \"%1\" to change it.")
                        .arg(QString(ChbxReadOnly->text()).remove(QLatin1Char('&'))));
        return;
    }
    const QString replacement = ReplaceDialog->ReplaceText();
    // Deleting every match is confirmed first, with No as the default.
    if (all && replacement.isEmpty() &&
        Question(tr("The replacement is empty: delete every '%1' in the whole text?").arg(text),
                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    const int options = Replace | (all ? ReplaceAll : 0) |
                        (ReplaceDialog->MatchCase() ? MatchCase : 0) |
                        (ReplaceDialog->WholeWord() ? WholeWord : 0);
    const int count = SearchReplace(text, replacement, options);
    if (count == 0)
        Information(tr("Search text '%1' not found: nothing was replaced!").arg(text));
    else if (all)
        LblStatus->setText(tr("Replaced %n occurrence(s) of '%1'.", nullptr, count).arg(text));
}

int TFView::SearchReplace(const QString &text, const QString &replacement, int options)
{
    const QByteArray needle = text.toUtf8();
    if (needle.isEmpty())
        return 0;
    using Base = QsciScintillaBase;
    // The flags are set on each call, since they stay in the editor for later searches.
    SynEdit->SendScintilla(
        Base::SCI_SETSEARCHFLAGS,
        static_cast<unsigned long>((options & MatchCase ? Base::SCFIND_MATCHCASE : 0) |
                                   (options & WholeWord ? Base::SCFIND_WHOLEWORD : 0)));
    const long selStart = SynEdit->SendScintilla(Base::SCI_GETSELECTIONSTART);
    const long selEnd = SynEdit->SendScintilla(Base::SCI_GETSELECTIONEND);
    // Sets the target range and searches it. The result is the match position or -1, and the match
    // becomes the target; a range whose start is past its end searches backwards.
    const auto find = [&](long from, long to) {
        SynEdit->SendScintilla(Base::SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
        return SynEdit->SendScintilla(Base::SCI_SEARCHINTARGET,
                                      static_cast<unsigned long>(needle.size()),
                                      needle.constData());
    };

    if (!(options & (Replace | ReplaceAll))) {
        const long length = SynEdit->SendScintilla(Base::SCI_GETLENGTH);
        const bool backwards = options & Backwards;
        // Forwards from the end of the selection, backwards from its start: a found text is
        // not found again.
        if (find(backwards ? selStart : selEnd, backwards ? 0 : length) < 0)
            return 0;
        const long start = SynEdit->SendScintilla(Base::SCI_GETTARGETSTART);
        const long end = SynEdit->SendScintilla(Base::SCI_GETTARGETEND);
        if (backwards)
            SynEdit->SendScintilla(Base::SCI_SETSEL, static_cast<unsigned long>(end), start);
        else
            SynEdit->SendScintilla(Base::SCI_SETSEL, static_cast<unsigned long>(start), end);
        return 1;
    }

    if (SynEdit->isReadOnly())
        return 0;
    // One replacement starts at the selection, so that a text just found is the one replaced;
    // Replace All takes the whole text, as an editor does, wherever the caret stands.
    const QByteArray with = replacement.toUtf8();
    int count = 0;
    // A single replacement replaces the first match at or after the selection start, which need
    // not be the selection itself.
    long from = options & ReplaceAll ? 0 : selStart;
    // All replacements form one undo step.
    SynEdit->SendScintilla(Base::SCI_BEGINUNDOACTION);
    for (;;) {
        // The length is read again each time, since every replacement changes it.
        if (find(from, SynEdit->SendScintilla(Base::SCI_GETLENGTH)) < 0)
            break;
        const long start = SynEdit->SendScintilla(Base::SCI_GETTARGETSTART);
        const long length = SynEdit->SendScintilla(
            Base::SCI_REPLACETARGET, static_cast<unsigned long>(with.size()), with.constData());
        ++count;
        // The search goes on after the inserted text. Replacing "X" with "XX" in "X1" continues
        // from offset 2, so the new "X" is never matched again.
        from = start + length;
        SynEdit->SendScintilla(Base::SCI_SETSEL, static_cast<unsigned long>(start), from);
        if (!(options & ReplaceAll))
            break;
    }
    SynEdit->SendScintilla(Base::SCI_ENDUNDOACTION);
    return count;
}

void TFView::ApplyFontSize()
{
    const QFont font = EditorFont(m_fontSize);
    // With the lexer active, the lexer's fonts decide how the text looks, so the size must be set
    // on the lexer.
    if (SynEdit->lexer()) {
        m_lexer->setDefaultFont(font);
        m_lexer->setFont(font);
    } else {
        SynEdit->setFont(font);
    }
    SynEdit->setMarginsFont(GutterFont());
    // Resetting the digit count makes UpdateGutter measure the margin again.
    m_gutterDigits = 0;
    UpdateGutter();
}

void TFView::UpdateGutter()
{
    const int digits = int(QString::number(SynEdit->lines()).size());
    if (digits == m_gutterDigits)
        return;
    m_gutterDigits = digits;
    // One spare digit of width: 1234 lines take four digits, and the margin is as wide as "99999".
    SynEdit->setMarginWidth(0, QString(digits + 1, QLatin1Char('9')));
}

void TFView::TbnZoomInClick()
{
    // Steps of two points. The click that finds 50 or more only disables Zoom In; 48 goes to 50
    // first.
    if (m_fontSize >= 50)
        TbnZoomIn->setEnabled(false);
    else
        m_fontSize += 2;
    TbnZoomOut->setEnabled(true);
    ApplyFontSize();
}

void TFView::TbnZoomOutClick()
{
    // At 6 points or less, the click only disables Zoom Out.
    if (m_fontSize <= 6)
        TbnZoomOut->setEnabled(false);
    else
        m_fontSize -= 2;
    TbnZoomIn->setEnabled(true);
    ApplyFontSize();
}

void TFView::TbnZoomRstClick()
{
    m_fontSize = NormalFontSize;
    TbnZoomIn->setEnabled(true);
    TbnZoomOut->setEnabled(true);
    ApplyFontSize();
}

void TFView::ChbxReadOnlyClick()
{
    SynEdit->setReadOnly(ChbxReadOnly->isChecked());
}

void TFView::BtnQuitClick()
{
    if (!MayQuit())
        return;
    // m_leaving stays set while the dialog closes, so closeEvent does not ask again. It is
    // restored afterwards, so a later close asks as usual.
    const QScopedValueRollback leaving(m_leaving, true);
    accept();
}
