// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Snapshots of readings: a reading kept with a time, a label the user edits and
// the settings it was read with; the differences between two readings; and
// the CSV form that keeps them across runs and that export and import use.
//
// The CSV has the measurement log's columns, then label, taken (ISO 8601 with
// the offset from UTC), settings and reference ("1" on the reference, else
// empty). A file written before the log had its flags column has none: its
// readings are read as sound. A file is read whole or not at all: one line that does not parse
// refuses the file, and the message names the line and the column.

#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Measurement.h"

namespace chroma {

class MessageBoxes;

struct Snapshot {
    Measurement measurement;
    std::string label;
    QDateTime taken;       // invalid when a read file left it empty
    std::string settings;  // as the main window describes them, shown as given
    // Its fields in a snapshots file but the reference mark, as read from a
    // file in this program's column order or as last written: written again
    // as they are, so that a file written whole costs no number formatting.
    // Empty: made anew from the fields above. Whoever changes a snapshot
    // empties it.
    std::string csvFields = {};
};

// b minus a. A value is none when either reading lacks what it is made from:
// the chromaticity (x, y, u′v′), the CCT, the Duv; the lux percentage when
// a's lux is 0.
struct ReadingDifference {
    std::optional<double> dx;
    std::optional<double> dy;
    std::optional<double> duvPrime;  // Δu′v′ = sqrt(Δu′² + Δv′²), u′ = u, v′ = 1.5 v (CIE 1976)
    std::optional<double> dcct;  // kelvin
    std::optional<double> dduv;
    std::optional<double> dluxPercent;  // (lux_b − lux_a) / lux_a · 100
};
ReadingDifference difference(const Measurement& a, const Measurement& b);

// The differences as one line: "Δx +0.0012  Δy −0.0004  Δu′v′ 0.0013  ΔCCT +35 K
// ΔDuv −0.0004  Δlux +1.2 %". x, y, u′v′ and Duv with 4 decimals, the CCT in
// whole kelvin, the lux percentage with 1 decimal; a sign on each difference
// that does not round to 0 (u′v′ has none, being a distance); "–" for a value
// that is not there.
std::string differenceText(const ReadingDifference& d);
// The main window's line: the live reading minus the reference,
// `Δ to "A lamp": ` and then differenceText. Unless includeUnsound, an
// unsound reading (Measurement::valid) is not compared: `Δ to "A lamp": not
// compared, the reading is unsound (saturated)` (or the reference, or both).
std::string referenceDifferenceText(const Snapshot& reference, const Measurement& live,
                                    bool includeUnsound = false);

// Why two readings are not compared while unsound readings are left out:
// "A is unsound (floored)", "A and B are unsound (saturated; dark-channel)",
// named as given; none when both are sound.
std::optional<std::string> unsoundComparison(const Measurement& a, const std::string& aName,
                                             const Measurement& b, const std::string& bName);

// Snapshots as they are kept: the list and which of them is the reference.
struct SnapshotList {
    std::vector<Snapshot> snapshots;
    std::optional<std::size_t> reference;
};

// The CSV header and the whole text (header and one line per snapshot, each
// ending in a newline). Labels and settings are quoted where CSV needs it.
std::string snapshotCsvHeader();
std::string snapshotsCsv(const SnapshotList& list);

// Why a text is not a snapshots file: "line 4: "1,5" in column lux is not a
// number". line is 0 for the empty file.
struct SnapshotCsvError {
    int line = 0;
    std::string text;
};
// Reads a snapshots CSV text. The header names the columns in any order; it
// must have the log's columns and label (taken, settings and reference may be
// missing; other columns are passed over). A measurement log (no label
// column) is refused. Empty lines are passed over.
std::variant<SnapshotList, SnapshotCsvError> readSnapshotsCsv(std::string_view text);

// How a kept file looked when last read or written.
struct FileMark {
    bool exists = false;
    std::int64_t size = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileMark&) const = default;
};

// The snapshots of a run, kept in one CSV file that other copies of the
// program may share. Every change is written at once, under a lock file
// (<file>.lock): the file is read again first when anyone else changed it,
// the change is made to what it holds (a snapshot is found by what it is, its
// reading, time and settings, not by its place in the list), and the file is
// written whole (replaced at once), or, for a new snapshot, one line is
// appended. So two copies lose none of each other's snapshots.
//
// At most kKeptAtMost snapshots are kept in the file and the window: past
// that the oldest (the reference never) are moved to <name>-archive.csv
// beside the file, a snapshots file that import reads, until
// kKeptAfterBound are left; the user is told. A kept file that cannot be
// read is renamed to <file>.bad and never overwritten; the user is told
// through messages, and the list starts empty. A failed write is told once
// until a write succeeds again; the list in memory stays as it is and is
// written with the next change.
class SnapshotStore {
  public:
    static constexpr std::size_t kKeptAtMost = 10000;
    static constexpr std::size_t kKeptAfterBound = 9000;
    // How long a change waits for another copy's.
    static constexpr int kLockWaitMs = 5000;

    // The snapshots kept in a file (none: only while the program runs).
    SnapshotStore(MessageBoxes& messages, QString file);

    const std::vector<Snapshot>& snapshots() const { return list_.snapshots; }
    std::optional<std::size_t> referenceIndex() const { return list_.reference; }
    const Snapshot* reference() const;
    const QString& file() const { return file_; }

    // Adds a snapshot labelled "Snapshot N", N one more than the highest such
    // label kept (or taken this run, or kept by another copy).
    void take(const Measurement& m, const std::string& settings, const QDateTime& when);
    void setLabel(std::size_t index, const std::string& label);
    // Removes the snapshots at these indices (any order, repeats allowed); the
    // reference mark goes with its snapshot.
    void remove(std::vector<std::size_t> indices);
    // Marks one snapshot as the reference, or none.
    void setReference(std::optional<std::size_t> index);
    // Reads the file again when another copy changed it; true when it did.
    bool reload();
    // How many times the list was read again or cut for the archive: while
    // it stays, the list changed only as this store's calls changed it.
    std::uint64_t rereads() const { return rereads_; }
    // How many of those were the file read again; the others moved the
    // oldest to the archive, the last of them the snapshots at these
    // indices (ascending, in the list as it was).
    std::uint64_t loads() const { return loads_; }
    const std::vector<std::size_t>& lastArchived() const { return lastArchived_; }

    // Adds the snapshots of a CSV file after the present ones. Its reference
    // mark is taken only when no snapshot is the reference yet. False, with a
    // message and nothing added, when the file cannot be read or parsed.
    bool importFile(const QString& path);
    // Writes all snapshots to a CSV file; false, with a message, when it cannot.
    bool exportFile(const QString& path);

  private:
    // A snapshot as another copy's list has it: what it is, and which of
    // the snapshots that are the same it is (0 the first).
    struct Identity {
        std::string key;
        int occurrence = 0;
    };
    Identity identityOf(std::size_t index) const;
    std::optional<std::size_t> find(const Identity& id) const;

    void load();
    // Moves the oldest to the archive when there are too many; true when it
    // did (and wrote the file).
    bool bound();
    void write();
    void wrote(const std::string& error);
    // Runs a change under the lock on the file as it is now. apply(keeping)
    // changes the list; it returns true when nothing is left to write (it
    // wrote the change itself, or found nothing to change).
    template <typename Change>
    void change(Change&& apply);
    void countLabels();

    MessageBoxes& messages_;
    QString file_;
    SnapshotList list_;
    int nextNumber_ = 1;
    // False without a file, or when a damaged kept file could not be moved
    // aside.
    bool keep_ = true;
    FileMark mark_;
    // The file has this program's header and ends with a line end.
    bool appendable_ = false;
    // A change is in memory only (its write failed).
    bool unsaved_ = false;
    bool writeFailTold_ = false;
    bool archiveFailTold_ = false;
    std::uint64_t rereads_ = 0;
    std::uint64_t loads_ = 0;
    std::vector<std::size_t> lastArchived_;
};

}  // namespace chroma
