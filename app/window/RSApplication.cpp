#include "app/window/RSApplication.h"

#include "platform/ErrorReport.h"

#include <QIcon>
#include <QMessageBox>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("vespira"));
    setApplicationDisplayName(QStringLiteral("Vespira"));
    setApplicationVersion(QStringLiteral("1.0"));
    // The desktop ties the windows to the installed desktop entry and its icon by this name.
    setDesktopFileName(QStringLiteral("org.vespira.Vespira"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("vespira")));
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
