#include "app/RSApplication.h"

#include "platform/ErrorReport.h"

#include <QMessageBox>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("vespira"));
    setApplicationDisplayName(QStringLiteral("Vespira"));
    setApplicationVersion(QStringLiteral("1.0"));
    SetErrorReporter([](const QString &message) {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                              message);
    });
}

TApplication::~TApplication()
{
    SetErrorReporter({});
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    // Command handlers report their own errors; this is the last line that keeps an
    // exception from crossing the event loop.
    bool result = false;
    Guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}
