#include "platform/PortName.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

bool IsNetPortName(const QString &name)
{
    return name.startsWith("tcp://"_L1, Qt::CaseInsensitive) ||
           name.startsWith("rfc2217://"_L1, Qt::CaseInsensitive);
}

bool ParseNetPortName(const QString &name, TNetAddress &address)
{
    TNetAddress a;
    QString rest;
    if (name.startsWith("tcp://"_L1, Qt::CaseInsensitive)) {
        a.Kind = TNetAddress::Tcp;
        rest = name.mid(6);
    } else if (name.startsWith("rfc2217://"_L1, Qt::CaseInsensitive)) {
        a.Kind = TNetAddress::Rfc2217;
        rest = name.mid(10);
    } else {
        return false;
    }
    const qsizetype colon = rest.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString host = rest.left(colon);
    if (host.startsWith(u'[')) {
        if (!host.endsWith(u']') || host.size() < 3)
            return false;
        host = host.mid(1, host.size() - 2);
    } else if (host.contains(u':') || host.contains(u'[') || host.contains(u']')) {
        return false;
    }
    if (host.isEmpty() || host.contains(u'/') || host.contains(u' '))
        return false;
    const QString portText = rest.mid(colon + 1);
    bool ok = false;
    const uint port = portText.toUInt(&ok, 10);
    // Besides a text that is no number, a leading "+", 0 and anything above 65535 are refused.
    if (!ok || port == 0 || port > 65535 || portText.startsWith(u'+'))
        return false;
    a.Host = host;
    a.Port = quint16(port);
    // address is written only on success.
    address = a;
    return true;
}

QString PortDeviceLocation(const QString &portName)
{
    if (portName.startsWith(u'/'))
        return portName;
    // COMn is the n-th serial port of the PC: COM1 is the first, /dev/ttyS0.
    if (portName.size() > 3 && portName.first(3).compare("COM"_L1, Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const QStringView digits = QStringView(portName).sliced(3);
        const int number = digits.toInt(&ok);
        // Every character after COM must be a digit and the number must be at least 1: "COM10"
        // gives /dev/ttyS9, while "COM0" gives /dev/COM0.
        if (ok && number >= 1 && std::all_of(digits.begin(), digits.end(), [](QChar c) {
                return c >= u'0' && c <= u'9';
            }))
            return u"/dev/ttyS"_s + QString::number(number - 1);
    }
    return u"/dev/"_s + portName;
}

QList<TSerialPortEntry> SerialPortList(const QString &byIdFolder)
{
    // The stable names point at the devices: map each device to the first of its names.
    QList<std::pair<QString, QString>> byId;
    const QFileInfoList links =
        QDir(byIdFolder)
            .entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Each entry maps the device its link resolves to onto the link's own path. A broken link
    // resolves to an empty path, and a device is compared only when its own path is not empty.
    for (const QFileInfo &link : links)
        byId.append({link.canonicalFilePath(), link.absoluteFilePath()});

    QList<TSerialPortEntry> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        TSerialPortEntry port;
        port.Name = info.portName();
        port.Location = info.systemLocation();
        port.Description = info.description();
        port.Manufacturer = info.manufacturer();
        const QString device = QFileInfo(port.Location).canonicalFilePath();
        for (const auto &[target, name] : byId) {
            if (!device.isEmpty() && target == device) {
                port.ById = name;
                break;
            }
        }
        ports.append(port);
    }
    // Numeric collation puts ttyUSB2 before ttyUSB10.
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(ports.begin(), ports.end(), [&collator](const auto &a, const auto &b) {
        return collator.compare(a.Name, b.Name) < 0;
    });
    return ports;
}

QString PortDescription(const TSerialPortEntry &port)
{
    if (port.Description.isEmpty())
        return port.Manufacturer;
    // A manufacturer that the description already names is not repeated: "FTDI USB" with FTDI
    // stays "FTDI USB".
    if (port.Manufacturer.isEmpty() || port.Description.contains(port.Manufacturer))
        return port.Description;
    return port.Description + " ("_L1 + port.Manufacturer + u')';
}

QString PortListText(const TSerialPortEntry &port)
{
    const QString description = PortDescription(port);
    return description.isEmpty() ? port.Name : port.Name + u" — "_s + description;
}

bool PortPresent(const QString &portName)
{
    // A device server on the network is no device of this computer: only opening it can tell.
    if (IsNetPortName(portName))
        return true;
    // An empty name counts as absent; otherwise it would become the folder /dev/, which exists.
    return !portName.isEmpty() && QFileInfo::exists(PortDeviceLocation(portName));
}

namespace
{

// The device file itself, whatever links lead to it; the location as it stands when it does
// not exist.
QString DeviceFile(const QString &portName)
{
    const QString location = PortDeviceLocation(portName);
    const QString canonical = QFileInfo(location).canonicalFilePath();
    // canonicalFilePath is empty when the file does not exist.
    return canonical.isEmpty() ? location : canonical;
}

} // namespace

bool SameDevice(const QString &a, const QString &b)
{
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    // A network name is compared as text, trimmed and in any case, so it never matches a serial
    // name.
    if (IsNetPortName(a) || IsNetPortName(b))
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    return DeviceFile(a) == DeviceFile(b);
}

QString PreferredPort(const QList<TSerialPortEntry> &ports)
{
    const auto adapter = [](const TSerialPortEntry &port) {
        return port.Name.startsWith("ttyUSB"_L1) || port.Name.startsWith("ttyACM"_L1);
    };
    // Two passes, so that an adapter with a stable name wins even over an earlier adapter without
    // one.
    for (const TSerialPortEntry &port : ports) {
        if (adapter(port) && !port.ById.isEmpty())
            return port.ById;
    }
    for (const TSerialPortEntry &port : ports) {
        if (adapter(port))
            return port.Name;
    }
    return u"COM1"_s;
}

bool IsConsolePort(const QString &portName, const QString &consoleList)
{
    if (IsNetPortName(portName) || portName.trimmed().isEmpty())
        return false;
    QFile list(consoleList);
    // An unreadable list counts as no console.
    if (!list.open(QIODevice::ReadOnly))
        return false;
    const QString device = DeviceFile(portName);
    // At most 4096 bytes are read, and the names are split on any white space. Each name is
    // resolved the same way as the port, so a link to a console device matches too.
    const QStringList names = QString::fromLocal8Bit(list.read(4096))
                                  .split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    return std::any_of(names.cbegin(), names.cend(), [&device](const QString &name) {
        return DeviceFile(u"/dev/"_s + name) == device;
    });
}

QString PortShownName(const QString &portName)
{
    if (portName.startsWith(u'/'))
        return portName;
    const QString location = PortDeviceLocation(portName);
    // "COM1" maps to /dev/ttyS0 rather than /dev/COM1 and shows as "ttyS0 (COM1)"; "ttyUSB0" shows
    // as it is.
    return location == u"/dev/"_s + portName
               ? portName
               : QFileInfo(location).fileName() + " ("_L1 + portName + u')';
}

bool SamePort(const QString &a, const QString &b)
{
    // Links are not followed, so unlike SameDevice a by-id name never matches the ttyUSB name it
    // points to.
    return PortDeviceLocation(a) == PortDeviceLocation(b);
}

QList<TPortChoice> PortChoices(const QList<TSerialPortEntry> &ports, const QString &stored,
                               int &storedIndex)
{
    // The match ignores case, and an empty Stored matches nothing.
    const auto isStored = [&stored](const QString &name) {
        return !stored.isEmpty() && name.compare(stored, Qt::CaseInsensitive) == 0;
    };
    // A name the computer lists as it stands needs no entry to stand for it.
    const bool listedAsIs = std::any_of(ports.cbegin(), ports.cend(), [&](const auto &port) {
        return isStored(port.Name) || isStored(port.ById);
    });
    QList<TPortChoice> choices;
    storedIndex = -1;
    for (const TSerialPortEntry &port : ports) {
        TPortChoice choice{PortListText(port), port.Name};
        if (isStored(port.Name)) {
            storedIndex = int(choices.size());
        } else if (!listedAsIs && storedIndex < 0 && !stored.isEmpty() &&
                   SamePort(port.Name, stored)) {
            TSerialPortEntry shown = port;
            shown.Name += " ("_L1 + stored + u')';
            choice = {PortListText(shown), stored};
            storedIndex = int(choices.size());
        }
        choices.append(choice);
        // A USB adapter's number changes from one plug-in to the next; its stable name does not.
        if (!port.ById.isEmpty()) {
            if (isStored(port.ById))
                storedIndex = int(choices.size());
            choices.append({port.ById + u" ("_s + port.Name + u')', port.ById});
        }
    }
    if (storedIndex < 0 && !stored.isEmpty()) {
        storedIndex = int(choices.size());
        // Listed false marks the one entry that stands for no port of this computer.
        choices.append({PortShownName(stored), stored, false});
    }
    return choices;
}
