/*
 * Gives each byte of a G-code text one of the TGCodeLexer styles and hands them to the QScintilla
 * editor. styleText takes the range the editor asks for and splits it at line breaks. StyleLine
 * classifies each line on its own, and the result goes to the editor as runs of equal style. No
 * state is kept between calls, so any range can be restyled on its own.
 */
#include "viewer/RSGCodeLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>

namespace
{

// Digits, the point and both signs continue a word's value, so "X-5.0" and "F+100" are each
// coloured as one word.
bool IsNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
}

int WordStyle(char letter)
{
    // Clearing bit 0x20 folds an ASCII lower-case letter onto its capital: 'g' (0x67) becomes 'G'
    // (0x47) and gets the same style. Letters not listed, such as 'P', stay Default.
    switch (letter & ~0x20) { // upper case
    case 'N':
        return TGCodeLexer::BlockNumber;
    case 'G':
        return TGCodeLexer::GWord;
    case 'M':
        return TGCodeLexer::MWord;
    case 'X':
    case 'Y':
    case 'Z':
    case 'A':
    case 'B':
    case 'C':
    case 'U':
    case 'V':
    case 'W':
    case 'I':
    case 'J':
    case 'K':
    case 'R':
        return TGCodeLexer::AxisWord;
    case 'F':
    case 'S':
        return TGCodeLexer::FeedSpeed;
    default:
        return TGCodeLexer::Default;
    }
}

} // namespace

TGCodeLexer::TGCodeLexer(QObject *parent) : QsciLexerCustom(parent) {}

const char *TGCodeLexer::language() const
{
    return "G-code";
}

QString TGCodeLexer::description(int style) const
{
    switch (style) {
    case Default:
        return tr("Text");
    case BlockNumber:
        return tr("Block number");
    case GWord:
        return tr("G function");
    case MWord:
        return tr("M function");
    case AxisWord:
        return tr("Coordinate");
    case FeedSpeed:
        return tr("Feed and speed");
    case Comment:
        return tr("Comment");
    case ProgramLine:
        return tr("Program line");
    default:
        return QString();
    }
}

QColor TGCodeLexer::defaultColor(int style) const
{
    switch (style) {
    case BlockNumber:
        return QColor(0x80, 0x80, 0x80);
    case GWord:
        return QColor(0x00, 0x00, 0xA0);
    case MWord:
        return QColor(0x80, 0x00, 0x80);
    case AxisWord:
        return QColor(0x00, 0x55, 0x55);
    case FeedSpeed:
        return QColor(0x99, 0x4C, 0x00);
    case Comment:
        return QColor(0x00, 0x80, 0x00);
    case ProgramLine:
        return QColor(0xA0, 0x00, 0x00);
    default:
        return QColor(Qt::black);
    }
}

QByteArray TGCodeLexer::StyleLine(QByteArrayView line)
{
    const qsizetype n = line.size();
    QByteArray styles(n, char(Default));
    qsizetype i = 0;
    // Leading blanks stay Default; they are skipped only to reach the first real character, which
    // decides whether the whole line is a program line.
    while (i < n && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    // "%" lines, "O1000" and ":1000" name the program: the whole line up to a comment.
    const bool programLine =
        i < n && (line[i] == '%' || line[i] == ':' ||
                  ((line[i] == 'O' || line[i] == 'o') && i + 1 < n && IsNumberChar(line[i + 1])));
    // Comments are tested before the program-line case, so "O1000 (MAIN)" keeps its comment
    // colour. An unclosed "(" makes the rest of the line a comment.
    while (i < n) {
        const char c = line[i];
        if (c == '(') {
            const qsizetype close = line.indexOf(')', i);
            const qsizetype end = close < 0 ? n : close + 1;
            std::fill(styles.begin() + i, styles.begin() + end, char(Comment));
            i = end;
        } else if (c == ';') {
            std::fill(styles.begin() + i, styles.end(), char(Comment));
            i = n;
        } else if (programLine) {
            styles[i++] = char(ProgramLine);
        } else if (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') && i + 1 < n &&
                   IsNumberChar(line[i + 1])) {
            // A letter is a word only when a number character follows it, so "GX" or a lone "G"
            // stays Default. Example: "N10 G1" gives three BlockNumber bytes, one Default byte and
            // two GWord bytes.
            const char style = char(WordStyle(c));
            qsizetype end = i + 1;
            while (end < n && IsNumberChar(line[end]))
                ++end;
            std::fill(styles.begin() + i, styles.begin() + end, style);
            i = end;
        } else {
            ++i;
        }
    }
    return styles;
}

void TGCodeLexer::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed || end <= start)
        return;
    // SCI_GETRANGEPOINTER gives direct access to the editor's end - start bytes from start.
    const auto *text = reinterpret_cast<const char *>(
        ed->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, start, long(end - start)));
    const QByteArrayView range(text, end - start);
    // Every byte of the range must then be styled once, in order: the line's runs first, then its
    // break.
    startStyling(start);
    qsizetype pos = 0;
    while (pos < range.size()) {
        qsizetype eol = pos;
        while (eol < range.size() && range[eol] != '\r' && range[eol] != '\n')
            ++eol;
        const QByteArray styles = StyleLine(range.sliced(pos, eol - pos));
        // Runs of one style go to the editor in one call.
        qsizetype run = 0;
        while (run < styles.size()) {
            qsizetype next = run + 1;
            while (next < styles.size() && styles[next] == styles[run])
                ++next;
            setStyling(int(next - run), int(styles[run]));
            run = next;
        }
        qsizetype lineEnd = eol;
        // At most two break bytes are taken per step, so "\r\n" is one break; break bytes are
        // styled Default.
        while (lineEnd < range.size() && (range[lineEnd] == '\r' || range[lineEnd] == '\n') &&
               lineEnd - eol < 2)
            ++lineEnd;
        if (lineEnd > eol)
            setStyling(int(lineEnd - eol), Default);
        pos = lineEnd;
    }
}
