// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Where a run's measurement lines go: the log file (--csv, or the File
// menu's log) and, in a headless run, standard output.

#include <QFile>
#include <cstdint>
#include <optional>
#include <string>

#include "MessageBoxes.h"

namespace chroma {

// Whether the program was started with its standard output closed (not
// redirected): its number then holds /dev/null, so that no file the program
// opens takes it, and nothing written there reaches anybody. The start
// routine sets it before anything is opened.
bool& standardOutputWasClosed();

// One place measurement lines go: a log file opened for appending, or
// standard output. Writes go straight to the file, unbuffered, and a write
// counts only when every byte was taken: on a full disk or at a file size
// limit the system takes part of a write and refuses the rest, which a
// buffered stream would only tell later or not at all.
class LineOutput {
  public:
    // Opens the file for appending (made when it does not exist). A named
    // pipe is waited for until a program reads it, at most pipeWaitMs, and
    // refused after that; nothing else is waited for. A file with lines
    // that cannot be read (so its header cannot be checked) is refused.
    bool openAppend(const std::string& path, int pipeWaitMs = kPipeWaitMs);
    bool openStandardOutput();
    // Writes text whole, or returns false with error() saying why. A log
    // file is cut back to its last whole write, so it never ends in part of
    // a line.
    bool write(const std::string& text);
    // The file was empty when opened (a new log takes the header).
    bool wasEmpty() const { return wasEmpty_; }
    // What an ordinary file held when opened: its first line that is not a
    // comment (#), the header of a log; none when it has no such line.
    const std::optional<std::string>& header() const { return header_; }
    // It ended in part of a line (a write cut short before this program
    // kept its files whole, or another program's).
    bool endsInPartOfALine() const { return partLine_; }
    const std::string& error() const { return error_; }
    void close() { file_.close(); }

    static constexpr int kPipeWaitMs = 3000;

  private:
    bool readWhatIsThere(const std::string& path);
    QFile file_;
    bool cutBack_ = false;
    bool wasEmpty_ = false;
    std::optional<std::string> header_;
    bool partLine_ = false;
    std::int64_t wholeSize_ = 0;
    std::string error_;
};

// The measurement lines of a run: standard output in a headless run, and the
// log file of --csv, each beginning with the CSV header (a log file only when
// it has none yet). A log file whose header names other columns is not
// written to; one that ends in part of a line is appended to on a new line.
// A line that cannot be written, or a log file that cannot be opened, is an
// error: a headless run ends with a message; in the window the log file
// stops (or does not start) with one message and measuring goes on.
class RunLog {
  public:
    RunLog(bool headless, MessageBoxes& messages) : headless_(headless), messages_(messages) {}
    // Opens the outputs and writes the header. A first line, when given, goes
    // to the log file before the header (a comment that names the session).
    // False: the headless run ends (the message has been shown).
    bool open(const std::optional<std::string>& csvFile, const std::string& firstLine = {});
    // Writes one line to every output still open. False: the headless run
    // ends.
    bool write(const std::string& line);
    // The log file still takes lines.
    bool logging() const { return logging_; }
    // Stops the log file; the lines written are kept.
    void closeLog();

  private:
    bool logFailed();
    bool headless_;
    MessageBoxes& messages_;
    LineOutput log_;
    LineOutput out_;
    std::string logPath_;
    bool logging_ = false;
};

}  // namespace chroma
