// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// What a record needs of the editor's text box: its whole text, read and
// replaced. The editor binds real text boxes; tests bind a plain string.

#include <string>

namespace chroma {

class TextHolder {
  public:
    virtual ~TextHolder() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
};

class StringTextHolder final : public TextHolder {
  public:
    std::string text() const override { return text_; }
    void setText(const std::string& text) override { text_ = text; }

  private:
    std::string text_;
};

}  // namespace chroma
