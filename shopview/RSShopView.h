#pragma once

#include "prefs/RSAppliCfg.h"
#include "serve/RSServer.h"
#include "serve/RSShopState.h"
#include "shopview/RSShopHttp.h"
#include "shopview/RSShopMqtt.h"

#include <QObject>
#include <QString>

#include <memory>

// Takes "[ADDRESS:]PORT" ("8080", "0.0.0.0:8080", "[::]:8080") and the token file apart into
// where the page listens and its token. Without an address it is the loopback. Any other
// address needs a token file that holds the token on its first line and that no one but the
// server's user may read or write; false with why otherwise.
bool ShopHttpAccess(const QString &listen, const QString &tokenFile, TShopHttpSettings &http,
                    QString &problem);
// The MQTT settings from the address, the CA file, the user and the password file (readable by
// the server's user alone, like the token file); false with why.
bool ShopMqttAccess(const TShopViewSettings &settings, TShopMqttSettings &mqtt, QString &problem);

// What a shop's server shows of itself beyond its journal: as the settings ask, the web page
// with its JSON interface and metrics, and the MQTT publisher, both showing the state of its
// machines that the owner feeds from the server's signals. Lives in the server's thread.
class TShopView : public QObject
{
    Q_OBJECT

public:
    // State outlives the view.
    explicit TShopView(TShopState &state, QObject *parent = nullptr);
    ~TShopView() override;

    // Starts the page and MQTT that the settings ask for; false with why, and nothing started,
    // when a setting cannot be used.
    // Page: the live page in the chosen language (TShopPage::Html under its translations); empty:
    // made with the translations installed now.
    bool Start(const TShopViewSettings &settings, QString &problem, QByteArray page = {});
    void Stop();

    TShopState &State() { return m_state; }
    TShopHttp *Http() const { return m_http.get(); }
    TShopMqtt *Mqtt() const { return m_mqtt.get(); }

signals:
    // Something the journal should say (a refused token): an error of the server.
    void Notice(const TServeEvent &event);

private:
    TShopState &m_state;
    std::unique_ptr<TShopHttp> m_http;
    std::unique_ptr<TShopMqtt> m_mqtt;
};
