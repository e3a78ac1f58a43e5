#pragma once

#include <QObject>

// Qt's own file dialogs write sizes and dates in the system's locale, whatever the program's
// language. Watching the application, this gives every file dialog, before it is first shown,
// a view of its folder that writes them in the default locale, which follows the language
// chosen in the language menu, and names folders in that language.
class TDialogLocale : public QObject
{
    Q_OBJECT

public:
    explicit TDialogLocale(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
