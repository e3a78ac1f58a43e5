#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

// The one error type that an operation raises when it cannot finish: a file that cannot be
// read or written, a number field that is no number, a port that cannot be opened. It carries
// the text the user reads in the general error report.
class Error : public std::exception
{
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
