// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The phone transport: a sensor soldered into an Android phone, reached through
// one interactive debug bridge shell kept open on the phone. Each register
// transfer becomes an i2cset or i2cget command line; the shell echoes every
// line it is given, so a command's echo marks where its answer starts.
//
//   write byte  ./data/i2cset -y 4 0x44 <register> <value> b
//   write word  ./data/i2cset -y 4 0x44 <register> <value> w
//   read byte   ./data/i2cget -y 4 0x44 <register> b      answer 0x3f
//   read word   ./data/i2cget -y 4 0x44 <register> w      answer 0xabcd (high ab, low cd)
//
// Register and values are written in plain decimal; bus 4 and chip 0x44 are the
// phone's, so the device address of the transfers is kept but not sent.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MessageBoxes.h"
#include "Outcome.h"
#include "RegisterTransport.h"
#include "UsbTransport.h"

namespace chroma::transport {

// Shown when no shell could be held open; the backslash and the n are two
// ordinary characters.
inline constexpr const char* kPhoneNotDetected =
    "Phone not detected. Make sure it\\nis connected and debug enabled.";

// Where the debug bridge program is found: its fixed install path on Windows,
// `adb` on the search path elsewhere.
QString defaultAdbProgram();
// "shell" on Windows, as the bridge has always been run there. Elsewhere also
// "-tt": a current bridge gives a shell whose input is a pipe no terminal, and
// without one the phone's shell does not echo the lines the transport waits
// for.
QStringList defaultAdbArguments();

// The debug bridge shell as the transport sees it: a child process with its
// standard input and merged output piped to the program. The program runs it
// with QProcess (ProcessShell); tests put a scripted shell in its place.
class PhoneShell {
  public:
    virtual ~PhoneShell() = default;
    // Starts program; false, with why, when it could not be started at all.
    virtual bool start(const QString& program, const QStringList& arguments, int timeoutMs,
                       QString& error) = 0;
    virtual bool running() const = 0;
    // Everything written or nothing.
    virtual bool write(const QByteArray& bytes) = 0;
    virtual void closeInput() = 0;
    // What the shell printed and the program has not taken yet.
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray readAll() = 0;
    // Waits at most ms for more output or for the shell to end.
    virtual void waitForOutput(int ms) = 0;
    // Waits at most ms for the shell to end; true when it has ended.
    virtual bool waitForEnd(int ms) = 0;
    virtual void kill() = 0;
};

// The shell as a child process run with QProcess. A program that is not there
// is not started at all: each failed start of a process object leaves a pipe
// open inside it, and a missing bridge is tried on every transfer.
class ProcessShell final : public PhoneShell {
  public:
    ProcessShell();
    bool start(const QString& program, const QStringList& arguments, int timeoutMs,
               QString& error) override;
    bool running() const override { return process_.state() == QProcess::Running; }
    bool write(const QByteArray& bytes) override;
    void closeInput() override { process_.closeWriteChannel(); }
    qint64 bytesAvailable() const override { return process_.bytesAvailable(); }
    QByteArray readAll() override { return process_.readAll(); }
    void waitForOutput(int ms) override { process_.waitForReadyRead(ms); }
    bool waitForEnd(int ms) override;
    void kill() override;

  private:
    QProcess process_;
};

struct AdbSettings {
    QString program = defaultAdbProgram();
    QStringList arguments = defaultAdbArguments();
    // How long the program may take to start.
    int startTimeoutMs = 5000;
    // The longest one wait on the shell may take: the set-up's, or one
    // transfer's for its echo and its answer together, however many other
    // lines the shell prints meanwhile. A shell that falls silent or talks
    // without saying what is awaited holds the program no longer than this.
    int waitTimeoutMs = 1000;
    // Milliseconds on a steady clock; unset, the system's. Tests give their
    // own to run the waits without waiting.
    std::function<std::int64_t()> clockMs;
    // The shell the bridge runs in; unset, a ProcessShell.
    std::shared_ptr<PhoneShell> shell;
};

// The transfer kinds are decoded by RegisterTransport; DllCallBack is where
// what became of a transfer turns into its status.
class ADBUsb final : public UsbTransport, protected RegisterTransport {
  public:
    explicit ADBUsb(MessageBoxes& messages, AdbSettings settings = {});
    // Releasing the transport while connected ends the shell with "exit".
    ~ADBUsb() override;
    ADBUsb(const ADBUsb&) = delete;
    ADBUsb& operator=(const ADBUsb&) = delete;

    bool noUsb() const override { return noDevice_; }
    void getUcCodeCaption(std::string& caption) const override { caption += "ADB"; }
    void setHwnd(std::int32_t handle) override { hwnd_ = handle; }
    // kTransferAck; kNoDevice when no shell could be held open; kTransferFailed
    // when the shell died, fell silent or talked past its wait during the
    // transfer (it is given up; the next transfer starts a new one). A read
    // answered with something that is not a number of the expected form
    // reads as 0 and is acknowledged.
    std::int32_t DllCallBack(std::int32_t kind, std::int32_t reg,
                             std::vector<std::int32_t>& data) override;
    // What became of a transfer: NoDevice, Gone (the shell ended), Timeout
    // (it fell silent or talked past its wait), Garbled (a read's answer not
    // a number of the expected form; the data stay as sent), NotSupported
    // (the page kinds).
    using RegisterTransport::carryOut;
    // Each shell that got through its set-up (the phone's chip may have been
    // given back to the phone's own driver meanwhile) and each transfer the
    // shell was lost in.
    std::uint32_t setupLosses() const override { return connections_ + lostTransfers_; }

    // False when the shell was lost before it echoed the command.
    bool i2cWrite(std::uint8_t reg, std::uint16_t value);
    bool i2cWriteWord(std::uint8_t reg, std::uint32_t value);
    // Nothing when the shell gave no answer; 0 for an answer that is not a
    // hexadecimal number of the expected form.
    std::optional<std::uint8_t> i2cRead(std::uint8_t reg);
    std::optional<std::uint32_t> i2cReadWord(std::uint8_t reg);

    bool connected() const { return connected_; }
    using RegisterTransport::deviceAddress;
    std::int32_t hwnd() const { return hwnd_; }

  private:
    // Connects first when not connected: NoDevice when no shell could be
    // held open.
    Fault reach(std::int32_t kind) override;
    Fault writeRegister(Width width, std::uint8_t reg, std::uint16_t value) override;
    Fault readRegister(Width width, std::uint8_t reg, std::int32_t& value) override;
    // After a register transfer: one in which the shell was lost counts as a
    // loss, and the phone as absent unless a new shell is up. Returns fault.
    Fault settle(Fault fault);
    // An i2cset line up to its echo; an i2cget line up to its answer.
    Fault setRegister(const QString& line);
    Fault getRegister(const QString& line, QString& answer);

    void connect();
    // Starts the shell; false when it could not be started at all.
    bool startShell();
    void stopShell();
    bool sendLine(const QString& line);
    std::int64_t nowMs() const;
    // The next line of output, or nothing once the shell has ended (Gone in
    // lineFault_) or the wait's deadline has passed (Timeout).
    std::optional<QString> readLine();
    // Writes a command line and reads up to its echo; starts the transfer's
    // wait. Gone or Timeout, the shell given up, when no echo came.
    Fault command(const QString& line);
    Fault readAnswer(QString& answer);
    // The shell died, fell silent or would not stop talking: give it up until
    // the next transfer, and tell the user (once until the phone answers
    // again).
    void lose();
    // Asks whether to try the phone again; false once the user has said
    // Cancel, until the phone answers again.
    bool askRetry();

    MessageBoxes& messages_;
    AdbSettings settings_;
    std::shared_ptr<PhoneShell> shell_;
    QString startError_;  // why the last start of the bridge failed
    QByteArray pending_;
    std::int64_t deadline_ = 0;      // of the wait in progress, on nowMs()
    Fault lineFault_ = Fault::None;  // why readLine last gave nothing
    bool connected_ = false;
    bool noDevice_ = false;
    bool told_ = false;  // the user said Cancel since the phone last answered
    std::uint32_t connections_ = 0;
    std::uint32_t lostTransfers_ = 0;
    std::int32_t hwnd_ = 0;
};

// Answers as the phone prints them.
std::uint8_t parseByteAnswer(const QString& answer);
std::uint32_t parseWordAnswer(const QString& answer);

}  // namespace chroma::transport
