#pragma once

#include "serve/RSShopState.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// The shop's state in the forms its watchers read: JSON for the page, the HTTP interface and
// MQTT, and Prometheus' text format. Pure functions of the state's copies.

// One machine: {"name", "state", "stateText", "transfer": {...} or null, "lastProgram": {...}
// or null, "lastError": {...} or null, "counts": {...}}.
QJsonObject MachineJson(const TMachineView &machine);
// One event: {"id", "time", "machine", "event", "text", "file", "bytes"}; the fields the event
// does not carry are left out.
QJsonObject EventJson(const TShopEvent &event);

// The answer of /api/machines: {"server", "started", "lastEvent", "machines": [...]}.
QByteArray MachinesDocument(const TShopState &state);
// The answer of /api/events?since=ID: {"server", "lastEvent", "dropped", "events": [...]};
// "dropped" is true when events after ID have left the history.
QByteArray EventsDocument(const TShopState &state, qint64 since);

// A counter that the state does not hold (those of the HTTP front and of MQTT): rows of one
// name follow each other, each with its labels ("result=\"ok\"", or empty).
struct TExtraCounter {
    const char *Name;
    const char *Help;
    QByteArray Labels;
    qint64 Value;
};
// The metrics in Prometheus' text format (version 0.0.4).
QByteArray MetricsText(const TShopState &state, const QList<TExtraCounter> &extra = {});
