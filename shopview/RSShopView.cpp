/*
 * Turns the view's settings into a running web page and MQTT publisher over one shared shop state.
 * ShopHttpAccess and ShopMqttAccess check and parse the listen address, the token file, the MQTT
 * address, the CA file, the user and the password file, and read each secret through ReadSecret.
 * TShopView::Start runs both checks before it creates anything. It then makes and starts the page
 * first and the publisher second, and connects the publisher to the state's signals. A failure
 * after anything is created goes through Stop, which destroys the page before the publisher.
 */
#include "shopview/RSShopView.h"

#include "shopview/RSShopPage.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// The first line of a secret's file, which must be a regular file of the server's user that
// no one else may read or write; false with why.
bool ReadSecret(const QString &file, QByteArray &secret, QString &problem)
{
    // Checked with stat before the file is opened, so a FIFO or a device is refused without being
    // opened, and the owner and the mode bits come from that one call.
    struct stat info {
    };
    if (::stat(QFile::encodeName(file).constData(), &info) != 0) {
        problem = TShopView::tr("The file %1 cannot be read: %2")
                      .arg(file, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Anything above 4096 bytes is refused before a byte of it is read.
    if (!S_ISREG(info.st_mode) || info.st_size > 4096) {
        problem = TShopView::tr("The file %1 is no small regular file.").arg(file);
        return false;
    }
    // Masking with 077 covers every group and other bit, so 0640 or 0604 fails while 0600 and 0400
    // pass.
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        problem = TShopView::tr("The file %1 must belong to the server's user and be readable "
                                "by no one else (chmod 600).")
                      .arg(file);
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        problem = TShopView::tr("The file %1 cannot be read: %2").arg(file, f.errorString());
        return false;
    }
    // Only the first line counts, with its newline and surrounding blanks stripped; a first line
    // of blanks alone gives an empty token, which is refused below.
    secret = f.readLine().trimmed();
    if (secret.isEmpty()) {
        problem = TShopView::tr("The file %1 holds no token on its first line.").arg(file);
        return false;
    }
    return true;
}

} // namespace

bool ShopHttpAccess(const QString &listen, const QString &tokenFile, TShopHttpSettings &http,
                    QString &problem)
{
    QString address;
    QString port = listen;
    // The last colon splits the address from the port, so "[::]:8080" gives "[::]" and "8080", and
    // the brackets are then dropped to leave "::". With no colon, as in "8080", the whole text is
    // the port.
    if (const qsizetype colon = listen.lastIndexOf(u':'); colon >= 0) {
        address = listen.left(colon);
        port = listen.mid(colon + 1);
        if (address.startsWith(u'[') && address.endsWith(u']'))
            address = address.mid(1, address.size() - 2);
    }
    bool ok = false;
    const uint number = port.toUInt(&ok);
    // Port 0 is refused along with anything that is not a number or is above 65535.
    if (!ok || number == 0 || number > 65535) {
        problem = TShopView::tr("The web page needs [ADDRESS:]PORT, not \"%1\".").arg(listen);
        return false;
    }
    http.Port = quint16(number);
    // Loopback stays the address when none is given; setAddress replaces it only for an explicit
    // one.
    http.Address = QHostAddress::LocalHost;
    if (!address.isEmpty() && !http.Address.setAddress(address)) {
        problem = TShopView::tr("\"%1\" is no IP address.").arg(address);
        return false;
    }
    // Cleared so that settings reused from an earlier call keep no old token when no file is
    // given.
    http.Token.clear();
    // With a token file, the result rests on reading it whatever the address, loopback included.
    if (!tokenFile.isEmpty())
        return ReadSecret(tokenFile, http.Token, problem);
    if (!http.Address.isLoopback()) {
        problem = TShopView::tr("The web page listens on %1, beyond this computer: it needs an "
                                "access token (--http-token-file).")
                      .arg(http.Address.toString());
        return false;
    }
    return true;
}

bool ShopMqttAccess(const TShopViewSettings &settings, TShopMqttSettings &mqtt, QString &problem)
{
    // ParseMqttUrl fills mqtt first, including Tls, which the CA check below depends on.
    if (!ParseMqttUrl(settings.Mqtt, mqtt, problem))
        return false;
    if (!settings.MqttCaFile.isEmpty()) {
        if (!mqtt.Tls) {
            problem = TShopView::tr("A CA file is for mqtts:// addresses.");
            return false;
        }
        mqtt.CaFile = settings.MqttCaFile;
    }
    // A user from the settings replaces whatever User holds after parsing; an empty one leaves it
    // as it is.
    if (!settings.MqttUser.isEmpty())
        mqtt.User = settings.MqttUser;
    if (!settings.MqttPasswordFile.isEmpty() &&
        !ReadSecret(settings.MqttPasswordFile, mqtt.Password, problem))
        return false;
    return true;
}

TShopView::TShopView(TShopState &state, QObject *parent) : QObject(parent), m_state(state) {}

TShopView::~TShopView()
{
    Stop();
}

bool TShopView::Start(const TShopViewSettings &settings, QString &problem, QByteArray page)
{
    // Both settings are checked before either part is created, so a bad MQTT setting returns false
    // before a page ever listens.
    TShopHttpSettings http;
    if (!settings.Http.isEmpty() &&
        !ShopHttpAccess(settings.Http, settings.HttpTokenFile, http, problem))
        return false;
    TShopMqttSettings mqtt;
    if (!settings.Mqtt.isEmpty() && !ShopMqttAccess(settings, mqtt, problem))
        return false;

    if (!settings.Mqtt.isEmpty())
        m_mqtt = std::make_unique<TShopMqtt>(m_state, mqtt);
    if (!settings.Http.isEmpty()) {
        m_http =
            std::make_unique<TShopHttp>(m_state, http, page.isEmpty() ? TShopPage::Html() : page);
        // The page's metrics take the publisher's counters through this lambda, which holds a
        // plain pointer to the publisher.
        if (m_mqtt)
            m_http->SetExtraCounters([mqtt = m_mqtt.get()] { return mqtt->Counters(); });
        // A refused token is stored in the shop state as an error event and emitted as Notice for
        // the journal.
        connect(m_http.get(), &TShopHttp::Refused, this, [this](const QString &address) {
            const TServeEvent event = TServeEvent::Now(
                TServeEvent::TKind::Error, QString(),
                tr("A request from %1 to the web page had a wrong access token.").arg(address));
            m_state.EventCame(event);
            emit Notice(event);
        });
        // When a start fails, Stop drops the page and, if it was made, the publisher, so nothing
        // is left half started.
        if (!m_http->Start(problem)) {
            Stop();
            return false;
        }
    }
    if (m_mqtt) {
        // The state's signals are connected only after the publisher has started. Each known
        // machine is then pushed once, so its present state goes out without waiting for a change.
        if (!m_mqtt->Start(problem)) {
            Stop();
            return false;
        }
        connect(&m_state, &TShopState::MachineChanged, m_mqtt.get(), &TShopMqtt::MachineChanged);
        connect(&m_state, &TShopState::EventAdded, m_mqtt.get(), &TShopMqtt::EventAdded);
        for (const TMachineView &m : m_state.Machines())
            m_mqtt->MachineChanged(m.Name);
    }
    return true;
}

void TShopView::Stop()
{
    // The page's metrics read the publisher's counters: the page goes first.
    m_http.reset();
    m_mqtt.reset();
}
