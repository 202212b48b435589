// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The message service as real dialog boxes.

#include "MessageBoxes.h"

class QWidget;

namespace chroma {

class QtMessageBoxes final : public MessageBoxes {
  public:
    // Dialogs are centred on parent (may be null) and take the program's name
    // as their title.
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    MessageAnswer show(const std::string& text, MessageButtons buttons) override;

  private:
    QWidget* parent_;
};

}  // namespace chroma
