// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "RunLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "Measurement.h"

namespace chroma {

namespace {

constexpr const char* kLogStops = ". The log stops here; the lines before it are kept.";

}  // namespace

bool& standardOutputWasClosed() {
    static bool closed = false;
    return closed;
}

// ---------------------------------------------------------------------------
// Measurement lines

bool LineOutput::openAppend(const std::string& path, int pipeWaitMs) {
    // An ordinary open of a named pipe waits until a program opens it for
    // reading, for ever if none does. Opened without waiting it is refused
    // (ENXIO) while nobody reads, so it is tried again for a while.
    QElapsedTimer waited;
    waited.start();
    int fd = -1;
    int failure = 0;
    for (;;) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
        failure = errno;
        if (fd >= 0 || failure != ENXIO || waited.elapsed() >= pipeWaitMs)
            break;
        QThread::msleep(20);
    }
    if (fd < 0) {
        error_ = failure == ENXIO ? "no program reads from this pipe (waited " +
                                        std::to_string((pipeWaitMs + 999) / 1000) + " s for one)"
                                  : std::strerror(failure);
        return false;
    }
    // Once open, a write waits for a slow reader as on any pipe.
    if (const int flags = ::fcntl(fd, F_GETFL); flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat st {};
    const bool ordinary = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // The descriptor appends every write itself (Qt's Append would seek,
    // which a pipe refuses).
    if (!file_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        error_ = file_.errorString().toStdString();
        ::close(fd);
        return false;
    }
    // A device such as /dev/full or a pipe cannot be cut back, and has no
    // earlier lines.
    cutBack_ = ordinary;
    wholeSize_ = ordinary ? static_cast<std::int64_t>(st.st_size) : 0;
    wasEmpty_ = wholeSize_ == 0;
    // Lines appended to a file whose header cannot be read might go under
    // another program's columns: such a file is not taken.
    if (ordinary && !wasEmpty_ && !readWhatIsThere(path)) {
        file_.close();
        return false;
    }
    return true;
}

bool LineOutput::readWhatIsThere(const std::string& path) {
    const int readable = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (readable < 0) {
        error_ = std::string("its lines cannot be read, so its header cannot be checked (") +
                 std::strerror(errno) + ")";
        return false;
    }
    ::close(readable);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_ = "its lines cannot be read, so its header cannot be checked";
        return false;
    }
    // The header follows the comments that begin a log; a log of many
    // sessions has it near the top all the same.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind('#', 0) == 0)
            continue;
        header_ = line;
        break;
    }
    in.clear();
    in.seekg(-1, std::ios::end);
    char last = '\n';
    if (in.get(last))
        partLine_ = last != '\n';
    return true;
}

bool LineOutput::openStandardOutput() {
    if (standardOutputWasClosed()) {
        error_ = "it is closed";
        return false;
    }
    if (!file_.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::DontCloseHandle)) {
        error_ = file_.errorString().toStdString();
        return false;
    }
    return true;
}

bool LineOutput::write(const std::string& text) {
    if (!file_.isOpen()) {
        error_ = "not open";
        return false;
    }
    const char* data = text.data();
    qint64 left = static_cast<qint64>(text.size());
    // The system may take part of a write; the rest is written again, and a
    // refusal then says why (no space left, file too large).
    while (left > 0) {
        const qint64 written = file_.write(data, left);
        if (written <= 0) {
            error_ = file_.errorString().toStdString();
            if (cutBack_)
                file_.resize(wholeSize_);
            return false;
        }
        data += written;
        left -= written;
    }
    wholeSize_ += static_cast<std::int64_t>(text.size());
    return true;
}

bool RunLog::open(const std::optional<std::string>& csvFile, const std::string& firstLine) {
    if (csvFile) {
        logPath_ = *csvFile;
        const std::string header = measurementCsvHeader();
        if (!log_.openAppend(logPath_)) {
            messages_.show("Cannot open the log file " + logPath_ + ": " + log_.error(),
                           MessageButtons::Ok);
            if (headless_)
                return false;
        } else if (log_.header() && *log_.header() != header) {
            // Lines under another header would be read under the wrong names.
            log_.close();
            messages_.show("Cannot append to the log file " + logPath_ +
                               ": its header names other columns than this program writes ("
                               "a file of another program or of an earlier version). Choose "
                               "a new file for the log.",
                           MessageButtons::Ok);
            if (headless_)
                return false;
        } else {
            logging_ = true;
            // After part of a line the next line starts a line of its own.
            if (log_.endsInPartOfALine() && !log_.write("\n") && !logFailed())
                return false;
            if (logging_ && !firstLine.empty() && !log_.write(firstLine + "\n") && !logFailed())
                return false;
            if (logging_ && !log_.header() && !log_.write(header + "\n") && !logFailed())
                return false;
        }
    }
    if (headless_ && (!out_.openStandardOutput() || !out_.write(measurementCsvHeader() + "\n"))) {
        messages_.show("Cannot write to standard output: " + out_.error(), MessageButtons::Ok);
        return false;
    }
    return true;
}

bool RunLog::write(const std::string& line) {
    if (logging_ && !log_.write(line + "\n") && !logFailed())
        return false;
    if (headless_ && !out_.write(line + "\n")) {
        messages_.show("Cannot write to standard output: " + out_.error(), MessageButtons::Ok);
        return false;
    }
    return true;
}

void RunLog::closeLog() {
    logging_ = false;
    log_.close();
}

bool RunLog::logFailed() {
    logging_ = false;
    log_.close();
    messages_.show("Cannot write the log file " + logPath_ + ": " + log_.error() +
                       (headless_ ? "" : kLogStops),
                   MessageButtons::Ok);
    return !headless_;
}

}  // namespace chroma
