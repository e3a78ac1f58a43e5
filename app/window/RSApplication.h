#pragma once

#include <QApplication>

// The application object of the window program: titles the program, shows the general error
// report in a message box, and stops any exception at the event loop's edge.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;
};
