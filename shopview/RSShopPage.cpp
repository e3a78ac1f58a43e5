/*
 * Builds the single HTML page served at "/", a fixed template whose script polls the JSON
 * interface about every half second. The script fetches /api/machines, then /api/events?since= the
 * last event id it has seen. It keeps the 50 newest events, colours each machine's card by its
 * state, and sends a bearer token kept in localStorage. On a 401 it prompts for a token only once,
 * until a token is actually entered. Html gathers the translated words into one JSON object and
 * substitutes it, with the language code, into the template.
 */
#include "shopview/RSShopPage.h"

#include "serve/RSServerModel.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace
{

// The page; "/*TEXTS*/" takes the translated texts as one JSON object, "LANG" the language.
constexpr char Page[] = R"html(<!DOCTYPE html>
<html lang="LANG">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Vespira</title>
<style>
:root { color-scheme: light dark; --ok: #2e7d32; --busy: #1565c0; --wait: #ef6c00; --bad: #c62828; }
body { font-family: system-ui, sans-serif; margin: 0; padding: 0.8rem; font-size: 17px; }
header { display: flex; flex-wrap: wrap; gap: 0.5rem 1.5rem; align-items: baseline; }
h1 { font-size: 1.3rem; margin: 0 0 0.6rem 0; }
#status { opacity: 0.7; }
#machines { display: grid; grid-template-columns: repeat(auto-fill, minmax(17rem, 1fr)); gap: 0.8rem; }
.card { border: 1px solid #8886; border-left: 0.5rem solid #888; border-radius: 0.4rem; padding: 0.6rem 0.8rem; }
.card[data-state="open"] { border-left-color: var(--ok); }
.card[data-state="receiving"], .card[data-state="sending"] { border-left-color: var(--busy); }
.card[data-state="waiting"] { border-left-color: var(--wait); }
.card[data-state="error"] { border-left-color: var(--bad); }
.name { font-weight: bold; font-size: 1.15rem; }
.state { float: right; }
.line { margin-top: 0.3rem; overflow-wrap: anywhere; }
.error { color: var(--bad); }
.bar { height: 0.6rem; background: #8884; border-radius: 0.3rem; margin-top: 0.3rem; }
.bar > div { height: 100%; background: var(--busy); border-radius: 0.3rem; }
h2 { font-size: 1.1rem; margin: 1.2rem 0 0.4rem 0; }
#events { list-style: none; padding: 0; margin: 0; }
#events li { padding: 0.3rem 0; border-bottom: 1px solid #8883; overflow-wrap: anywhere; }
.muted { opacity: 0.7; }
</style>
</head>
<body>
<header><h1 id="server">Vespira</h1><span id="status"></span></header>
<div id="machines"></div>
<h2 id="eventsTitle"></h2>
<ul id="events"></ul>
<script>
"use strict";
const T = /*TEXTS*/;
const lang = document.documentElement.lang;
let token = localStorage.getItem("vespira-token") || "";
let asked = false;
let lastEvent = 0;
const events = [];
document.getElementById("eventsTitle").textContent = T.events;

function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}
function bytes(n) { return n.toLocaleString(lang) + " " + T.bytes; }
function time(iso) { return iso ? new Date(iso).toLocaleString(lang) : ""; }
function word(table, w) { return table[w] || w; }

async function get(path) {
  const headers = token ? { "Authorization": "Bearer " + token } : {};
  const r = await fetch(path, { headers, cache: "no-store" });
  if (r.status === 401) {
    if (!asked) {
      asked = true;
      const given = prompt(T.token);
      if (given) { token = given.trim(); localStorage.setItem("vespira-token", token); asked = false; }
    }
    throw new Error(T.unauthorized);
  }
  if (!r.ok) throw new Error(r.status + " " + r.statusText);
  return r.json();
}

function card(m) {
  const c = el("div", "card");
  c.dataset.machine = m.name;
  c.dataset.state = m.state;
  const head = el("div", "line");
  head.append(el("span", "name", m.name), el("span", "state", word(T.states, m.state)));
  c.append(head);
  if (m.transfer) {
    const t = m.transfer;
    let text = (t.direction === "send" ? T.sending : T.receiving) + ": " + bytes(t.bytes);
    if (t.percent !== null) text += " · " + t.percent + "%";
    if (t.rate > 0) text += " · " + t.rate.toLocaleString(lang) + " " + T.rate;
    c.append(el("div", "line transfer", text));
    if (t.percent !== null) {
      const bar = el("div", "bar"), fill = el("div");
      fill.style.width = t.percent + "%";
      bar.append(fill);
      c.append(bar);
    }
  }
  if (m.lastProgram) {
    const p = m.lastProgram;
    let text = word(T.outcomes, p.outcome) + ": " + (p.file || "");
    if (p.reason) text += " (" + p.reason + ")";
    const line = el("div", "line program", text);
    line.dataset.file = p.file;
    c.append(line, el("div", "line muted", time(p.time)));
  } else {
    c.append(el("div", "line program muted", T.noProgram));
  }
  if (m.lastError) c.append(el("div", "line error", m.lastError.text));
  return c;
}

function eventLine(e) {
  let text = time(e.time) + "  " + (e.machine || "") + "  " + word(T.kinds, e.event);
  if (e.file) text += "  " + e.file.split("/").pop();
  if (e.bytes !== undefined) text += "  " + bytes(e.bytes);
  if (e.text) text += "  " + e.text;
  const li = el("li", e.event === "error" || e.event === "incomplete" ? "error" : "", text);
  li.dataset.event = e.event;
  return li;
}

async function refresh() {
  try {
    const shop = await get("/api/machines");
    document.getElementById("server").textContent = "Vespira · " + shop.server;
    document.getElementById("machines").replaceChildren(...shop.machines.map(card));
    const news = await get("/api/events?since=" + lastEvent);
    for (const e of news.events) { events.unshift(e); lastEvent = e.id; }
    lastEvent = Math.max(lastEvent, news.lastEvent);
    events.splice(50);
    document.getElementById("events").replaceChildren(...events.map(eventLine));
    document.getElementById("status").textContent = T.updated + " " + new Date().toLocaleTimeString(lang);
  } catch (err) {
    document.getElementById("status").textContent = T.offline + " (" + err.message + ")";
  }
  setTimeout(refresh, 500);
}
refresh();
</script>
</body>
</html>
)html";

} // namespace

// Built anew on each call, so tr resolves the texts with the translator installed in the calling
// thread.
QByteArray TShopPage::Html()
{
    // The states in the words of the server window.
    QJsonObject states;
    // Only these six states are translated; the script's word() shows any other state string as it
    // came.
    for (const TServeState state : {TServeState::Stopped, TServeState::Open, TServeState::Receiving,
                                    TServeState::Sending, TServeState::Waiting, TServeState::Error})
        states.insert(ServeStateName(state), ServeStateText(state));
    // Each key is a field the script reads from T. For states, outcomes and kinds it looks words
    // up through word(), so an unlisted outcome or event kind appears as its raw name.
    QJsonObject texts{
        {u"events"_s, tr("Latest events")},
        {u"bytes"_s, tr("bytes")},
        {u"rate"_s, tr("bytes/s")},
        {u"sending"_s, tr("Sending")},
        {u"receiving"_s, tr("Receiving")},
        {u"noProgram"_s, tr("No program yet")},
        {u"token"_s, tr("This server asks for its access token:")},
        {u"unauthorized"_s, tr("no valid access token")},
        {u"updated"_s, tr("Updated")},
        {u"offline"_s, tr("The server cannot be reached")},
        {u"states"_s, states},
        {u"outcomes"_s, QJsonObject{{u"stored"_s, tr("Stored")},
                                    {u"sent"_s, tr("Sent")},
                                    {u"unchanged"_s, tr("Unchanged")},
                                    {u"incomplete"_s, tr("Incomplete")},
                                    {u"refused"_s, tr("Request refused")}}},
        {u"kinds"_s, QJsonObject{{u"opened"_s, tr("opened")},
                                 {u"received"_s, tr("received")},
                                 {u"stored"_s, tr("stored")},
                                 {u"unchanged"_s, tr("unchanged")},
                                 {u"backup"_s, tr("backup")},
                                 {u"incomplete"_s, tr("incomplete")},
                                 {u"request"_s, tr("request")},
                                 {u"sent"_s, tr("sent")},
                                 {u"refused"_s, tr("refused")},
                                 {u"error"_s, tr("error")},
                                 {u"closed"_s, tr("closed")}}},
    };
    // The language of the texts, as the page's lang attribute names it.
    const QString language = tr("en", "the language code of these texts");
    // Compact JSON is also a valid JavaScript object literal, so it can stand directly where
    // "const T =" expects a value.
    QByteArray json = QJsonDocument(texts).toJson(QJsonDocument::Compact);
    // A text cannot end the script it is in.
    json.replace("</", "<\\/");
    // The template is copied into a modifiable array, since both placeholders are replaced in
    // place.
    QByteArray page(Page);
    // The template holds this marker once, right after "const T =".
    page.replace("/*TEXTS*/", json);
    // The code is HTML-escaped before it goes into the attribute, so a translated code containing
    // a quote cannot end the attribute; for example, "de" gives lang="de".
    page.replace("lang=\"LANG\"", QByteArray("lang=\"" + language.toHtmlEscaped().toUtf8() + '"'));
    return page;
}
