// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ADBUsb.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Transfer.h"
#include "TransportLog.h"

namespace chroma::transport {

namespace {

const QString kCommandStart = QStringLiteral("./data/i2c");
const QString kSetupDone = QStringLiteral("chmod 777 /data/i2cset");

// Written once the shell runs: free the chip from the phone's own driver and
// put the i2c tools where they may be run.
const char* const kSetupLines[] = {
    "echo 4-0044> /sys/bus/i2c/drivers/tcx40230/unbind",
    "busybox cp /mnt/sdcard/i2ctools/i2cget /data/i2cget",
    "chmod 777 /data/i2cget",
    "busybox cp /mnt/sdcard/i2ctools/i2cset /data/i2cset",
    "chmod 777 /data/i2cset",
};

// A bridge with no phone ends at once; this long is given to see it end.
constexpr int kStartSettleMs = 5;
// How long "exit" and a kill may take before the shell is left to the system.
constexpr int kStopWaitMs = 1000;

QString setLine(std::uint8_t reg, std::uint32_t value, char width) {
    char line[48];
    const int n = std::snprintf(line, sizeof line, "./data/i2cset -y 4 0x44 %u %u %c",
                                unsigned{reg}, unsigned{value}, width);
    return QString::fromLatin1(line, n);
}

QString getLine(std::uint8_t reg, char width) {
    char line[40];
    const int n =
        std::snprintf(line, sizeof line, "./data/i2cget -y 4 0x44 %u %c", unsigned{reg}, width);
    return QString::fromLatin1(line, n);
}

// The hexadecimal digits after "0x", or nothing when the answer is not of that
// form: ASCII digits and letters only, with blanks around them (the tools'
// line end, a terminal's padding) and nothing else.
std::optional<QStringView> hexDigits(const QString& answer) {
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
    };
    qsizetype first = 0;
    qsizetype last = answer.size();
    while (first < last && blank(answer[first]))
        ++first;
    while (last > first && blank(answer[last - 1]))
        --last;
    const QStringView text = QStringView(answer).mid(first, last - first);
    if (text.size() < 3 || text[0] != u'0' || (text[1] != u'x' && text[1] != u'X'))
        return std::nullopt;
    const QStringView digits = text.mid(2);
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return std::nullopt;
    }
    return digits;
}

}  // namespace

QString defaultAdbProgram() {
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Program Files\\Android\\android-sdk\\platform-tools\\adb.exe");
#else
    return QStringLiteral("adb");
#endif
}

QStringList defaultAdbArguments() {
#ifdef Q_OS_WIN
    return {QStringLiteral("shell")};
#else
    return {QStringLiteral("shell"), QStringLiteral("-tt")};
#endif
}

namespace {

// A byte answer: "0x" and one or two hexadecimal digits.
std::optional<std::uint8_t> byteAnswer(const QString& answer) {
    const std::optional<QStringView> digits = hexDigits(answer);
    if (!digits || digits->size() > 2)
        return std::nullopt;
    return static_cast<std::uint8_t>(digits->toUInt(nullptr, 16));
}

// A word answer: "0x" and four hexadecimal digits, the high byte first.
std::optional<std::uint32_t> wordAnswer(const QString& answer) {
    const std::optional<QStringView> digits = hexDigits(answer);
    if (!digits || digits->size() != 4)
        return std::nullopt;
    const std::uint32_t high = digits->left(2).toUInt(nullptr, 16);
    const std::uint32_t low = digits->mid(2, 2).toUInt(nullptr, 16);
    return high * 256 + low;
}

}  // namespace

std::uint8_t parseByteAnswer(const QString& answer) {
    return byteAnswer(answer).value_or(0);
}

std::uint32_t parseWordAnswer(const QString& answer) {
    return wordAnswer(answer).value_or(0);
}

ProcessShell::ProcessShell() {
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

bool ProcessShell::start(const QString& program, const QStringList& arguments, int timeoutMs,
                         QString& error) {
    const bool there = program.contains(QLatin1Char('/'))
                           ? QFileInfo(program).isFile() && QFileInfo(program).isExecutable()
                           : !QStandardPaths::findExecutable(program).isEmpty();
    if (!there) {
        error = QStringLiteral("no such program");
        return false;
    }
    process_.start(program, arguments);
    if (process_.waitForStarted(timeoutMs))
        return true;
    error = process_.errorString();
    return false;
}

bool ProcessShell::write(const QByteArray& bytes) {
    return process_.write(bytes) == bytes.size();
}

bool ProcessShell::waitForEnd(int ms) {
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(ms);
}

void ProcessShell::kill() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(kStopWaitMs);
    }
}

ADBUsb::ADBUsb(MessageBoxes& messages, AdbSettings settings)
    : RegisterTransport(&lcPhone),
      messages_(messages),
      settings_(std::move(settings)),
      shell_(settings_.shell ? settings_.shell : std::make_shared<ProcessShell>()) {}

ADBUsb::~ADBUsb() {
    if (connected_) {
        sendLine(QStringLiteral("exit"));
        connected_ = false;
        shell_->closeInput();
        if (shell_->waitForEnd(kStopWaitMs))
            return;
    }
    stopShell();
}

bool ADBUsb::startShell() {
    stopShell();
    return shell_->start(settings_.program, settings_.arguments, settings_.startTimeoutMs,
                         startError_);
}

void ADBUsb::stopShell() {
    shell_->kill();
    pending_.clear();
}

std::int64_t ADBUsb::nowMs() const {
    if (settings_.clockMs)
        return settings_.clockMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ADBUsb::askRetry() {
    if (told_)
        return false;
    if (messages_.show(kPhoneNotDetected, MessageButtons::RetryCancel) == MessageAnswer::Retry)
        return true;
    told_ = true;
    return false;
}

void ADBUsb::lose() {
    const bool wasConnected = connected_;
    if (wasConnected)
        qCWarning(lcPhone, "phone: the shell stopped answering; the phone counts as lost");
    connected_ = false;
    stopShell();
    if (wasConnected && askRetry())
        connect();
}

bool ADBUsb::sendLine(const QString& line) {
    if (!shell_->running()) {
        qCDebug(lcPhone, "phone out: %s -- the shell is not running", qUtf8Printable(line));
        return false;
    }
    QByteArray bytes = line.toUtf8();
    bytes += '\n';
    const bool written = shell_->write(bytes);
    qCDebug(lcPhone, "phone out: %s%s", qUtf8Printable(line), written ? "" : " -- write failed");
    return written;
}

std::optional<QString> ADBUsb::readLine() {
    for (;;) {
        // A shell that keeps talking ends the wait as one that says nothing.
        const std::int64_t left = deadline_ - nowMs();
        if (left <= 0) {
            qCDebug(lcPhone, "phone in: no line within %d ms", settings_.waitTimeoutMs);
            lineFault_ = Fault::Timeout;
            return std::nullopt;
        }
        const qsizetype end = pending_.indexOf('\n');
        if (end >= 0) {
            const qsizetype length = end > 0 && pending_[end - 1] == '\r' ? end - 1 : end;
            QString line = QString::fromUtf8(pending_.constData(), length);
            pending_.remove(0, end + 1);
            qCDebug(lcPhone, "phone in: %s", qUtf8Printable(line));
            return line;
        }
        if (shell_->bytesAvailable() > 0) {
            pending_ += shell_->readAll();
            continue;
        }
        if (!shell_->running()) {
            qCDebug(lcPhone, "phone in: the shell ended");
            lineFault_ = Fault::Gone;
            return std::nullopt;
        }
        shell_->waitForOutput(static_cast<int>(std::min<std::int64_t>(left, 60000)));
    }
}

void ADBUsb::connect() {
    for (;;) {
        // A bridge that cannot be started at all is a miss, not a question for
        // the user.
        if (!startShell()) {
            qCWarning(lcPhone, "phone: the debug bridge %s could not be started: %s",
                      qUtf8Printable(settings_.program), qUtf8Printable(startError_));
            stopShell();
            connected_ = false;
            return;
        }
        shell_->waitForEnd(kStartSettleMs);
        if (shell_->running() || shell_->bytesAvailable() > 0) {
            for (const char* line : kSetupLines)
                sendLine(QString::fromLatin1(line));
            deadline_ = nowMs() + settings_.waitTimeoutMs;
            while (const std::optional<QString> line = readLine()) {
                if (line->contains(kSetupDone)) {
                    connected_ = true;
                    ++connections_;
                    return;
                }
            }
        }
        // Gone, silent or talking past its wait before the set-up was through.
        qCInfo(lcPhone, "phone: no phone set up through the debug bridge");
        stopShell();
        if (!askRetry())
            return;
    }
}

Fault ADBUsb::command(const QString& line) {
    deadline_ = nowMs() + settings_.waitTimeoutMs;
    if (!sendLine(line)) {
        lose();
        return Fault::Gone;
    }
    while (const std::optional<QString> echo = readLine()) {
        if (echo->contains(line))
            return Fault::None;
    }
    const Fault fault = lineFault_;  // before lose() starts another shell
    lose();
    return fault;
}

Fault ADBUsb::readAnswer(QString& answer) {
    while (const std::optional<QString> line = readLine()) {
        if (!line->contains(QStringLiteral("i2c"))) {
            told_ = false;  // the phone answers
            answer = *line;
            return Fault::None;
        }
    }
    const Fault fault = lineFault_;
    lose();
    return fault;
}

Fault ADBUsb::setRegister(const QString& line) {
    const Fault fault = command(line);
    if (fault == Fault::None)
        told_ = false;  // the phone answers
    return fault;
}

Fault ADBUsb::getRegister(const QString& line, QString& answer) {
    const Fault fault = command(line);
    return fault == Fault::None ? readAnswer(answer) : fault;
}

bool ADBUsb::i2cWrite(std::uint8_t reg, std::uint16_t value) {
    return setRegister(setLine(reg, value, 'b')) == Fault::None;
}

bool ADBUsb::i2cWriteWord(std::uint8_t reg, std::uint32_t value) {
    return setRegister(setLine(reg, value, 'w')) == Fault::None;
}

std::optional<std::uint8_t> ADBUsb::i2cRead(std::uint8_t reg) {
    QString answer;
    if (getRegister(getLine(reg, 'b'), answer) != Fault::None)
        return std::nullopt;
    return parseByteAnswer(answer);
}

std::optional<std::uint32_t> ADBUsb::i2cReadWord(std::uint8_t reg) {
    QString answer;
    if (getRegister(getLine(reg, 'w'), answer) != Fault::None)
        return std::nullopt;
    return parseWordAnswer(answer);
}

Fault ADBUsb::reach(std::int32_t /*kind*/) {
    if (!connected_) {
        connect();
        noDevice_ = !connected_;
    } else {
        noDevice_ = false;
    }
    return noDevice_ ? Fault::NoDevice : Fault::None;
}

Fault ADBUsb::settle(Fault fault) {
    // A garbled answer came from a shell that works; anything else lost it:
    // nothing was read, a write may or may not have been carried out, and
    // the phone counts as absent until a transfer connects again.
    if (fault != Fault::None && fault != Fault::Garbled) {
        ++lostTransfers_;
        noDevice_ = !connected_;
    }
    return fault;
}

Fault ADBUsb::writeRegister(Width width, std::uint8_t reg, std::uint16_t value) {
    return settle(setRegister(setLine(reg, value, width == Width::Byte ? 'b' : 'w')));
}

Fault ADBUsb::readRegister(Width width, std::uint8_t reg, std::int32_t& value) {
    QString answer;
    Fault fault = getRegister(getLine(reg, width == Width::Byte ? 'b' : 'w'), answer);
    if (fault == Fault::None) {
        std::optional<std::uint32_t> read;
        if (width == Width::Byte) {
            if (const std::optional<std::uint8_t> byte = byteAnswer(answer))
                read = *byte;
        } else {
            read = wordAnswer(answer);
        }
        if (read)
            value = static_cast<std::int32_t>(*read);
        else
            fault = Fault::Garbled;
    }
    return settle(fault);
}

std::int32_t ADBUsb::DllCallBack(std::int32_t kind, std::int32_t reg,
                                 std::vector<std::int32_t>& data) {
    Fault fault = carryOut(kind, reg, data);
    if (fault == Fault::Garbled) {
        // The phone's tools print their errors where the number goes: such an
        // answer reads as 0 and the transfer counts as carried out.
        qCWarning(lcPhone, "phone: the answer is not a number of the expected form; it reads as 0");
        data[0] = 0;
        fault = Fault::None;
    }
    return transferStatus(fault);
}

}  // namespace chroma::transport
