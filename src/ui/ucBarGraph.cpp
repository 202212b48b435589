#include "ucBarGraph.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <stdexcept>

#include "PackedColour.h"

namespace chroma {

namespace {

// Design of one graph in pixels: a full-scale bar of 220 starting at 12,
// bars 18 high and 4 apart under a row of scale labels.
constexpr int kBarLeft = 12;
constexpr int kBarLength = 220;
constexpr int kBarHeight = 18;
constexpr int kBarGap = 4;
constexpr int kLabelTop = 18;
constexpr int kLabelWidth = 40;
constexpr int kLabelHeight = 14;
constexpr int kLineTop = kLabelTop + kLabelHeight;
constexpr int kBarsTop = kLineTop + 4;
constexpr int kLineHeight = 3 * kBarHeight + 2 * kBarGap + 8;
constexpr int kWidth = kBarLeft + kBarLength + kLabelWidth / 2 + 8;
constexpr int kHeight = kLineTop + kLineHeight + 6;

void paint(QWidget* w, const QColor& c) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

}  // namespace

BarGeometry measureBarGeometry(const BarGraphControls& c) {
    BarGeometry g;
    g.barLength = static_cast<std::int16_t>(c.bars[0]->width());
    g.barLeft = static_cast<std::int16_t>(c.bars[0]->x());
    g.labelOffset = static_cast<std::int16_t>(c.lines[0]->x() - c.labels[0]->x());
    return g;
}

BarGraphControls buildBarGraphControls(QWidget* parent, const QString& barPrefix,
                                       const QString& linePrefix, const QString& labelPrefix) {
    static const QColor kBarColours[3] = {QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 255)};
    static const char* const kCaptions[3] = {"100k", "50k", "20k"};
    static const int kLineX[3] = {kBarLeft + kBarLength, kBarLeft + kBarLength / 2,
                                  kBarLeft + kBarLength / 5};
    BarGraphControls c;
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        auto* bar = new QWidget(parent);
        bar->setObjectName(QStringLiteral("%1_%2").arg(barPrefix).arg(i));
        bar->setGeometry(kBarLeft, kBarsTop + i * (kBarHeight + kBarGap), kBarLength, kBarHeight);
        paint(bar, kBarColours[i]);
        c.bars[k] = bar;

        auto* line = new QWidget(parent);
        line->setObjectName(QStringLiteral("%1_%2").arg(linePrefix).arg(i));
        line->setGeometry(kLineX[i], kLineTop, 1, kLineHeight);
        paint(line, QColor(0, 0, 0));
        c.lines[k] = line;

        auto* label = new QLabel(QString::fromLatin1(kCaptions[i]), parent);
        label->setObjectName(QStringLiteral("%1_%2").arg(labelPrefix).arg(i));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        QFont f = label->font();
        f.setPointSizeF(f.pointSizeF() * 0.8);
        label->setFont(f);
        label->setGeometry(kLineX[i] - kLabelWidth / 2, kLabelTop, kLabelWidth, kLabelHeight);
        c.labels[k] = label;
    }
    // Lines and labels stay in front of bars that run past them.
    for (auto* l : c.lines)
        l->raise();
    parent->setMinimumSize(kWidth, kHeight);
    return c;
}

void applyBarGraphUpdate(const BarGraphControls& c, const BarGraphLogic& logic,
                         const BarGraphLogic::Update& u) {
    if (u.rescaled) {
        const BarScale& s = logic.scale();
        const std::array<int, 3> lineX = {c.lines[0]->x(), s.line1X, s.line2X};
        for (std::size_t i = 1; i < 3; ++i) {
            QWidget* line = c.lines[i];
            line->move(lineX[i], line->y());
        }
        c.labels[1]->move(s.label1Left, c.labels[1]->y());
        c.labels[2]->move(s.label2Left, c.labels[2]->y());
        for (std::size_t i = 0; i < 3; ++i)
            c.labels[i]->setText(QString::fromStdString(s.captions[i]));
    }
    for (std::size_t i = 0; i < 3; ++i) {
        QWidget* bar = c.bars[i];
        bar->resize(u.widths[i], bar->height());
    }
}

void clsUpdateBarGraphs::init(const std::array<QWidget*, 3>& pbPtrIn,
                              const std::array<QLabel*, 3>& lblPtrIn,
                              const std::array<QWidget*, 3>& linePtrIn, std::int16_t picXYZ_WidthIn,
                              std::int16_t picXYZ_LeftIn, std::int16_t lblXYZ_LeftIn) {
    controls_ = {pbPtrIn, lblPtrIn, linePtrIn};
    logic_ = BarGraphLogic({picXYZ_WidthIn, picXYZ_LeftIn, lblXYZ_LeftIn});
    initialised_ = true;
    for (std::size_t i = 0; i < 3; ++i)
        if (!pbPtrIn[i] || !lblPtrIn[i] || !linePtrIn[i])
            initialised_ = false;
}

void clsUpdateBarGraphs::updateBarGraphs(std::array<double, 3>& values, bool autoRangeOn) {
    if (!initialised_)
        throw std::logic_error("bar graph not initialised");
    const auto u = logic_.update(values, autoRangeOn);
    applyBarGraphUpdate(controls_, logic_, u);
}

ucBarGraph::ucBarGraph(QWidget* parent) : QWidget(parent) {
    frmLabel_ = new QGroupBox(QStringLiteral("Bar Graph"), this);
    frmLabel_->setObjectName(QStringLiteral("frmLabel"));
    controls_ = buildBarGraphControls(frmLabel_, QStringLiteral("picRGB"), QStringLiteral("lnRGB"),
                                      QStringLiteral("lblRGB"));
    frmLabel_->setGeometry(0, 0, frmLabel_->minimumWidth(), frmLabel_->minimumHeight());
    setMinimumSize(frmLabel_->size());
    setMaximumSize(frmLabel_->size());
    logic_ = BarGraphLogic(measureBarGeometry(controls_));
}

void ucBarGraph::setCaption(const QString& text) {
    frmLabel_->setTitle(text);
}

QString ucBarGraph::caption() const {
    return frmLabel_->title();
}

void ucBarGraph::setBackColor(std::int32_t packed) {
    paint(frmLabel_, packedColour(packed));
}

void ucBarGraph::updateBarGraphs(std::array<double, 3>& values, bool autoRangeOn) {
    const auto u = logic_.update(values, autoRangeOn);
    applyBarGraphUpdate(controls_, logic_, u);
}

}  // namespace chroma
