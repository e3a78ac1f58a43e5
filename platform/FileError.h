#pragma once

#include <QString>

class QFileDevice;

// Texts that name why a file operation failed, for the messages of the general error report.

// The system's text for an error number, such as "No space left on device".
QString SystemErrorText(int errnum);

// Why an operation on file failed. Qt leaves some failures without a reason of its own (a
// write that the disk cut short reads "Unknown error"); errnum, the errno taken right after the
// failing call, then names the cause.
QString FileErrorText(const QFileDevice &file, int errnum);
