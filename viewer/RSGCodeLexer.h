#pragma once

#include <Qsci/qscilexercustom.h>

// Colours a part program in the viewer: block numbers, G and M words, axis words, feeds and
// speeds, comments in parentheses and after ";", and the program lines ("%", "O", ":"). Every
// style shares the editor's one font, so a line reads as plain text with quiet colours.
class TGCodeLexer : public QsciLexerCustom
{
    Q_OBJECT

public:
    enum Style {
        Default,
        BlockNumber,
        GWord,
        MWord,
        AxisWord,
        FeedSpeed,
        Comment,
        ProgramLine,
        StyleCount
    };

    explicit TGCodeLexer(QObject *parent = nullptr);

    const char *language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    void styleText(int start, int end) override;

    // The style of each byte of one line (without its break).
    static QByteArray StyleLine(QByteArrayView line);
};
