#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Options of the virtual CNC. Rates are in bytes per second.
struct TVcncOptions {
    std::string LinkPath; // a symbolic link to the device, made at creation when not empty
    long Baud = 0;        // line pace in both directions; 0: as fast as the system goes
    int FrameBits = 10;   // bits per character on the wire (8N1: 10)
    // Receiving (punch of the PC): a buffer drained at DrainRate, XOFF at HighWater and XON at
    // LowWater when FlowControl is set. DrainRate 0 empties it at once.
    std::size_t BufferSize = 4096;
    double DrainRate = 0;
    std::size_t HighWater = 0; // 0: three quarters of the buffer
    std::size_t LowWater = 0;  // 0: a quarter of the buffer
    bool FlowControl = true;   // XON/XOFF, both ways
    std::string OutputFile;    // what was received, as it came
    // Sending (the CNC punches): the file, coded with Coding (0 none, 1 ISO, 2 EIA), after the
    // request code when RequestCode >= 0, StartDelayMs after the PC opened the line, followed
    // by TrailingNuls NUL characters.
    std::string SendFile;
    int Coding = 0;
    int RequestCode = -1;
    int StartDelayMs = 0;
    int TrailingNuls = 0;
    // Playing the operator of a served machine: instead of the file, a request program
    // under RequestNumber whose comment is Request ("O1234 N500"); the answer is received.
    std::string Request;
    int RequestNumber = 9999;
    bool ExitOnClose = true; // end when the PC closes the line after having opened it
    // Run the loop at a real-time priority where the system allows it, so that the paced line
    // stops the PC's output in time even on a busy machine.
    bool Realtime = false;
};

struct TVcncStats {
    std::uint64_t RxBytes = 0;
    std::uint64_t TxBytes = 0;
    std::uint64_t BytesAfterXoff = 0;    // received while an XOFF of ours was in force
    std::uint64_t MaxBytesAfterXoff = 0; // the most after one XOFF
    std::uint64_t Overflows = 0;         // received with the buffer full: lost
    std::uint64_t XoffSent = 0;
    std::uint64_t XonSent = 0;
    std::uint64_t XoffReceived = 0;
    std::uint64_t XonReceived = 0;
    std::uint64_t PunchBytes = 0; // size of the coded file to punch
    bool PunchDone = false;
    double ElapsedMs = 0;

    // One key=value line each.
    std::string ToText() const;
};

// A CNC's serial interface on a pseudo-terminal: the PC program opens the device path, the
// virtual CNC sits on the master side. It paces the line like a UART at the given rate, against
// absolute deadlines so that a late wake-up is made up for (the PC's writes are held back with
// the terminal's output stop while the line carries what came), receives into a buffer with
// XON/XOFF, punches a file, and keeps the figures a test or a benchmark asks for. Run() is a poll
// loop that sleeps between events; Stop() and Send() may be called from any thread or a signal
// handler (Stop only).
class TVirtualCnc
{
public:
    explicit TVirtualCnc(TVcncOptions options);
    ~TVirtualCnc();
    TVirtualCnc(const TVirtualCnc &) = delete;
    TVirtualCnc &operator=(const TVirtualCnc &) = delete;

    // Creates the pseudo-terminal (and the link); raises std::runtime_error.
    void Create();
    const std::string &DevicePath() const { return m_devicePath; }

    // Serves the line until Stop() or, with ExitOnClose, until the PC closes it.
    void Run();
    void Stop();
    // Bytes to send to the PC ahead of anything else (tests: a stray XOFF, a request reply).
    void Send(const std::string &bytes);
    // Bytes written on the line from the PC's side, behind everything the PC wrote before them:
    // once they have arrived, nothing the PC wrote earlier is still on its way.
    void WriteFromPc(const std::string &bytes);
    // Punches Text (coded as the file is, with the trailing NULs) once what is being punched
    // has gone; from any thread.
    void Punch(const std::string &text);
    // Punches the request program that asks a served machine's PC for Request ("O1234",
    // "O1234 N500", "LIST"); the answer comes into Received().
    void PunchRequest(const std::string &request, int requestNumber = 9999);
    // The request program: "%", the program number, the comment, M30, "%", CR LF line ends.
    static std::string RequestProgram(const std::string &request, int requestNumber = 9999);

    TVcncStats Stats() const;
    std::string Received() const;
    // Forgets what was received so far (a test waits for the next answer).
    void ClearReceived();
    // Number of times the PC has the device open right now.
    int PeerOpens() const;
    // When each XOFF was sent, in seconds of std::chrono::steady_clock.
    std::vector<double> XoffTimes() const;

private:
    void Wake();
    void ReceiveByte(unsigned char c, bool afterXoff);
    void Drain(double now);
    void WriteToPc(double now);
    void WatchPeers();
    double Now() const;
    double LineStart(double lineFree, double now);
    std::string Coded(const std::string &text) const;

    // Seconds the line's clock may lag real time and still catch up: about what a serial
    // driver's queue hides of a sender's pauses.
    static constexpr double CatchUp = 0.05;

    TVcncOptions m_opt;
    std::string m_devicePath;
    std::string m_punch;
    int m_master = -1;
    int m_gate = -1;   // our own handle of the device: keeps it alive and stops its output
    int m_notify = -1; // inotify on the device: the PC opening and closing it
    int m_wake[2] = {-1, -1};

    mutable std::mutex m_mutex; // guards what other threads read or hand in
    TVcncStats m_stats;
    std::string m_received;
    std::string m_control; // bytes to send at once (XON/XOFF, Send())
    std::vector<double> m_xoffTimes;
    bool m_stop = false;
    int m_peers = 0;

    // Loop state
    double m_start = 0;
    double m_level = 0;
    double m_lastDrain = 0;
    bool m_xoffSent = false;
    std::uint64_t m_afterXoff = 0;
    bool m_pausedByPc = false;
    bool m_requestSeen = false;
    double m_peerOpenedAt = -1;
    bool m_peerSeen = false;
    // When the PC let go of the line and the CNC is to end (ExitOnClose): what the PC wrote
    // before still comes through, and the end waits for a quiet moment after the last read.
    double m_leftAt = -1;
    double m_lastRead = 0;
    std::size_t m_punchPos = 0;
    bool m_gateStopped = false;
    double m_rxFree = 0;
    double m_awaitBytesUntil = 0;
    double m_txFree = 0;
};

// Parses the command line of vespira-vcnc into options; returns false with a message on a
// mistake. help is set when --help was asked.
bool ParseVcncArguments(const std::vector<std::string> &args, TVcncOptions &options,
                        std::string &statsFile, bool &help, std::string &message);
std::string VcncUsage();
