// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Which display the main window shows in its graph area: the bar graphs
// (frmBars), the xy diagram (picChroma) or the uv diagram (picUVspace), as
// chosen in cmbDisplay ("uv", "xy", "Bars") and the hidden check box cbXyUv
// (checked: uv). A uv picture wider than the xy one would widen the window's
// kept width by the difference while it is shown; the main window draws it
// in the xy picture's width, so the width stays.
//
// Setting one of the two controls from code runs its handler, as a user's
// change does; lastDisplay stops the two handlers from calling each other
// without end.

#include <QMetaObject>
#include <QSize>
#include <functional>

class QCheckBox;
class QComboBox;
class QWidget;

namespace chroma {

// What the switch needs of the main window.
struct DisplayEnvironment {
    // The window's size when it was laid out at load (the "design" size).
    std::function<QSize()> designSize;
    // Makes this the window's kept size and applies it.
    std::function<void(const QSize&)> setKeptSize;
};

class DisplaySwitch {
  public:
    // Connects to the two controls' change signals.
    DisplaySwitch(QComboBox* cmbDisplay, QCheckBox* cbXyUv, QWidget* frmBars, QWidget* picChroma,
                  QWidget* picUVspace, DisplayEnvironment host);
    ~DisplaySwitch();
    DisplaySwitch(const DisplaySwitch&) = delete;
    DisplaySwitch& operator=(const DisplaySwitch&) = delete;

    static constexpr int kUv = 0;
    static constexpr int kXy = 1;
    static constexpr int kBars = 2;

    void cmbDisplay_Click();
    void cbXyUv_Click();

    int lastDisplay() const { return lastDisplay_; }

  private:
    QComboBox* cmbDisplay_;
    QCheckBox* cbXyUv_;
    QWidget* frmBars_;
    QWidget* picChroma_;
    QWidget* picUVspace_;
    DisplayEnvironment host_;
    int lastDisplay_ = 0;
    QMetaObject::Connection comboConnection_;
    QMetaObject::Connection checkConnection_;
};

}  // namespace chroma
