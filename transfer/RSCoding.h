#pragma once

#include <QByteArray>

// Character codings of the serial line. A part program is plain text with CR LF line ends on
// the PC; on the line a CNC may expect it unchanged (Coding 0), in ISO code (1: LF alone ends a
// line, ":" stands for "O" at the start of a line) or in EIA punched-tape code (2: 0x80 ends a
// line, letters, digits and signs have their own codes). Any other Coding value codes like 0.
//
// A step works on the transfer engine's two buffers: it takes the first character off the
// front of InBuffer, may look at the character that then stands first (and take it too), and
// appends zero, one or two characters to OutBuffer. When no character follows, a step treats
// the missing one as matching nothing. A step on an empty InBuffer does nothing; on any other it
// takes at least one character, so a loop of steps always comes to its end.

// Codes one character (or a CR LF / LF "O" pair) of a file for the line.
void EncodeStep(int Coding, QByteArray &InBuffer, QByteArray &OutBuffer);

// Decodes one character from the line for the file.
void DecodeStep(int Coding, QByteArray &InBuffer, QByteArray &OutBuffer);

// The EIA table lookups, one character each way; a character outside the table comes back
// unchanged. The table is one-to-one, but the characters it leaves unchanged include bytes that
// are EIA codes of other characters (lower-case "a" is 0x61, the EIA "A"): such a byte reaches
// the other side as the table's character.
unsigned char AsciiToEia(unsigned char C);
unsigned char EiaToAscii(unsigned char C);

// The value that a start or end code is compared with on receive: the first character of
// InBuffer, decoded from EIA when Coding is 2. An empty InBuffer gives -1, which no code equals.
int ReceivedCodeValue(int Coding, const QByteArray &InBuffer);
