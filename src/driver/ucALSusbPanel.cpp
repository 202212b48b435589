// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The device configuration panel: choosing the sensor chip and its settings by
// hand. The library lists what each chip offers; the panel turns the lists
// into combo boxes and shows toggles and scroll bars for the chip's features.
// Which frames show follows the chip table (ChipTable.h), not part numbers:
//   x03  two-channel parts (sleep, interrupt logic);
//   x01  single-channel parts with an IR drive frequency (resolution,
//        ambient rejection, frequency);
//   x07  the offset frame: single-channel parts with IR compensation, and
//        two-channel parts with three or more IR drive steps away from
//        address 0x72. Its proximity offset shows when the chip has one, up
//        to the field's largest value.
// A chip without an interrupt flag is not polled.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "ucALSusb.h"

namespace chroma {

namespace {

// Positions were designed in twips; 15 twips make a pixel.
constexpr int px(int twips) {
    // Integer division drops the remainder: 1815 twips give 121 pixels, 100 would give 6.
    return twips / 15;
}

// 121 pixels: a row that starts at 4 and is 113 wide, or a box at 44 that is 73 wide, ends at 117
// and leaves a margin of 4.
constexpr int kPanelWidth = px(1815);
constexpr int kDeviceHeight = px(5700);
// The x01 frame starts at pixel 184 and x03 at 176, so they share an area; showPartFrames shows at
// most one of them. The x07 frame runs from 280 to 360, inside the device frame's 380.
constexpr int kTopX01 = px(2760);
constexpr int kTopX03 = px(2640);
constexpr int kTopX07 = px(4200);
constexpr int kPollMs = 100;

// A proximity offset whose failure is not shown (the value a probe for the
// chip's largest offset would ask for).
constexpr std::int32_t kProbeOffset = 1000;
// At this address the two-channel parts have no offset frame.
constexpr std::int32_t kNoOffsetAddress = 0x72;

// Makes a child widget, which its parent deletes. The object name is needed, not decoration:
// panelWidget finds widgets by it.
template <typename W>
W* make(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    // The branch is chosen at compile time, since a group box has setTitle but no setText, and
    // combo boxes and scroll bars have neither; the caption passed for those two is ignored.
    if constexpr (std::is_same_v<W, QGroupBox>)
        widget->setTitle(caption);
    else if constexpr (!std::is_same_v<W, QComboBox> && !std::is_same_v<W, QScrollBar>)
        widget->setText(caption);
    widget->setGeometry(x, y, w, h);
    return widget;
}

QGroupBox* frame(QWidget* parent, const char* name, const char* caption, int y, int h) {
    QGroupBox* box =
        make<QGroupBox>(parent, name, QString::fromLatin1(caption), 0, y, kPanelWidth, h);
    box->setFlat(true);  // no border
    return box;
}

// Each combo is 20 pixels high. The editable ones are the IR drive and sleep boxes, whose lists
// are loaded with textFirst.
QComboBox* combo(QWidget* parent, const char* name, int x, int y, int w, bool editable = false) {
    QComboBox* c = make<QComboBox>(parent, name, {}, x, y, w, 20);
    c->setEditable(editable);
    return c;
}

QString text(std::int32_t v) {
    return QString::number(v);
}

}  // namespace

// ---- widgets kept until made ---------------------------------------------------------

namespace panel {

// Before the widget exists the opposite of the request is kept, so that the default false stands
// for a new widget's usual state. Once it exists the flags are left alone and the widget holds the
// state.
void KeptWidget::setVisible(bool on) {
    if (widget_ != nullptr)
        widget_->setVisible(on);
    else
        hidden_ = !on;
}

void KeptWidget::setEnabled(bool on) {
    if (widget_ != nullptr)
        widget_->setEnabled(on);
    else
        disabled_ = !on;
}

// Only a departure from the default needs a call. A child hidden explicitly before its parent is
// shown stays hidden when the parent appears, which is how a frame hidden while kept stays out of
// sight.
void KeptWidget::adopt(QWidget* widget) {
    widget_ = widget;
    if (hidden_)
        widget->setVisible(false);
    if (disabled_)
        widget->setEnabled(false);
}

void KeptLabel::setText(const QString& text) {
    if (label_ != nullptr)
        label_->setText(text);
    else
        text_ = text;
}

// An empty optional means that no text was ever set, and the label keeps the caption it was made
// with; an empty string that was set does replace it.
void KeptLabel::adopt(QLabel* label) {
    KeptWidget::adopt(label);
    label_ = label;
    if (text_)
        label->setText(*text_);
}

bool KeptButton::isChecked() const {
    return button_ != nullptr ? button_->isChecked() : checked_;
}

void KeptButton::setChecked(bool on) {
    if (button_ != nullptr)
        button_->setChecked(on);
    else
        checked_ = on;
}

void KeptButton::setText(const QString& text) {
    if (button_ != nullptr)
        button_->setText(text);
    else
        text_ = text;
}

// Takes over the kept text and tick without running a handler. If setPolling(true) came before the
// widgets were made, the box arrives ticked and reading "Poll", and cbPoll_Click, which already
// started the timer, does not run again.
void KeptButton::adopt(QAbstractButton* button) {
    KeptWidget::adopt(button);
    button_ = button;
    const QSignalBlocker quiet(button);
    if (text_)
        button->setText(*text_);
    // A new button is not ticked.
    if (checked_)
        button->setChecked(true);
}

// Until the box is made, this class copies the QComboBox behaviour the panel relies on, so loading
// code works the same in both states.
int KeptCombo::count() const {
    return combo_ != nullptr ? combo_->count() : static_cast<int>(items_.size());
}

int KeptCombo::currentIndex() const {
    return combo_ != nullptr ? combo_->currentIndex() : current_;
}

// Both ways compare the whole text and give -1 when it is absent, which selectEntry takes as a
// refusal.
int KeptCombo::findText(const QString& text) const {
    return combo_ != nullptr ? combo_->findText(text, Qt::MatchExactly)
                             : static_cast<int>(items_.indexOf(text));
}

void KeptCombo::clear() {
    if (combo_ != nullptr) {
        combo_->clear();
        return;
    }
    // An editable box loses its text with its current entry.
    if (current_ >= 0)
        editText_.clear();
    // Text typed with no current entry survives the clearing, as the check above requires a
    // current one.
    items_.clear();
    current_ = -1;
}

void KeptCombo::addItem(const QString& text) {
    if (combo_ != nullptr) {
        combo_->addItem(text);
        return;
    }
    items_.append(text);
    // The first entry of an empty box becomes its current one.
    if (current_ < 0 && items_.size() == 1)
        setCurrentIndex(0);
}

void KeptCombo::setCurrentIndex(int index) {
    if (combo_ != nullptr) {
        combo_->setCurrentIndex(index);
        return;
    }
    // With three entries, index 2 is taken while 3 or -1 leaves no current entry.
    current_ = index >= 0 && index < items_.size() ? index : -1;
    // An editable box shows the current entry's text, or none.
    editText_ = current_ >= 0 ? items_[current_] : QString();
}

void KeptCombo::setEditText(const QString& text) {
    if (combo_ != nullptr)
        combo_->setEditText(text);
    else
        editText_ = text;
}

// The order matters. Adding entries to an empty box selects the first, so the kept index is set
// afterwards, even when it is -1; that in turn rewrites the edit line, so the kept text goes in
// last. A sleep box still without entries thus shows its starting "800".
void KeptCombo::adopt(QComboBox* combo) {
    KeptWidget::adopt(combo);
    combo_ = combo;
    const QSignalBlocker quiet(combo);
    combo->addItems(items_);
    combo->setCurrentIndex(current_);
    if (combo->isEditable())
        combo->setEditText(editText_);
}

int KeptScrollBar::value() const {
    return bar_ != nullptr ? bar_->value() : value_;
}

// A kept value is clamped as a real scroll bar would do it, so value() gives the same answer
// before and after the bar is made.
void KeptScrollBar::setValue(int value) {
    if (bar_ != nullptr)
        bar_->setValue(value);
    else
        value_ = std::clamp(value, minimum_, maximum_);
}

void KeptScrollBar::setMaximum(int maximum) {
    if (bar_ != nullptr) {
        bar_->setMaximum(maximum);
        return;
    }
    // The value stays within the range.
    maximum_ = maximum;
    // A maximum below the minimum pulls the minimum down with it, which keeps the bounds valid for
    // std::clamp. With a range of 0 to 32767 and a value of 300, a new maximum of 127 leaves the
    // value at 127.
    minimum_ = std::min(minimum_, maximum);
    value_ = std::clamp(value_, minimum_, maximum_);
}

// The range must go in before the value: a new bar runs from 0 to 99 and would cut a kept value of
// 200 to 99. Signals are blocked so that taking over the value writes nothing to the chip.
void KeptScrollBar::adopt(QScrollBar* bar) {
    KeptWidget::adopt(bar);
    bar_ = bar;
    const QSignalBlocker quiet(bar);
    bar->setRange(minimum_, maximum_);
    bar->setValue(value_);
}

}  // namespace panel

// ---- making the panel -----------------------------------------------------------------

void ucALSusb::preparePanel() {
    // Runs in the constructor, before any widget of the panel exists. What is set here is either
    // the panel's own or kept for later.
    setObjectName(QStringLiteral("ucALSusb"));
    setFixedWidth(kPanelWidth);
    setMinimumHeight(kDeviceHeight);
    // The timer is made now rather than with the widgets, so polling can run on a panel that was
    // never shown. It stays stopped until cbPoll_Click starts it.
    tmrPoll_ = new QTimer(this);
    tmrPoll_->setObjectName(QStringLiteral("tmrPoll"));
    tmrPoll_->setInterval(kPollMs);
    connect(tmrPoll_, &QTimer::timeout, this, [this] { tmrPoll_Timer(); });
    // The address options wait for the host window's handle.
    for (std::size_t i = 1; i < optAddr_.size(); ++i)
        optAddr_[i].setEnabled(false);
    cmbSleep_.setEditText(QStringLiteral("800"));
}

// Safe to repeat: the first step of buildPanel adopts the device frame, and from then on
// panelBuilt() is true. Qt leaves children added to a visible parent hidden until they are shown,
// hence the last step.
void ucALSusb::ensurePanel() {
    if (panelBuilt())
        return;
    buildPanel();
    layoutPanel();
    // Made while the panel is in sight: shown with it.
    if (isVisible())
        frmDevice_.widget()->show();
}

void ucALSusb::showEvent(QShowEvent* event) {
    ensurePanel();
    QWidget::showEvent(event);
}

// Each widget is made, then adopts what was kept for it, and the handlers are connected at the
// end, so that handing over state sends no setting to the chip. The device frame comes first
// because the others are its children and are disabled with it.
void ucALSusb::buildPanel() {
    frmDevice_.adopt(frame(this, "frmDevice", "Device", 0, kDeviceHeight));
    QWidget* device = frmDevice_.widget();
    cmbDevice_.adopt(combo(device, "cmbDevice", 4, 16, kPanelWidth - 8));

    // These captions pair with kOptionAddress by index, "88" with 0x88 and so on; a change to one
    // array needs the same change in the other.
    static constexpr std::array<const char*, 5> kAddrCaption{"None", "88", "8A", "8C", "72"};
    addressGroup_ = new QButtonGroup(this);
    for (std::size_t i = 0; i < optAddr_.size(); ++i) {
        const std::string name = "optAddr_" + std::to_string(i);
        // Three options to a row: option 4 lands at x 42, y 55.
        const int x = 4 + static_cast<int>(i % 3) * 38;
        const int y = 38 + static_cast<int>(i / 3) * 17;
        auto* option = make<QRadioButton>(device, name.c_str(),
                                          QString::fromLatin1(kAddrCaption[i]), x, y, 38, 17);
        // The group makes the options exclusive, so ticking one in markAddressOption clears the
        // others.
        addressGroup_->addButton(option, kOptionAddress[i]);
        optAddr_[i].adopt(option);
        // The clicked signal comes from the user only, not from setChecked. Marking an address the
        // control has just reported therefore does not set that address again.
        connect(option, &QRadioButton::clicked, this,
                [this, i] { optAddr_Click(static_cast<int>(i)); });
    }
    cmdConversionTime_.adopt(make<QPushButton>(device, "cmdConversionTime",
                                               QStringLiteral("Conv. = 0 ms"), 4, 74, 113, 20));

    fmBoth_ = frame(device, "fmBoth", "Both", 96, 80);
    cbPoll_.adopt(make<QCheckBox>(fmBoth_, "cbPoll", QStringLiteral("nPoll"), 4, 0, 56, 16));
    optInt_.adopt(make<QRadioButton>(fmBoth_, "optInt", QStringLiteral("Int"), 64, 0, 50, 16));
    // Channel 0 gets the column at x 2, channel 1 the one at x 62. The digit at the end of each
    // object name is the channel.
    for (std::size_t ch = 0; ch < 2; ++ch) {
        const int x = 2 + static_cast<int>(ch) * 60;
        const std::string n = std::to_string(ch);
        lblEnable_[ch] = make<QLabel>(fmBoth_, ("lblEnable_" + n).c_str(),
                                      QString::fromStdString("Chan" + n + ":"), x, 16, 58, 12);
        cbEnable_[ch].adopt(make<QCheckBox>(fmBoth_, ("cbEnable_" + n).c_str(),
                                            QStringLiteral("Enabled"), x, 28, 58, 14));
        lblIntPersist_[ch] =
            make<QLabel>(fmBoth_, ("lblIntPersist_" + n).c_str(),
                         QString::fromStdString("IntPersist" + n + ":"), x, 42, 58, 12);
        cmbIntPersist_[ch].adopt(combo(fmBoth_, ("cmbIntPersist_" + n).c_str(), x, 54, 56));
    }
    lblRange_ = make<QLabel>(device, "lblRange", QStringLiteral("Range:"), 4, 178, 40, 16);
    cmbRange_.adopt(combo(device, "cmbRange", 44, 176, 73));
    // Kept as a widget, unlike the range label, because loadInputSelect may hide it before it is
    // made.
    lblInputSelect_.adopt(
        make<QLabel>(device, "lblInputSelect", QStringLiteral("Input:"), 4, 200, 40, 16));
    cmbInputSelect_.adopt(combo(device, "cmbInputSelect", 44, 198, 73));
    lblIrdr_.adopt(make<QLabel>(device, "lblIrdr", QStringLiteral("Irdr:"), 4, 222, 40, 16));
    cmbIrdr_.adopt(combo(device, "cmbIrdr", 44, 220, 73, true));

    frmX01_.adopt(frame(device, "frmX01", "x01", kTopX01, 60));
    QWidget* x01 = frmX01_.widget();
    lblResolution_ = make<QLabel>(x01, "lblResolution", QStringLiteral("Res:"), 4, 2, 36, 16);
    cmbResolution_.adopt(combo(x01, "cmbResolution", 44, 0, 73));
    cbProxAmbRej_.adopt(
        make<QCheckBox>(x01, "cbProxAmbRej", QStringLiteral("AmbRej: ON"), 4, 22, 113, 16));
    cbIrdrFreq_.adopt(
        make<QCheckBox>(x01, "cbIrdrFreq", QStringLiteral("Freq: DC"), 4, 40, 113, 16));

    frmX03_.adopt(frame(device, "frmX03", "x03", kTopX03, 44));
    QWidget* x03 = frmX03_.widget();
    lblSleep_ = make<QLabel>(x03, "lblSleep", QStringLiteral("Sleep:"), 4, 2, 40, 16);
    cmbSleep_.adopt(combo(x03, "cmbSleep", 44, 0, 73, true));
    cbIntLogic_.adopt(
        make<QCheckBox>(x03, "cbIntLogic", QStringLiteral("IntLogic: OR"), 4, 22, 113, 16));

    frmX07_.adopt(frame(device, "frmX07", "Frame1", kTopX07, 80));
    fmProxOffset_.adopt(frame(frmX07_.widget(), "fmProxOffset", "Prox Offset", 0, 38));
    // Setting the orientation does not touch the range; that comes from adopt, which brings the
    // chip's maximum if one was already chosen and the design maximum otherwise.
    auto* offset = make<QScrollBar>(fmProxOffset_.widget(), "hscrProxOffset", {}, 4, 18, 80, 16);
    offset->setOrientation(Qt::Horizontal);
    hscrProxOffset_.adopt(offset);
    lblProxOffset_.adopt(
        make<QLabel>(fmProxOffset_.widget(), "lblProxOffset", QStringLiteral("0"), 88, 18, 30, 16));
    fmIRcomp_ = frame(frmX07_.widget(), "fmIRcomp", "IR Comp", 40, 38);
    auto* comp = make<QScrollBar>(fmIRcomp_, "hscrIRcomp", {}, 4, 18, 80, 16);
    comp->setOrientation(Qt::Horizontal);
    hscrIRcomp_.adopt(comp);
    lblIRcomp_.adopt(make<QLabel>(fmIRcomp_, "lblIRcomp", QStringLiteral("0"), 88, 18, 30, 16));

    // Handlers: a change made by code with its signals blocked runs none.
    const auto onIndex = [this](QComboBox* c, void (ucALSusb::*handler)()) {
        // An index of -1 means that no entry is current, and there is nothing to send. The signal
        // comes only on a change, so picking the current entry again runs no handler.
        connect(c, &QComboBox::currentIndexChanged, this, [this, handler](int index) {
            if (index >= 0)
                (this->*handler)();
        });
    };
    onIndex(cmbDevice_.combo(), &ucALSusb::cmbDevice_Click);
    onIndex(cmbRange_.combo(), &ucALSusb::cmbRange_Click);
    onIndex(cmbInputSelect_.combo(), &ucALSusb::cmbInputSelect_Click);
    onIndex(cmbResolution_.combo(), &ucALSusb::cmbResolution_Click);
    onIndex(cmbIrdr_.combo(), &ucALSusb::cmbIrdr_Click);
    onIndex(cmbSleep_.combo(), &ucALSusb::cmbSleep_Click);
    for (int ch = 0; ch < 2; ++ch) {
        const auto c = static_cast<std::size_t>(ch);
        // The channel is captured by value, since the connection outlives the loop.
        connect(cmbIntPersist_[c].combo(), &QComboBox::currentIndexChanged, this,
                [this, ch](int index) {
                    if (index >= 0)
                        cmbIntPersist_Click(ch);
                });
        // The toggled signal fires for clicks and for setChecked alike, which is why setCheck
        // blocks it before it calls the handler itself.
        connect(cbEnable_[c].button(), &QAbstractButton::toggled, this,
                [this, ch] { cbEnable_Click(ch); });
    }
    connect(cbIntLogic_.button(), &QAbstractButton::toggled, this, [this] { cbIntLogic_Click(); });
    connect(cbIrdrFreq_.button(), &QAbstractButton::toggled, this, [this] { cbIrdrFreq_Click(); });
    connect(cbProxAmbRej_.button(), &QAbstractButton::toggled, this,
            [this] { cbProxAmbRej_Click(); });
    connect(cbPoll_.button(), &QAbstractButton::toggled, this, [this] { cbPoll_Click(); });
    connect(cmdConversionTime_.button(), &QAbstractButton::clicked, this,
            [this] { cmdConversionTime_Click(); });
    // The signal also fires when a new maximum cuts the value; code that moves these bars from
    // chip data blocks it, or the value would be written straight back.
    connect(offset, &QScrollBar::valueChanged, this, [this] { hscrProxOffset_Change(); });
    connect(comp, &QScrollBar::valueChanged, this, [this] { hscrIRcomp_Change(); });
}

void ucALSusb::layoutPanel() {
    QWidget* device = frmDevice_.widget();
    device->setFixedWidth(kPanelWidth);
    // This is 0, as frame() places a frame at x 0, so the part frames start at the device frame's
    // left edge.
    const int left = device->x();
    frmX01_.widget()->move(left, kTopX01);
    frmX03_.widget()->move(left, kTopX03);
    frmX07_.widget()->move(left, kTopX07);
}

// Adds the control's error text to the name of the failed step. Callers use it directly after the
// call that failed.
void ucALSusb::panelMessage(const std::string& prefix) {
    limitedMessage(prefix + getError());
}

// Shows an index read from the library without sending it back. One outside the list selects
// nothing: with four entries, index 4 becomes -1. A box not made yet gives the blocker a null
// pointer, which Qt accepts.
void ucALSusb::selectQuietly(panel::KeptCombo& c, int index) {
    const QSignalBlocker quiet(c.combo());
    c.setCurrentIndex(index >= 0 && index < c.count() ? index : -1);
}

void ucALSusb::setCheck(panel::KeptButton& box, bool ticked, const std::function<void()>& handler) {
    {
        // The inner scope ends the blocking before the handler runs. Without the blocker a changed
        // tick would run the handler twice, once by signal and once by the call below; the call is
        // needed because an unchanged tick still has to refresh the caption.
        const QSignalBlocker quiet(box.button());
        box.setChecked(ticked);
    }
    handler();
}

// ---- lists ----------------------------------------------------------------------

void ucALSusb::loadDevice() {
    // Only fills and selects; cmbDevice_Click does not run, so no chip is set up and ready_ stays
    // false.
    std::int32_t n = 0;
    if (dGetNdevice(n) != 0) {
        panelMessage("LoadDevice: ");
        return;
    }
    // Room for the library's answer, in which the names are separated by null characters.
    std::string buffer(2048, ' ');
    if (dGetDeviceList(buffer) != 0) {
        panelMessage("LoadDevice: ");
        return;
    }
    {
        const QSignalBlocker quiet(cmbDevice_.combo());
        cmbDevice_.clear();
        std::size_t at = 0;
        for (std::int32_t i = 0; i < n && at < buffer.size(); ++i) {
            // A missing terminator makes find return npos, and the name then runs to the buffer's
            // end. "AB\0C\0" gives "AB" from 0 to 2, then "C" from 3 to 4. The count n stops the
            // loop before the unused rest of the buffer becomes an entry.
            const std::size_t end = std::min(buffer.find('\0', at), buffer.size());
            cmbDevice_.addItem(QString::fromStdString(buffer.substr(at, end - at)));
            at = end + 1;
        }
    }
    // Starts from the box's own entry, which is 0 as soon as one name was added.
    std::int32_t index = cmbDevice_.currentIndex();
    if (dGetDevice(index) != 0) {
        panelMessage("LoadDevice: ");
        return;
    }
    selectQuietly(cmbDevice_, index);
}

bool ucALSusb::loadNumbers(panel::KeptCombo& c, const std::string& prefix,
                           const std::function<std::int32_t(std::int32_t&)>& count,
                           const std::function<std::int32_t(std::span<std::int32_t>)>& values,
                           const std::function<std::int32_t(std::int32_t&)>& current,
                           bool textFirst, bool rebuild) {
    // Count and values are both fetched before the box is cleared, so a failure in either leaves
    // the old entries in place. Entries go in by the library's order: entry i is the library's
    // index i, and the click handlers send the position back on that footing.
    if (rebuild) {
        std::int32_t n = 0;
        if (count(n) != 0) {
            panelMessage(prefix);
            return false;
        }
        // A negative count is taken as an empty list, since the cast to an unsigned size would
        // otherwise ask for a huge one.
        std::vector<std::int32_t> list(static_cast<std::size_t>(std::max<std::int32_t>(n, 0)));
        if (values(list) != 0) {
            panelMessage(prefix);
            return false;
        }
        const QSignalBlocker quiet(c.combo());
        c.clear();
        for (std::int32_t v : list)
            c.addItem(text(v));
        // A first choice that stands only if reading the current index fails; otherwise
        // selectQuietly below replaces the entry and, in an editable box, its text.
        if (textFirst)
            c.setEditText(list.empty() ? QString() : text(list.front()));
        else
            c.setCurrentIndex(c.count() > 0 ? 0 : -1);
    }
    std::int32_t index = 0;
    if (current(index) != 0) {
        panelMessage(prefix);
        return false;
    }
    selectQuietly(c, index);
    return true;
}

void ucALSusb::loadRange(std::int32_t ch) {
    // Outside the update that follows a device choice rebuild_ is false, and only the current
    // entry is read again. The same holds for the resolution and persistence lists.
    loadNumbers(
        cmbRange_, "LoadRange: ", [&](std::int32_t& n) { return dGetNrange(ch, n); },
        [&](std::span<std::int32_t> l) { return dGetRangeList(ch, l); },
        [&](std::int32_t& i) { return dGetRange(ch, i); }, false, rebuild_);
}

void ucALSusb::loadResolution(std::int32_t ch) {
    loadNumbers(
        cmbResolution_, "LoadResolution: ", [&](std::int32_t& n) { return dGetNresolution(ch, n); },
        [&](std::span<std::int32_t> l) { return dGetResolutionList(ch, l); },
        [&](std::int32_t& i) { return dGetResolution(ch, i); }, false, rebuild_);
}

void ucALSusb::loadIntPersist(std::int32_t ch) {
    // Masking with 1 keeps the index within the two boxes; the library still gets the channel as
    // given.
    loadNumbers(
        cmbIntPersist_[static_cast<std::size_t>(ch & 1)],
        "LoadIntPersist: ", [&](std::int32_t& n) { return dGetNintPersist(ch, n); },
        [&](std::span<std::int32_t> l) { return dGetIntPersistList(ch, l); },
        [&](std::int32_t& i) { return dGetIntPersist(ch, i); }, false, rebuild_);
}

void ucALSusb::loadSleep() {
    // Always rebuilt.
    loadNumbers(
        cmbSleep_, "LoadSleep: ", [&](std::int32_t& n) { return dGetNsleep(n); },
        [&](std::span<std::int32_t> l) { return dGetSleepList(l); },
        [&](std::int32_t& i) { return dGetSleep(i); }, true, true);
}

void ucALSusb::loadIrdr() {
    if (rebuild_) {
        // The count is read here first, because zero steps is a valid answer that hides the
        // controls rather than an error.
        std::int32_t n = 0;
        if (dGetNirdr(n) != 0) {
            panelMessage("LoadIrdr: ");
            return;
        }
        // A chip without IR drive: its controls go and later updates skip it.
        const bool has = n > 0;
        cmbIrdr_.setVisible(has);
        lblIrdr_.setVisible(has);
        // On a two-channel part these boxes are left alone, as their frame x01 is hidden anyway.
        if (!twoChannel_) {
            cbIrdrFreq_.setVisible(has);
            cbProxAmbRej_.setVisible(has);
        }
        noIrdr_ = !has;
        if (!has)
            return;
    }
    const bool loaded = loadNumbers(
        cmbIrdr_, "LoadIrdr: ", [&](std::int32_t& c) { return dGetNirdr(c); },
        [&](std::span<std::int32_t> l) { return dGetIrdrList(l); },
        [&](std::int32_t& i) { return dGetIrdr(i); }, true, rebuild_);
    // A failed re-read turns IR drive off for later updates; with polling on, the same error would
    // otherwise come back at each tick. Choosing a device clears the flag.
    if (!loaded && !rebuild_)
        noIrdr_ = true;
}

void ucALSusb::loadInputSelect(std::int32_t ch) {
    const std::string prefix = "LoadInputSelect: ";
    // These entries are names, not numbers, so loadNumbers cannot serve; the steps are the same,
    // with the text split as in loadDevice. One input is enough to show the box.
    if (rebuild_) {
        std::int32_t n = 0;
        if (dGetNinputSelect(ch, n) != 0) {
            panelMessage(prefix);
            return;
        }
        cmbInputSelect_.setVisible(n >= 1);
        lblInputSelect_.setVisible(n >= 1);
        std::string buffer(2048, ' ');
        if (dGetInputSelectList(ch, buffer) != 0) {
            panelMessage(prefix);
            return;
        }
        const QSignalBlocker quiet(cmbInputSelect_.combo());
        cmbInputSelect_.clear();
        std::size_t at = 0;
        for (std::int32_t i = 0; i < n && at < buffer.size(); ++i) {
            const std::size_t end = std::min(buffer.find('\0', at), buffer.size());
            cmbInputSelect_.addItem(QString::fromStdString(buffer.substr(at, end - at)));
            at = end + 1;
        }
        // The first entry stands in until the chip's own index is read below.
        cmbInputSelect_.setCurrentIndex(cmbInputSelect_.count() > 0 ? 0 : -1);
    }
    std::int32_t index = 0;
    if (dGetInputSelect(ch, index) != 0) {
        panelMessage(prefix);
        return;
    }
    selectQuietly(cmbInputSelect_, index);
}

// ---- device selection and update -------------------------------------------------

void ucALSusb::cmbDevice_Click() {
    // Must come before processEvents, which can deliver a waiting poll tick: update() then returns
    // at once instead of reading a chip that is being changed. It also stays false if any step
    // below fails, so polling does nothing until a device is set up.
    ready_ = false;
    cmdConversionTime_.setText(QStringLiteral("Conv. = 0ms"));
    // Lets the reset caption be painted before the calls to the chip begin.
    QCoreApplication::processEvents();

    if (!control_->chooseDevice(cmbDevice_.currentIndex()))
        return;
    // A new chip may have IR drive again: its list decides anew.
    noIrdr_ = false;

    const driver::ChipInfo* chip = control_->chip();
    // Polling watches the interrupt flag.
    cbPoll_.setEnabled(chip != nullptr && chip->field(driver::Setting::IntFlag0).has_value());
    // The offset field decides both whether the offset frame part shows and how far its bar goes.
    const std::optional<driver::Field> offset =
        chip != nullptr ? chip->field(driver::Setting::ProxOffset) : std::nullopt;
    fmProxOffset_.setVisible(offset.has_value());
    if (offset) {
        // A smaller maximum may cut the bar's value. With signals on, that would run
        // hscrProxOffset_Change and write the cut value to the new chip.
        const QSignalBlocker quiet(hscrProxOffset_.widget());
        hscrProxOffset_.setMaximum(offset->mask);
    }
    // Without IR compensation the bar keeps its former maximum.
    if (chip != nullptr && chip->irCompMax > 0) {
        const QSignalBlocker quiet(hscrIRcomp_.widget());
        hscrIRcomp_.setMaximum(chip->irCompMax);
    }

    std::int32_t channels = 0;
    if (dGetNchannel(channels) != 0) {
        panelMessage("cmbDevice_Click: ");
        showPartFrames(chip);
        return;
    }
    if (channels == 2) {
        twoChannel_ = true;
        std::int32_t steps = 0;
        if (dGetNirdr(steps) != 0)
            panelMessage("LoadIrdr: ");
        // Four steps at 0x88 show the frame; two steps, or four at 0x72, do not.
        offsetFrame_ = !(steps < 3 || control_->getI2cAddr() == kNoOffsetAddress);
    } else {
        twoChannel_ = false;
        offsetFrame_ = false;
    }
    showPartFrames(chip);

    std::int32_t ms = 0;
    if (dGetConversionTime(0, ms) != 0) {
        panelMessage("cmbDevice_Click: ");
        return;
    }
    cmdConversionTime_.setText(QStringLiteral("Conv. = %1ms").arg(ms));
    // Both flags are set just for this update: ready_ lets it pass, and rebuild_ makes it refill
    // the lists for the new chip. Clearing rebuild_ afterwards makes poll ticks only select
    // entries again.
    ready_ = true;
    rebuild_ = true;
    update();
    rebuild_ = false;
}

void ucALSusb::showPartFrames(const driver::ChipInfo* chip) {
    // With one channel and no chip all three frames stay hidden. offsetFrame_ counts only for
    // two-channel parts; others go by the chip table.
    bool x01 = false;
    bool x03 = false;
    bool x07 = false;
    if (twoChannel_) {
        x03 = true;
        x07 = offsetFrame_;
    } else if (chip != nullptr) {
        x01 = chip->field(driver::Setting::IrdrFreq).has_value();
        x07 = chip->irCompMax > 0;
    }
    frmX01_.setVisible(x01);
    frmX03_.setVisible(x03);
    frmX07_.setVisible(x07);
}

void ucALSusb::update() {
    if (!ready_)
        return;
    // Channel 0.
    loadRange(0);
    loadIntPersist(0);
    loadInputSelect(0);
    if (!noIrdr_)
        loadIrdr();
    // The box works in reverse: ticked means disabled. An enable value of 0 ticks it, and the
    // handler then writes the same 0 back and sets the caption. A failed read leaves the box
    // alone.
    std::int32_t enabled = 0;
    if (dGetEnable(0, enabled) == 0)
        setCheck(cbEnable_[0], enabled == 0, [this] { cbEnable_Click(0); });
    std::int32_t flag = 0;
    if (dGetIntFlag(0, flag) == 0 && flag == 1)
        optInt_.setChecked(true);

    showPartFrames(control_->chip());
    if (twoChannel_) {
        loadIntPersist(1);
        loadSleep();
        if (dGetEnable(1, enabled) == 0)
            setCheck(cbEnable_[1], enabled == 0, [this] { cbEnable_Click(1); });
        // Here the tick follows the value directly: nonzero is ticked and reads "AND".
        std::int32_t logic = 0;
        if (dGetIntLogic(logic) == 0)
            setCheck(cbIntLogic_, logic != 0, [this] { cbIntLogic_Click(); });
        if (offsetFrame_)
            updateX07();
    } else {
        // Single-channel settings. loadIrdr ran earlier and may have set noIrdr_, so a chip found
        // to have no IR drive is not asked for its frequency or ambient rejection.
        loadResolution(0);
        if (!noIrdr_) {
            std::int32_t v = 0;
            if (dGetIrdrFreq(v) == 0)
                setCheck(cbIrdrFreq_, v != 0, [this] { cbIrdrFreq_Click(); });
            if (dGetProxAmbRej(v) == 0)
                setCheck(cbProxAmbRej_, v == 0, [this] { cbProxAmbRej_Click(); });
        }
    }
}

void ucALSusb::updateX07() {
    // The two halves are independent, so a failed offset read still lets the IR compensation
    // refresh. Each label is set by hand because the blocked signal keeps the change handler,
    // which would set it, from running.
    std::int32_t v = 0;
    if (dGetProxOffset(v) != 0) {
        panelMessage("dGetProxOffset: ");
    } else {
        const QSignalBlocker quiet(hscrProxOffset_.widget());
        hscrProxOffset_.setValue(v);
        lblProxOffset_.setText(text(v));
    }
    if (dGetIRcomp(v) != 0) {
        panelMessage("dGetIRcomp: ");
    } else {
        const QSignalBlocker quiet(hscrIRcomp_.widget());
        hscrIRcomp_.setValue(v);
        lblIRcomp_.setText(text(v));
    }
}

// ---- handlers ---------------------------------------------------------------------

void ucALSusb::cbEnable_Click(int ch) {
    // The caption names the state in force, not what a click would do: a ticked box reads
    // "Disabled" and writes 0. It changes before the write and stays changed if the write fails.
    panel::KeptButton& box = cbEnable_[static_cast<std::size_t>(ch & 1)];
    std::int32_t status = 0;
    if (box.isChecked()) {
        box.setText(QStringLiteral("Disabled"));
        status = dSetEnable(ch, 0);
    } else {
        box.setText(QStringLiteral("Enabled"));
        status = dSetEnable(ch, 1);
    }
    if (status != 0)
        panelMessage("cbEnable_Click: ");
}

void ucALSusb::cbIntLogic_Click() {
    // Ticked writes 1. During an update setCheck calls this with the value just read, so the chip
    // gets its own setting back.
    const bool on = cbIntLogic_.isChecked();
    cbIntLogic_.setText(on ? QStringLiteral("IntLogic: AND") : QStringLiteral("IntLogic: OR"));
    if (dSetIntLogic(on ? 1 : 0) != 0)
        panelMessage("cbIntLogic_Click: ");
}

void ucALSusb::cbIrdrFreq_Click() {
    const bool on = cbIrdrFreq_.isChecked();
    cbIrdrFreq_.setText(on ? QStringLiteral("Freq: 360k") : QStringLiteral("Freq: DC"));
    if (dSetIrdrFreq(on ? 1 : 0) != 0)
        panelMessage("cbIrdrFreq_Click: ");
}

void ucALSusb::cbProxAmbRej_Click() {
    // Reversed like the enable boxes: ticked reads "AmbRej: OFF" and writes 0, which matches
    // update() ticking the box for a value of 0.
    const bool on = cbProxAmbRej_.isChecked();
    cbProxAmbRej_.setText(on ? QStringLiteral("AmbRej: OFF") : QStringLiteral("AmbRej: ON"));
    if (dSetProxAmbRej(on ? 0 : 1) != 0)
        panelMessage("cbProxAmbRej_Click: ");
}

void ucALSusb::cbPoll_Click() {
    // Works on a kept box too, as the timer exists from construction. Stopping it leaves the last
    // values on display.
    if (cbPoll_.isChecked()) {
        cbPoll_.setText(QStringLiteral("Poll"));
        tmrPoll_->start();
    } else {
        cbPoll_.setText(QStringLiteral("nPoll"));
        tmrPoll_->stop();
    }
}

void ucALSusb::tmrPoll_Timer() {
    // A tick does a full refresh but, with rebuild_ false, refills only the sleep list. Before a
    // device is ready it returns at once.
    update();
}

void ucALSusb::cmbRange_Click() {
    // The position is the library's own index, and the range is set for channel 0 only, the one
    // update() reads back.
    std::int32_t index = cmbRange_.currentIndex();
    if (dSetRange(0, index) != 0)
        limitedMessage("cmbRange_Click");
}

void ucALSusb::cmbInputSelect_Click() {
    std::int32_t index = cmbInputSelect_.currentIndex();
    if (dSetInputSelect(0, index) != 0)
        limitedMessage("cmbInputSelect_Click");
}

void ucALSusb::cmbResolution_Click() {
    std::int32_t index = cmbResolution_.currentIndex();
    if (dSetResolution(0, index) != 0)
        limitedMessage("cmbResolution_Click");
}

void ucALSusb::cmbIrdr_Click() {
    // IR drive and sleep belong to the whole chip and take no channel.
    if (dSetIrdr(cmbIrdr_.currentIndex()) != 0)
        limitedMessage("cmbIrdr_Click");
}

void ucALSusb::cmbSleep_Click() {
    if (dSetSleep(cmbSleep_.currentIndex()) != 0)
        limitedMessage("cmbSleep_Click");
}

void ucALSusb::cmbIntPersist_Click(int ch) {
    if (dSetIntPersist(ch, cmbIntPersist_[static_cast<std::size_t>(ch & 1)].currentIndex()) != 0)
        limitedMessage("cmbIntPersist_Click");
}

void ucALSusb::cmdConversionTime_Click() {
    // Reset first, so that a failed measurement leaves 0 ms on the button rather than an outdated
    // time.
    cmdConversionTime_.setText(QStringLiteral("Conv. = 0ms"));
    std::int32_t ms = 0;
    if (dMeasureConversionTime(ms) != 0) {
        panelMessage("cmdConversionTime_Click: ");
        return;
    }
    cmdConversionTime_.setText(QStringLiteral("Conv. = %1ms").arg(ms));
}

void ucALSusb::hscrProxOffset_Change() {
    std::int32_t value = hscrProxOffset_.value();
    // Taken before the call, so the test for the probe value does not depend on what the call
    // leaves in value.
    const std::int32_t asked = value;
    if (dSetProxOffset(value) != 0) {
        // The probe for the chip's largest offset asks for 1000 and may fail.
        if (asked == kProbeOffset)
            getError();
        else
            panelMessage("hscrProxOffset_Change: ");
        // The label keeps the last accepted offset, although the bar has already moved.
        return;
    }
    lblProxOffset_.setText(text(value));
}

void ucALSusb::hscrIRcomp_Change() {
    // The label follows only once the chip has taken the value.
    const std::int32_t value = hscrIRcomp_.value();
    if (dSetIRcomp(value) != 0) {
        panelMessage("hscrIRcomp_Change: ");
        return;
    }
    lblIRcomp_.setText(text(value));
}

}  // namespace chroma
