/*
 * Models the transmit queue of a serial port in real time: each written byte gets a start and end
 * time on the wire, one character time after another. Queue depth, Drain, Purge and the statistics
 * read those times back. With a line behind, PassOn hands each byte on as soon as it starts on the
 * wire, driven by a single-shot timer. m_passed, m_firstQueued and m_lineFree are indices and
 * times into m_sent that every method that shrinks m_sent must keep within its size.
 */
#include "tools/vcnc/PortModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

// Monotonic seconds from steady_clock, the single clock behind every time stored in TSent.
double TPortModel::Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

TPortModel::TPortModel(QObject *parent) : TComPort(parent) {}

TPortModel::TPortModel(TComPort *line, QObject *parent) : TComPort(parent), m_line(line)
{
    m_line->setParent(this);
    m_passOn.setSingleShot(true);
    m_passOn.setTimerType(Qt::PreciseTimer);
    connect(&m_passOn, &QTimer::timeout, this, &TPortModel::PassOn);
    // What the line behind receives goes through Receive, so XOFFs are timed and nothing comes in
    // while the model is closed.
    connect(m_line, &TComPort::RxChar, this, [this] { Receive(m_line->ReadAll()); });
    connect(m_line, &TComPort::Failed, this, &TPortModel::LineFailed);
}

void TPortModel::ApplySettings(const TComSettings &settings)
{
    m_settings = settings;
    if (m_line)
        m_line->ApplySettings(settings);
}

void TPortModel::Open()
{
    if (m_open)
        return;
    if (m_line)
        m_line->Open();
    m_open = true;
    emit OpenChanged(true);
}

void TPortModel::Close()
{
    if (!m_open)
        return;
    // Closing drops the queue just as Purge does, before the line behind is closed.
    Purge();
    m_open = false;
    if (m_line)
        m_line->Close();
    emit OpenChanged(false);
}

// PassOn runs first so that every byte that has already started on the wire reaches the line
// behind before the bytes after it are dropped.
void TPortModel::Purge()
{
    PassOn();
    const double now = Now();
    // The byte on the wire goes on; the ones behind it are dropped.
    while (!m_sent.empty() && m_sent.back().Start > now)
        m_sent.pop_back();
    // The next write starts once the last byte that was kept ends, or at once if nothing is left.
    m_lineFree = m_sent.empty() ? 0 : m_sent.back().End;
    // Both indices are clamped so that they never point past the shortened record.
    m_firstQueued = std::min(m_firstQueued, m_sent.size());
    m_passed = std::min(m_passed, m_sent.size());
    PurgeInput();
}

void TPortModel::PurgeInput()
{
    m_received.clear();
    if (m_line)
        m_line->PurgeInput();
}

void TPortModel::Interrupt()
{
    if (m_line)
        m_line->Interrupt();
}

void TPortModel::PassOn()
{
    if (!m_line || !m_open)
        return;
    const double now = Now();
    QByteArray bytes;
    for (; m_passed < m_sent.size() && m_sent[m_passed].Start <= now; ++m_passed)
        bytes.append(char(m_sent[m_passed].Value));
    if (!bytes.isEmpty())
        m_line->WriteBytes(bytes.constData(), bytes.size());
    // The timer wakes at the next byte's start, rounded up to whole milliseconds: a start 2.3 ms
    // away gives 3 ms, so no byte is handed on early.
    if (m_passed < m_sent.size() && !m_passOn.isActive())
        m_passOn.start(int(std::ceil((m_sent[m_passed].Start - now) * 1000)));
}

void TPortModel::LineFailed(const QString &message)
{
    // The line behind has closed itself: so does the port, without a discard to pass on.
    m_passOn.stop();
    // Bytes not yet handed on are erased from the record, because they never reached the line.
    m_sent.resize(m_passed);
    m_firstQueued = std::min(m_firstQueued, m_sent.size());
    m_received.clear();
    m_open = false;
    emit OpenChanged(false);
    emit Failed(message);
}

// Binary search is valid because each byte starts no earlier than the one before it ends, so End
// values rise. With ends at 1.001, 1.002 and 1.003, t = 1.0015 gives 2. The byte on the wire
// counts.
qint64 TPortModel::QueuedAt(double t) const
{
    // The bytes leave in order: those whose end is past t are still queued.
    const auto first = std::partition_point(m_sent.begin() + qsizetype(m_firstQueued), m_sent.end(),
                                            [t](const TSent &s) { return s.End <= t; });
    return qint64(m_sent.end() - first);
}

qint64 TPortModel::OutputQueued() const
{
    if (!m_open)
        return 0;
    return QueuedAt(Now()) + (m_line ? m_line->OutputQueued() : 0);
}

bool TPortModel::WriteByte(std::uint8_t value)
{
    if (!m_open)
        return false;
    emit TxActivity();
    const double now = Now();
    // A byte starts at the later of the write time and the moment the line is free. Example: if
    // the line is free at 1.000 and a character takes 0.001, a byte written at 0.9995 runs from
    // 1.000 to 1.001.
    const double start = std::max(now, m_lineFree);
    m_lineFree = start + CharacterTime(m_settings);
    m_sent.push_back({value, now, start, m_lineFree});
    // Keeps the look at the queue short on a long send.
    while (m_firstQueued < m_sent.size() && m_sent[m_firstQueued].End <= now)
        ++m_firstQueued;
    // The depth is measured right after queueing, so MostQueued includes the new byte.
    m_mostQueued = std::max(m_mostQueued, QueuedAt(now));
    PassOn();
    if (DrainEveryByte)
        Drain();
    return true;
}

void TPortModel::Drain()
{
    ++m_drains;
    // Polls only this model's own queue, once per tick, so it can return up to 4 ms after the last
    // byte ends.
    while (QueuedAt(Now()) > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(Tick));
}

// Returns the bytes received and leaves the buffer empty.
QByteArray TPortModel::ReadAll()
{
    return std::exchange(m_received, {});
}

void TPortModel::Receive(const QByteArray &bytes)
{
    if (!m_open || bytes.isEmpty())
        return;
    const double now = Now();
    // XOFF times are recorded when the bytes arrive; SentAfter can then count how many bytes kept
    // going after an XOFF.
    for (const char c : bytes) {
        if (std::uint8_t(c) == TComSettings::XoffChar)
            m_xoffTimes.push_back(now);
    }
    m_received += bytes;
    emit RxActivity();
    emit RxChar();
}

QByteArray TPortModel::SentBytes() const
{
    QByteArray bytes;
    bytes.reserve(qsizetype(m_sent.size()));
    for (const TSent &s : m_sent)
        bytes.append(char(s.Value));
    return bytes;
}

// Counts each byte still on or waiting for the wire at from and written before until.
qint64 TPortModel::SentAfter(double from, double until) const
{
    return std::count_if(m_sent.begin(), m_sent.end(),
                         [&](const TSent &s) { return s.End > from && s.Written < until; });
}

double TPortModel::LineUse() const
{
    if (m_sent.empty())
        return 0;
    double busy = 0;
    for (const TSent &s : m_sent)
        busy += s.End - s.Start;
    // Example: three bytes of 1 ms each, separated by 1 ms gaps, give 3 ms busy over a 5 ms span,
    // which is 0.6.
    return busy / (m_sent.back().End - m_sent.front().Start);
}

void TPortModel::ClearRecord()
{
    PassOn();
    const double now = Now();
    // The bytes that have ended form a prefix of m_sent because End values rise, so removing them
    // leaves the rest in order.
    const auto ended =
        std::size_t(std::erase_if(m_sent, [now](const TSent &s) { return s.End <= now; }));
    // The bytes removed were all passed on by the PassOn above when a line is present, so m_passed
    // moves back by their count, never below zero.
    m_passed -= std::min(m_passed, ended);
    m_firstQueued = 0;
    m_xoffTimes.clear();
    m_drains = 0;
    m_mostQueued = 0;
}
