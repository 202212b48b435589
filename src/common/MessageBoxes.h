// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The one message service of the program. Every message box goes through it:
// the window layer shows a real dialog, tests and headless runs use
// ScriptedMessageBoxes, which records what would have been shown and answers
// from a script.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace chroma {

// Ok: a message to take note of. RetryCancel: a failure the user may try
// again. OkCancel: a question before something that cannot be undone; Cancel
// is the safe answer.
enum class MessageButtons { Ok, RetryCancel, OkCancel };
enum class MessageAnswer { Ok, Retry, Cancel };

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // Shows text with the given buttons and returns the button pressed.
    virtual MessageAnswer show(const std::string& text, MessageButtons buttons) = 0;
};

// The answer of a box nobody answers (a headless run, a script run dry): OK
// where OK is the only button, else Cancel.
constexpr MessageAnswer unansweredAnswer(MessageButtons buttons) {
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

// Records every message and answers from a queue of scripted answers. With the
// queue empty an OK box answers Ok, and a Retry/Cancel or OK/Cancel box answers
// Cancel, so a headless run never loops on Retry and never confirms a question
// nobody asked to confirm.
class ScriptedMessageBoxes final : public MessageBoxes {
  public:
    struct Shown {
        std::string text;
        MessageButtons buttons;
    };

    MessageAnswer show(const std::string& text, MessageButtons buttons) override {
        shown_.push_back({text, buttons});
        if (!answers_.empty()) {
            const MessageAnswer answer = answers_.front();
            answers_.pop_front();
            return answer;
        }
        return unansweredAnswer(buttons);
    }

    // Queues the answers of the next boxes, in order.
    void answer(MessageAnswer next, std::size_t times = 1) {
        for (std::size_t i = 0; i < times; ++i)
            answers_.push_back(next);
    }

    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (const Shown& s : shown_)
            result.push_back(s.text);
        return result;
    }
    void clear() { shown_.clear(); }

  private:
    std::deque<MessageAnswer> answers_;
    std::vector<Shown> shown_;
};

}  // namespace chroma
