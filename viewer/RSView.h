#pragma once

#include "viewer/RSViewFile.h"

#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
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
// read (see RSViewFile). The window is modal; the file browser opens it with ShowFile.
class TFView : public QDialog
{
    Q_OBJECT

public:
    explicit TFView(QWidget *parent = nullptr);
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
    // Error when the file cannot be read; the editor keeps its text when nothing was read.
    void LoadFile(const QString &path);

    QString FileName() const { return m_fileName; }
    const TViewFormat &Format() const { return m_format; }
    int FontSize() const { return m_fontSize; }
    bool Highlighted() const;
    // The editor's text as it holds it (NULs as code 1).
    QByteArray EditorBytes() const;
    TViewPrinter &Printer() const { return *m_printer; }

    // The editor's search: text from the caret to the end (backwards: to the start), never
    // wrapping. Finding selects the occurrence; replacing replaces the next one or, with
    // ReplaceAll, every one. Returns the number of occurrences found or replaced.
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
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SetCaptions();
    void CreateToolBar();
    void CreateEditor();
    void SynEditChange();
    void SetSaveButtons(bool enabled);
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
};
