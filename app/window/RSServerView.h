#pragma once

#include "serve/RSServedMachine.h"
#include "serve/RSServer.h"
#include "shopview/RSShopView.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QToolButton;

// The words of a served machine's state as the window shows them ("open", "receiving").
QString ServeStateText(TServeState state);

// The server view: the machines of the store, whether each is marked to be served, what it is
// doing, the last program that it punched or that was sent to it, and the last error; commands
// start and stop serving the selected machines or all of them. It shows what the server says and
// holds nothing of it; the list of machines is read anew from the store whenever the window is
// shown or comes to the front, so that it follows the configuration dialog.
class TFServer : public QWidget
{
    Q_OBJECT

public:
    // Gives the machine of the store by its name, as the server serves it; raises Error.
    using TMachineLoader = std::function<TServedMachine(const QString &Name)>;

    enum TColumn {
        ColMachine,
        ColServed,
        ColState,
        ColTransfer,
        ColProgram,
        ColTime,
        ColError,
        ColCount
    };
    // The role of the transfer column that holds the percentage of a send under way, drawn as a
    // bar; absent otherwise.
    static constexpr int PercentRole = Qt::UserRole;

    TFServer(TShopServer &Server, QString StoreFile, TMachineLoader Load,
             QWidget *parent = nullptr);

    QTableWidget *GrdMachines;
    QPushButton *BtnStart;
    QPushButton *BtnStartServed;
    QPushButton *BtnStop;
    QPushButton *BtnStopAll;
    QPushButton *BtnClose;

    // Reads the machines of the store and their served flag again.
    void Refresh();
    // The names of the selected machines, in the order of the list.
    QStringList SelectedMachines() const;

    void BtnStartClick();
    void BtnStartServedClick();
    void BtnStopClick();
    void BtnStopAllClick();

protected:
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // What the window has seen of a machine since it was opened.
    struct TSeen {
        TServeState State = TServeState::Stopped;
        // The bytes of the transfer under way, or of the last one, with its figures.
        QString Transfer;
        int Percent = -1;
        QString Program;
        QDateTime Time;
        QString Error;
        // The request being answered, and why it was refused.
        QString Asked;
        QString Refusal;
    };

    void SetCaptions();
    // Widens the columns that are narrower than their header or their contents.
    void FitColumns();
    void Start(const QStringList &names);
    // Whether the machines may be stopped: when a program comes in or goes out on one of them,
    // the user is asked first.
    bool StopConfirmed(const QStringList &names);
    void ShowRow(int row);
    int RowOf(const QString &machine) const;
    void StateChanged(const QString &machine, TServeState state, const QString &text);
    void EventCame(const TServeEvent &event);
    void ProgressCame(const QString &machine, const TTransferProgress &progress);

    TShopServer &m_server;
    QString m_storeFile;
    TMachineLoader m_load;
    QHash<QString, TSeen> m_seen;
    QHash<QString, bool> m_served;
    bool m_placed = false;
};

// The shop server as the main window holds it: the server itself, the Tools menu's command that
// opens its view (one window, not modal), the served machines and their state on the window's
// status bar, and the check that keeps a manual transfer off the line of a served machine.
// Created by the main window, whose closing asks first while machines are served, then stops
// the server and waits for it.
class TServerCommand : public QObject
{
    Q_OBJECT

public:
    // The log settings in force when a machine starts to be served.
    using TLogSettings = std::function<TServeLogSettings()>;

    // Adds the command to Menu before Before (at the end when null).
    TServerCommand(QWidget *Main, QMenu *Menu, QAction *Before, QString StoreFile,
                   TLogSettings LogSettings);
    // The view goes before the server it shows.
    ~TServerCommand() override;

    TShopServer *Server() const { return m_server; }
    // The view, once opened.
    TFServer *View() const { return m_view; }
    QAction *ActServer;

    void ActServerExecute();

    // Where the server's web page and MQTT are (the settings' section Server), read when the
    // first machine starts to be served; the page and MQTT then run until the window closes.
    using TShopViewSettingsOf = std::function<TShopViewSettings()>;
    void SetShopView(TShopViewSettingsOf Settings) { m_shopViewSettings = std::move(Settings); }

    // Whether the window's own transfer holds the line of a machine: such a machine is not
    // served until the line is free.
    using TLineInUse = std::function<bool(const QString &Machine)>;
    void SetLineInUse(TLineInUse LineInUse) { m_lineInUse = std::move(LineInUse); }

    // Whether a manual transfer may use the line of Machine; when it is served, says so to the
    // user first.
    bool MachineFree(QWidget *Owner, const QString &Machine) const;

    // Shows on Bar, while machines are served, which they are and their state; a click opens
    // the view.
    void ShowServedIn(QStatusBar *Bar);
    QToolButton *BtnServed = nullptr;

    // Whether the window may close: while machines are served, the user is asked first.
    bool CloseQuery();
    // Stops every served machine and waits for them (the window closes).
    void StopAndWait();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowServed();

    QWidget *m_main;
    QString m_storeFile;
    TLogSettings m_logSettings;
    TLineInUse m_lineInUse;
    TShopServer *m_server;
    TShopViewSettingsOf m_shopViewSettings;
    TShopView *m_shopView = nullptr;
    QPointer<TFServer> m_view;
};
