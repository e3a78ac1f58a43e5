#pragma once

// A served machine ("MILL 0") on a virtual CNC, watched by the shop's view.
#include "shopview/RSShopView.h"
#include "tests/serve/TestShop.h"
#include "tests/shopview/ShopTools.h"

#include <QSysInfo>

class TWatchedShop
{
public:
    explicit TWatchedShop(TVcncOptions options = {}) : Shop(1, options)
    {
        State.Follow(Shop.Server);
        State.AddMachines({u"MILL 0"_s});
    }

    // Starts the view as the settings ask; the page on a free loopback port when they name
    // neither a page nor a broker. False, the problem told, when it does not start.
    bool Watch(TShopViewSettings settings = {})
    {
        if (settings.Http.isEmpty() && settings.Mqtt.isEmpty())
            settings.Http = QString::number(FreePort());
        QString problem;
        if (View.Start(settings, problem))
            return true;
        qWarning("%s", qPrintable(problem));
        return false;
    }

    TShop Shop;
    // Go before the shop they watch.
    TShopState State{QSysInfo::machineHostName()};
    TShopView View{State};
};
