// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The message service of a headless run: every message goes to a stream
// (standard error), one line each, and is answered OK (a plain message) or
// Cancel (a question), so a run without a screen never waits for a user and
// never confirms anything.

#include <ostream>
#include <string>

#include "MessageBoxes.h"

namespace chroma {

class StreamMessageBoxes final : public MessageBoxes {
  public:
    explicit StreamMessageBoxes(std::ostream& out) : out_(out) {}
    MessageAnswer show(const std::string& text, MessageButtons buttons) override {
        std::string line = text;
        for (char& c : line)
            if (c == '\r' || c == '\n')
                c = ' ';
        out_ << "chroma-meter: " << line << std::endl;
        return unansweredAnswer(buttons);
    }

  private:
    std::ostream& out_;
};

}  // namespace chroma
