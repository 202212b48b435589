// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Finding the card's HID form and exchanging 64-byte reports with it.
//
// Every report the host sends and every reply the card gives is 64 bytes, the
// report ID 1 in byte 0. A reply carries the status in byte 1 (0 success) and
// any data read from byte 2 on.

#include <array>
#include <cstdint>
#include <string>

#include "CardIdentity.h"
#include "CardSettings.h"
#include "HidLink.h"
#include "MessageBoxes.h"

namespace chroma::transport {

// How long the card may take to answer one report.
inline constexpr int kHidReplyTimeoutMs = 6000;
// How much waiting a card may leave unanswered in a row before it counts as
// silent. A card that answers, however slowly, starts this afresh with each
// answer; one that does not answer holds the program for no longer than
// this, whatever the number of transfers and attempts.
inline constexpr int kHidSilenceBudgetMs = 1000;
// While the card is silent, each report is given this long to be answered: a
// card that answers again is noticed at the next transfer, and a card that
// stays silent costs each transfer no more than this.
inline constexpr int kHidSilentWaitMs = 10;

// Shown when a report to the card cannot be written.
inline constexpr const char* kCheckUsbMessage = "Please check USB connection.\ncheckStatus";

class modHID {
  public:
    using Report = std::array<std::uint8_t, link::kHidReportSize>;
    // Failure: the status byte says the card did not carry the report out.
    // Short: a reply that stops before the bytes it must hold. Resumed: the
    // first answer of a card that had been silent. It may be the late answer
    // of an earlier report, so it is dropped (with anything else waiting) and
    // the report is to be sent again.
    enum class Reply { Success, Failure, Short, Timeout, Resumed };
    // Answering: the card answers, or has left less than the silence budget
    // unanswered. Doubtful: it has used the budget up; its reports get only
    // the short wait. Silent: a short wait went unanswered too; the user has
    // been told (once) and the card stays silent until it answers.
    enum class Silence { Answering, Doubtful, Silent };

    modHID(link::HidLink& link, MessageBoxes& messages, std::uint16_t vendorId = cardVendorId());

    // The card's USB vendor identifier (a setting; product 0x2019 goes with it).
    void setVendorId(std::uint16_t vendorId) { vendorId_ = vendorId; }
    std::uint16_t vendorId() const { return vendorId_; }

    // How long awaitReply waits; kHidReplyTimeoutMs unless a test says less.
    void setReplyTimeoutMs(int ms) { replyTimeoutMs_ = ms; }

    // Closes what is open, then opens the first present card. While the last
    // answer to the connection message was Retry and no card is there, the
    // message is shown again, until a card is found or the user cancels.
    // Returns the device-open flag.
    bool discover();
    void closeAll();
    bool deviceOpen() const { return deviceOpen_; }
    int retryBudget() const { return retryBudget_; }
    // How many times discovery has opened a card: it grows when a card that
    // went away is found again (its sensor then starts from power-on).
    std::uint32_t openings() const { return openings_; }

    // The report buffer, used for both directions.
    Report& report() { return report_; }
    const Report& report() const { return report_; }
    // Zeroes the buffer and puts the report ID in byte 0.
    void clearReport();

    // Writes the buffer as one report; false when the write fails.
    bool writeReport();

    // Waits for one reply into the buffer (zeroed first), at most the reply
    // timeout and no longer than what is left of the silence budget, or the
    // short wait while the card is not answering. Success when its status
    // byte is 0 and it holds minBytes; Failure when its status byte is not
    // 0, Short when it is 0 (or missing) but the reply stops early.
    Reply awaitReply(int minBytes = 2);

    // Whether the card answers, and how often a card that had stopped
    // answering answered again (what was set in its chips may have been lost
    // meanwhile: it may have been reset).
    Silence silence() const { return silence_; }
    std::uint32_t recoveries() const { return recoveries_; }
    // How often a reply was found waiting while the card answered and no
    // report was waiting for one. Replies carry nothing that ties them to
    // their report, so a reply too many means the replies have slipped: a
    // report before it took an earlier report's answer (a late success
    // passing for a refusal, or a read's data for another register's), and
    // what the last transfers were told of the card cannot be trusted.
    std::uint32_t strayReplies() const { return strayReplies_; }
    // A reply the card left unanswered matters to the user (the answer of a
    // microcontroller command): asks to check the connection, as when the
    // card turns silent, unless the user was told already since the card
    // last answered. Retry runs discovery again.
    void tellSilent();

    // The microcontroller's own commands (HidCommands.h). Each fills the
    // buffer with its report and writes it, returning whether the write
    // succeeded; a port other than 0 to 2 writes nothing.
    bool writeClockQuery();
    bool writeClockDivider(std::uint8_t divider);
    bool writePort(int port, std::uint8_t data);
    bool writePortRead();

    // Discards replies already waiting, waiting waitMs for each. A reply from
    // a card that was silent counts as the card answering again; one from a
    // card that was answering is a stray (strayReplies).
    void flushInput(int waitMs = 1);
    // After a report whose reply did not come in time: its answer may still
    // come, and is dropped as expected, not as a stray.
    void dropLateReply(int waitMs = 1);

    // After a report write of the microcontroller commands: when the write
    // failed, asks the user to check the connection; Retry runs discovery
    // again, Cancel returns.
    void checkConnection(bool writeSucceeded);

    MessageAnswer lastAnswer() const { return lastAnswer_; }

  private:
    // Reads and drops what is waiting; how many replies it dropped.
    int drain(int waitMs);

    link::HidLink& link_;
    MessageBoxes& messages_;
    std::uint16_t vendorId_;
    int replyTimeoutMs_ = kHidReplyTimeoutMs;
    int silenceBudgetMs_ = kHidSilenceBudgetMs;
    int silentWaitMs_ = kHidSilentWaitMs;
    // Waiting left unanswered since the card last answered (a read that times
    // out has waited its whole timeout, so this is time).
    int unansweredMs_ = 0;
    Silence silence_ = Silence::Answering;
    std::uint32_t recoveries_ = 0;
    std::uint32_t strayReplies_ = 0;
    bool deviceOpen_ = false;
    int retryBudget_ = 0;
    std::uint32_t openings_ = 0;
    Report report_{};
    MessageAnswer lastAnswer_ = MessageAnswer::Cancel;
};

}  // namespace chroma::transport
