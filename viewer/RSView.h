#pragma once

#include "viewer/RSViewFile.h"

#include <QDialog>
#include <QMessageBox>

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class QsciScintilla;
class TFindDialog;
class TGCodeLexer;
class TReplaceDialog;
class TSearchDialog;
class TViewPrinter;

// The viewer/editor of a part program: it shows a file read-only at first and lets the user
// edit, save, open another file, copy, paste and delete, find and replace, zoom and print with
// a header and footer. The file's encoding, line breaks and NULs are written back as they were
// read (see RSViewFile). The window is modal; the file browser opens it with ShowFile. A text
// with unsaved changes is never set aside (Quit, the close box, Open) without asking.
class TFView : public QDialog
{
    Q_OBJECT

public:
    // Bounds, when valid, are the window's place and size (as Bounds gives them back); otherwise
    // the window opens at a size that shows the whole toolbar, centred on its parent.
    explicit TFView(QWidget *parent = nullptr, const QRect &bounds = QRect());
    ~TFView() override;

    // Above this size a file is shown without colours, which would cost time on every scroll.
    static constexpr qint64 HighlightLimit = qint64(8) << 20;
    // The font size at start and after the normal-size button, in points.
    static constexpr int NormalFontSize = 10;

    QToolBar *ToolBar;
    QAction *TbnOpen;
    QAction *TbnSave;
    QAction *TbnSaveAs;
    QAction *TbnPrint;
    QAction *TbnCopia;
    QAction *TbnIncolla;
    QAction *TbnTaglia;
    QAction *TbnTrova;
    QAction *TbnTrovaSucc;
    QAction *TbnTrovaPrec;
    QAction *TbnSostituisci;
    QAction *TbnZoomIn;
    QAction *TbnZoomOut;
    QAction *TbnZoomRst;
    QsciScintilla *SynEdit;
    QWidget *PnlBottom;
    QCheckBox *ChbxReadOnly;
    // What the last Replace All did.
    QLabel *LblStatus;
    QPushButton *BtnQuit;
    QMenu *PopMenuView;
    QAction *Copia;
    QAction *Incolla;
    QAction *Elimina;
    TFindDialog *FindDialog;
    TReplaceDialog *ReplaceDialog;

    // Loads path and shows the window modally; returns when it closes. Raises Error, without
    // showing the window, when the file cannot be read.
    void ShowFile(const QString &path);

    // Loads path into the editor (NULs as code 1). The Save buttons keep their state. Raises
    // Error when the file cannot be read, and the editor keeps the text it had.
    void LoadFile(const QString &path);

    QString FileName() const { return m_fileName; }
    const TViewFormat &Format() const { return m_format; }
    int FontSize() const { return m_fontSize; }
    bool Highlighted() const;
    // The editor's text as it holds it (NULs as code 1).
    QByteArray EditorBytes() const;
    TViewPrinter &Printer() const { return *m_printer; }
    // The window's place and size when it was last shown, to open the next viewer the same way;
    // a null rectangle while it has never been shown.
    QRect Bounds() const { return m_shown ? geometry() : QRect(); }

    // The editor's search: text from the caret to the end (backwards: to the start), never
    // wrapping. Finding selects the occurrence; replacing replaces the next one or, with
    // ReplaceAll, every one of the whole text. Returns the number of occurrences found or
    // replaced.
    enum SearchOption {
        Backwards = 0x01,
        MatchCase = 0x02,
        WholeWord = 0x04,
        Replace = 0x08,
        ReplaceAll = 0x10,
    };
    int SearchReplace(const QString &text, const QString &replacement, int options);

    void TbnOpenClick();
    void TbnSaveClick();
    void TbnSaveAsClick();
    void TbnPrintClick();
    void TbnCopiaClick();
    void TbnIncollaClick();
    void TbnTagliaClick();
    void TbnTrovaClick();
    void TbnTrovaSuccClick();
    void TbnTrovaPrecClick();
    void TbnSostituisciClick();
    void TbnZoomInClick();
    void TbnZoomOutClick();
    void TbnZoomRstClick();
    void ChbxReadOnlyClick();
    void BtnQuitClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SetCaptions();
    void CreateToolBar();
    void CreateEditor();
    void SynEditChange();
    void SetSaveButtons(bool enabled);
    // Asks, when the text has unsaved changes, whether to save it before it is set aside:
    // Yes saves (a failed save raises), No drops the changes, Cancel keeps everything. True
    // when the text may go.
    bool MaySetTextAside(const QString &question);
    bool MayQuit();
    // A question in the standard box, its buttons in the language of the text.
    QMessageBox::StandardButton Question(const QString &text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton);
    void Save(const QString &path);
    void Searching(TSearchDialog *dialog, bool down);
    void Replacing(bool all);
    void Information(const QString &text);
    void ApplyFontSize();
    void UpdateGutter();
    void SetPrintItems();

    QString m_fileName;
    TViewFormat m_format;
    TGCodeLexer *m_lexer;
    std::unique_ptr<TViewPrinter> m_printer;
    int m_fontSize = NormalFontSize;
    int m_gutterDigits = 0;
    bool m_loading = false;
    bool m_placed = false;
    bool m_shown = false;
    // Set while the window closes after its question was answered.
    bool m_leaving = false;
};
