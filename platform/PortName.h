#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// Serial port names as the user and the machine store give them, and the ports of this
// computer.

// Where a network port name points.
struct TNetAddress {
    enum TKind : std::uint8_t { Tcp, Rfc2217 };
    TKind Kind = Tcp;
    QString Host;
    quint16 Port = 0;
};

// True for a name that asks for a network port (tcp:// or rfc2217://, in any case).
bool IsNetPortName(const QString &name);
// Splits a network port name; false when it is none or has no host or no valid TCP port.
// Brackets around the host allow an IPv6 address: rfc2217://[fd00::5]:2217.
bool ParseNetPortName(const QString &name, TNetAddress &address);

// The device file that a port name stands for: a short name is a device under /dev/
// ("ttyUSB0" -> "/dev/ttyUSB0"), a full path stays as it is, and a Windows name carried over
// in a store or export file opens the serial port it stands for ("COM1" -> "/dev/ttyS0").
QString PortDeviceLocation(const QString &portName);

// A serial port that the system lists.
struct TSerialPortEntry {
    QString Name;         // "ttyUSB0"
    QString Location;     // "/dev/ttyUSB0"
    QString Description;  // "FT232R USB UART", empty when unknown
    QString Manufacturer; // "FTDI", empty when unknown
    QString ById;         // "/dev/serial/by-id/usb-FTDI_...", empty when there is none
};

// The serial ports present, sorted by name, with their stable names under byIdFolder.
QList<TSerialPortEntry>
SerialPortList(const QString &byIdFolder = QStringLiteral("/dev/serial/by-id/"));

// What the port is, for a list: "FT232R USB UART (FTDI)"; empty when nothing is known.
QString PortDescription(const TSerialPortEntry &port);

// The port as a list shows it: "ttyUSB0 — FT232R USB UART (FTDI)", or the name alone.
QString PortListText(const TSerialPortEntry &port);

// The name as a list shows it: a Windows name carried over in a store or export file shows the
// device it stands for, with the name itself ("COM1" -> "ttyS0 (COM1)"); any other as it is.
QString PortShownName(const QString &portName);

// True when the two names stand for the same device ("COM1", "ttyS0" and "/dev/ttyS0").
bool SamePort(const QString &a, const QString &b);

// One entry of a port list: what it shows and the name a record stores.
struct TPortChoice {
    QString Text;
    QString Name;
    bool Listed = true; // false for a record's port that the computer does not list
    bool operator==(const TPortChoice &) const = default;
};

// The entries of a port list for a record whose port is Stored: each port of the computer by
// its name, and by its stable name when it has one. Stored takes the place of the entry of the
// same device, so that each device is listed once and the record keeps its own name for it;
// a port the computer does not list comes last. StoredIndex is Stored's entry, -1 when Stored
// is empty.
QList<TPortChoice> PortChoices(const QList<TSerialPortEntry> &ports, const QString &stored,
                               int &storedIndex);

// True when the device that the name stands for exists; a network port counts as present.
bool PortPresent(const QString &portName);

// True when the two names reach the same line: the same device whatever links lead to it
// (ttyUSB0 and its /dev/serial/by-id/ name), or the same network server. An empty name reaches
// none.
bool SameDevice(const QString &a, const QString &b);

// The port a new machine is given: the stable name of the first USB serial adapter listed (a
// CNC hangs on one far more often than on the computer's own port, which may be its console),
// else the first adapter by its name, else the computer's first port "COM1".
QString PreferredPort(const QList<TSerialPortEntry> &ports);

// The file in which the system lists the devices of its console ("tty0 ttyS0").
inline constexpr const char *ConsoleListFile = "/sys/class/tty/console/active";
// True when the port is a device of the system's console, as ConsoleList names them: a line
// that carries the system's messages and a login, never a CNC.
bool IsConsolePort(const QString &portName,
                   const QString &consoleList = QLatin1String(ConsoleListFile));
