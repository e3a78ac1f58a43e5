/*
 * Turns copies of the shop's state into JSON objects and documents, and into text-format metrics.
 * MachineJson and EventJson shape one machine or one event. MachinesDocument and EventsDocument
 * wrap them with the server's name and last event number. MetricsText writes one metric family
 * after another through TMetrics, which appends a HELP and TYPE header per family and one sample
 * line per label set. The state is read through separate locked calls, so the machine list and
 * LastEventId in one document may come from slightly different moments.
 */
#include "shopview/RSShopFormat.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace
{

// An invalid time becomes JSON null. A valid time is converted to a fixed offset from UTC equal to
// its own, so the ISO text names that offset.
QJsonValue TimeJson(const QDateTime &time)
{
    // With its offset, as the journal writes it.
    return time.isValid()
               ? QJsonValue(time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs))
               : QJsonValue();
}

// A label's value: '\', '"' and line ends escaped.
QByteArray LabelValue(const QString &text)
{
    // Works on the UTF-8 bytes; only backslash, double quote and newline change. For example, a"b
    // becomes a\"b. A newline gets no backslash from the first test and is replaced whole by the
    // two characters \n.
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Collects the metrics text. Family writes the two comment lines that give a metric's help and
// type; Sample writes one line of name, optional {labels} and value. Callers write a family before
// its samples.
class TMetrics
{
public:
    void Family(const char *name, const char *type, const char *help)
    {
        m_text += "# HELP "_ba + name + ' ' + help + "\n# TYPE "_ba + name + ' ' + type + '\n';
    }
    void Sample(const char *name, const QByteArray &labels, double value)
    {
        m_text += name;
        if (!labels.isEmpty())
            m_text += '{' + labels + '}';
        // 17 significant digits keep a double exact in the text, and so also any integer up to
        // 2^53.
        m_text += ' ' + QByteArray::number(value, 'g', 17) + '\n';
    }
    QByteArray Text() const { return m_text; }

private:
    QByteArray m_text;
};

QByteArray MachineLabel(const TMachineView &m)
{
    return "machine=\""_ba + LabelValue(m.Name) + '"';
}

} // namespace

QJsonObject MachineJson(const TMachineView &m)
{
    QJsonObject o;
    o[u"name"_s] = m.Name;
    o[u"state"_s] = ServeStateName(m.State);
    o[u"stateText"_s] = m.StateText;
    // A row that is not Active gives transfer null. Inside the object, an unknown (negative) total
    // and a percentage below zero are null rather than numbers, and the rate is rounded to a whole
    // number.
    if (m.Active) {
        QJsonObject t;
        t[u"direction"_s] = m.Sending ? u"send"_s : u"receive"_s;
        t[u"bytes"_s] = m.Progress.Done;
        t[u"total"_s] = m.Progress.Total >= 0 ? QJsonValue(m.Progress.Total) : QJsonValue();
        t[u"percent"_s] =
            m.Progress.Percent() >= 0 ? QJsonValue(m.Progress.Percent()) : QJsonValue();
        t[u"rate"_s] = qRound64(m.Progress.Rate());
        o[u"transfer"_s] = t;
    } else {
        o[u"transfer"_s] = QJsonValue();
    }
    // The last program is shown only once an outcome is recorded. A refusal has an outcome but an
    // empty file name.
    if (!m.LastOutcome.isEmpty()) {
        QJsonObject p;
        p[u"file"_s] = m.LastProgram;
        p[u"outcome"_s] = m.LastOutcome;
        p[u"reason"_s] = m.LastReason;
        p[u"time"_s] = TimeJson(m.LastTime);
        o[u"lastProgram"_s] = p;
    } else {
        o[u"lastProgram"_s] = QJsonValue();
    }
    if (!m.LastError.isEmpty())
        o[u"lastError"_s] =
            QJsonObject{{u"text"_s, m.LastError}, {u"time"_s, TimeJson(m.LastErrorTime)}};
    else
        o[u"lastError"_s] = QJsonValue();
    o[u"counts"_s] = QJsonObject{{u"bytesReceived"_s, m.BytesReceived},
                                 {u"bytesSent"_s, m.BytesSent},
                                 {u"stored"_s, m.Stored},
                                 {u"sent"_s, m.Sent},
                                 {u"incomplete"_s, m.Incomplete},
                                 {u"requests"_s, m.Requests},
                                 {u"answered"_s, m.Answered},
                                 {u"refused"_s, m.Refused},
                                 {u"errors"_s, m.Errors}};
    return o;
}

QJsonObject EventJson(const TShopEvent &e)
{
    QJsonObject o;
    o[u"id"_s] = e.Id;
    o[u"time"_s] = TimeJson(e.Event.Time);
    o[u"machine"_s] = e.Event.Machine;
    o[u"event"_s] = ServeEventName(e.Event.Kind);
    // Empty texts and files, and negative byte counts, are left out rather than written as null.
    if (!e.Event.Text.isEmpty())
        o[u"text"_s] = e.Event.Text;
    if (!e.Event.File.isEmpty())
        o[u"file"_s] = e.Event.File;
    if (e.Event.Bytes >= 0)
        o[u"bytes"_s] = e.Event.Bytes;
    return o;
}

QByteArray MachinesDocument(const TShopState &state)
{
    QJsonArray machines;
    // Machines comes sorted by name, so the array is in name order.
    for (const TMachineView &m : state.Machines())
        machines.append(MachineJson(m));
    const QJsonObject o{{u"server"_s, state.ServerName()},
                        {u"started"_s, TimeJson(state.StartTime())},
                        {u"lastEvent"_s, state.LastEventId()},
                        {u"machines"_s, machines}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray EventsDocument(const TShopState &state, qint64 since)
{
    const QList<TShopEvent> events = state.EventsSince(since);
    QJsonArray list;
    for (const TShopEvent &e : events)
        list.append(EventJson(e));
    // Events after Since that the history no longer holds: the first one kept is not the next.
    const qint64 last = state.LastEventId();
    // When no event is returned, the first kept counts as one past the last, so an up-to-date
    // reader sees no gap. Example: since 10 with ids 501 to 1500 held gives firstKept 501 > 11 and
    // last 1500 > 10, so dropped is true. Since 1500 gives firstKept 1501, which is not above
    // 1501, so dropped is false.
    const qint64 firstKept = events.isEmpty() ? last + 1 : events.first().Id;
    const bool dropped = since >= 0 && firstKept > since + 1 && last > since;
    const QJsonObject o{{u"server"_s, state.ServerName()},
                        {u"lastEvent"_s, last},
                        {u"dropped"_s, dropped},
                        {u"events"_s, list}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray MetricsText(const TShopState &state, const QList<TExtraCounter> &extra)
{
    const QList<TMachineView> machines = state.Machines();
    TMetrics out;
    out.Family("vespira_start_time_seconds", "gauge",
               "Time the server started, in seconds since the epoch.");
    out.Sample("vespira_start_time_seconds", {},
               double(state.StartTime().toMSecsSinceEpoch()) / 1000.0);

    out.Family("vespira_machine_up", "gauge",
               "1 while the machine's port is held, 0 when stopped or failing.");
    for (const TMachineView &m : machines)
        out.Sample("vespira_machine_up", MachineLabel(m),
                   m.State != TServeState::Stopped && m.State != TServeState::Error ? 1 : 0);

    out.Family("vespira_transfer_active", "gauge",
               "1 while a program comes in (receive) or goes out (send).");
    for (const TMachineView &m : machines) {
        // Each machine writes both directions, one of them 0, so both series exist even while no
        // transfer runs.
        out.Sample("vespira_transfer_active", MachineLabel(m) + ",direction=\"receive\"",
                   m.Active && !m.Sending ? 1 : 0);
        out.Sample("vespira_transfer_active", MachineLabel(m) + ",direction=\"send\"",
                   m.Active && m.Sending ? 1 : 0);
    }

    out.Family("vespira_transfer_bytes_total", "counter",
               "Bytes of the programs that came in or went out whole.");
    for (const TMachineView &m : machines) {
        out.Sample("vespira_transfer_bytes_total", MachineLabel(m) + ",direction=\"receive\"",
                   double(m.BytesReceived));
        out.Sample("vespira_transfer_bytes_total", MachineLabel(m) + ",direction=\"send\"",
                   double(m.BytesSent));
    }

    out.Family("vespira_programs_total", "counter",
               "Programs stored, sent, kept apart as incomplete, and requests refused.");
    for (const TMachineView &m : machines) {
        // One sample per outcome per machine, all under the single family header above.
        const std::pair<const char *, qint64> outcomes[] = {{"stored", m.Stored},
                                                            {"sent", m.Sent},
                                                            {"incomplete", m.Incomplete},
                                                            {"refused", m.Refused}};
        for (const auto &[outcome, count] : outcomes)
            out.Sample("vespira_programs_total", MachineLabel(m) + ",outcome=\""_ba + outcome + '"',
                       double(count));
    }

    out.Family("vespira_requests_total", "counter", "Program requests of the machines, by result.");
    for (const TMachineView &m : machines) {
        out.Sample("vespira_requests_total", MachineLabel(m) + ",result=\"answered\"",
                   double(m.Answered));
        out.Sample("vespira_requests_total", MachineLabel(m) + ",result=\"refused\"",
                   double(m.Refused));
    }

    out.Family("vespira_errors_total", "counter", "Errors told by the machine.");
    for (const TMachineView &m : machines)
        out.Sample("vespira_errors_total", MachineLabel(m), double(m.Errors));

    out.Family("vespira_events_total", "counter", "Events told by the server.");
    // Ids grow by one from 1, so the last id equals the number of events told, including those
    // that left the history.
    out.Sample("vespira_events_total", {}, double(state.LastEventId()));

    const char *family = nullptr;
    for (const TExtraCounter &c : extra) {
        // A header is written whenever the name differs from the previous row's, compared as text.
        // Rows of one name must therefore follow each other; a name that came back after another
        // would get a second header.
        if (!family || qstrcmp(family, c.Name) != 0)
            out.Family(c.Name, "counter", c.Help);
        family = c.Name;
        out.Sample(c.Name, c.Labels, double(c.Value));
    }
    return out.Text();
}
