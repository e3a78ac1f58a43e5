#pragma once

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "lang/RSLng.h"
#include "lang/RSTranslator.h"
#include "tests/Captions.h"
#include "tests/DefaultTexts.h"
#include "tests/WhenModal.h"

#include <functional>

// Helpers of the dialog tests.

// The child of Parent of that object name, found as the language loader and a user find it; the
// test stops when there is none.
template <typename T> T *Named(const QObject *parent, const char *name)
{
    T *child = parent->findChild<T *>(QLatin1StringView(name));
    if (!child)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return child;
}

// Presses one of the buttons of the program's message box ("BtnOk" is OK or Yes, "BtnCancel" is
// No) and notes its text; false when box is no message box.
inline bool PressMessageButton(QWidget *box, const char *button, QString *text)
{
    auto *pressed = box->findChild<QPushButton *>(QLatin1StringView(button));
    auto *label = box->findChild<QLabel *>(QStringLiteral("LblMessage"));
    if (!pressed || !label || !box->isVisible())
        return false;
    if (text)
        *text = label->text();
    QTest::mouseClick(pressed, Qt::LeftButton);
    return true;
}

// Answers the program's message box with one of its buttons and notes its text.
inline void AnswerMessage(const char *button, QString *text = nullptr)
{
    WhenModal([button, text](QWidget *box) { return PressMessageButton(box, button, text); });
}

// Runs command and answers the program's message box, if one shows meanwhile, with one of its
// buttons; the box's text, empty when none showed.
inline QString MessageDuring(const char *button, const std::function<void()> &command)
{
    const auto text = std::make_shared<QString>();
    AnswerDuring(
        [button, text](QWidget *box) { return PressMessageButton(box, button, text.get()); },
        command);
    return *text;
}

// Installs the program's and Qt's translations of the language Name, as choosing it in the
// language menu does.
inline void InstallTranslations(const QString &Name)
{
    static TTranslator *translator = new TTranslator(qApp);
    translator->SetLanguage(Name);
}
