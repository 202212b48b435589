// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "DisplaySwitch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QWidget>

#include "ChromaDiagram.h"

namespace chroma {

namespace {

// A diagram's width in the normal window: a window that fills the screen may
// show it larger, but the kept size is that of the normal window. The uv
// picture is drawn in the xy picture's width there, so the window keeps one
// width in every view.
int designWidth(const QWidget* picture) {
    if (const auto* diagram = dynamic_cast<const ChromaDiagram*>(picture))
        return diagram->normalSize().width();
    return picture->width();
}

}  // namespace

DisplaySwitch::DisplaySwitch(QComboBox* cmbDisplay, QCheckBox* cbXyUv, QWidget* frmBars,
                             QWidget* picChroma, QWidget* picUVspace, DisplayEnvironment host)
    : cmbDisplay_(cmbDisplay),
      cbXyUv_(cbXyUv),
      frmBars_(frmBars),
      picChroma_(picChroma),
      picUVspace_(picUVspace),
      host_(std::move(host)) {
    comboConnection_ = QObject::connect(cmbDisplay_, &QComboBox::currentIndexChanged, cmbDisplay_,
                                        [this] { cmbDisplay_Click(); });
    checkConnection_ =
        QObject::connect(cbXyUv_, &QCheckBox::toggled, cbXyUv_, [this] { cbXyUv_Click(); });
}

DisplaySwitch::~DisplaySwitch() {
    QObject::disconnect(comboConnection_);
    QObject::disconnect(checkConnection_);
}

void DisplaySwitch::cmbDisplay_Click() {
    const int index = cmbDisplay_->currentIndex();
    if (index == lastDisplay_)
        return;
    lastDisplay_ = index;
    // Changing the check box runs its handler through its signal; it is run
    // once more here for the case where the value did not change.
    cbXyUv_->setChecked(index == kUv);
    cbXyUv_Click();
}

void DisplaySwitch::cbXyUv_Click() {
    const QSize design = host_.designSize ? host_.designSize() : QSize();
    if (cbXyUv_->isChecked()) {
        cbXyUv_->setText(QStringLiteral("uv"));
        picChroma_->hide();
        if (host_.setKeptSize)
            host_.setKeptSize({design.width() + designWidth(picUVspace_) - designWidth(picChroma_),
                               design.height()});
        picUVspace_->show();
    } else {
        cbXyUv_->setText(QStringLiteral("xy"));
        picUVspace_->hide();
        if (host_.setKeptSize)
            host_.setKeptSize(design);
        picChroma_->show();
    }
    if (cmbDisplay_->currentIndex() == kBars) {
        picChroma_->hide();
        picUVspace_->hide();
        frmBars_->show();
    } else {
        frmBars_->hide();
        cmbDisplay_->setCurrentIndex(cbXyUv_->isChecked() ? kUv : kXy);
        cmbDisplay_Click();
    }
}

}  // namespace chroma
