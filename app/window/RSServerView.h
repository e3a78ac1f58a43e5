#pragma once

#include "serve/RSServedMachine.h"
#include "serve/RSServer.h"
#include "serve/RSServerModel.h"
#include "shopview/RSShopView.h"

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
class QTableView;
class QToolButton;

// The server window: the machines of the store in a view over the server's table model, and
// commands that start and stop serving the selected machines or all of them. It holds nothing of
// the server's; the model reads the store again when the window comes to the front and the
// store changed meanwhile (the configuration dialog saved it).
class TServerWindow : public QWidget
{
    Q_OBJECT

public:
    // Gives the machine of the store by its name, as the server serves it; raises Error.
    using TMachineLoader = std::function<TServedMachine(const QString &Name)>;

    // State: what the server told of its machines, as the table shows it.
    TServerWindow(TShopServer &Server, const TShopState &State, QString StoreFile,
                  TMachineLoader Load, QWidget *parent = nullptr);

    QTableView *GrdMachines;
    QPushButton *BtnStart;
    QPushButton *BtnStartServed;
    QPushButton *BtnStop;
    QPushButton *BtnStopAll;
    QPushButton *BtnClose;

    TServerTableModel *Model() const { return m_model; }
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
    void SetCaptions();
    // Widens the columns that are narrower than their header or their contents.
    void FitColumns();
    void Start(const QStringList &names);
    // Whether the machines may be stopped: when a program comes in or goes out on one of them,
    // the user is asked first.
    bool StopConfirmed(const QStringList &names);

    TShopServer &m_server;
    TMachineLoader m_load;
    TServerTableModel *m_model;
    // The selection while the model reads the store again.
    QStringList m_selected;
    bool m_placed = false;
};

// The shop server as the main window holds it: the server itself, the Tools menu's command that
// opens its view (one window, not modal), the served machines and their state on the window's
// status bar, and the check that keeps a manual transfer off the line of a served machine.
// Created by the main window, whose closing asks first while machines are served, then stops
// the server and waits for it.
class TServerFront : public QObject
{
    Q_OBJECT

public:
    // The log settings in force when a machine starts to be served.
    using TLogSettings = std::function<TServeLogSettings()>;

    // Adds the command to Menu before Before (at the end when null).
    TServerFront(QWidget *Main, QMenu *Menu, QAction *Before, QString StoreFile,
                 TLogSettings LogSettings);
    // The view and the page go before the state they show, and that before the server.
    ~TServerFront() override;

    TShopServer *Server() const { return m_server; }
    // What the server told of its machines: the window's table, the page and MQTT show it.
    const TShopState &ShopState() const { return m_shopState; }
    // The view, once opened.
    TServerWindow *View() const { return m_view; }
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
    TShopState m_shopState;
    TShopViewSettingsOf m_shopViewSettings;
    TShopView *m_shopView = nullptr;
    QPointer<TServerWindow> m_view;
};
