// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "DiagramBackground.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "Chromaticity.h"
#include "CieTables.h"
#include "DisplayColour.h"

namespace chroma {

namespace {

// CIE 1960 UCS from CIE 1931 xy and back:
//   u = 4x / (-2x + 12y + 3),  v = 6y / (-2x + 12y + 3)
//   x = 3u / (2u - 8v + 4),    y = 2v / (2u - 8v + 4)
std::array<double, 2> toUv(double x, double y) {
    const double d = -2.0 * x + 12.0 * y + 3.0;
    return {4.0 * x / d, 6.0 * y / d};
}
std::array<double, 2> fromUv(double u, double v) {
    const double d = 2.0 * u - 8.0 * v + 4.0;
    return {3.0 * u / d, 2.0 * v / d};
}

// The picture's own coordinates of a chromaticity x, y, and back: x, y;
// u, v; or u′, v′ (u′ = u, v′ = 1.5 v).
std::array<double, 2> coordinates(DiagramKind kind, double x, double y) {
    if (kind == DiagramKind::xy)
        return {x, y};
    const auto uv = toUv(x, y);
    return {uv[0], kind == DiagramKind::uvPrime ? 1.5 * uv[1] : uv[1]};
}
std::array<double, 2> chromaticity(DiagramKind kind, double a, double b) {
    if (kind == DiagramKind::xy)
        return {a, b};
    return fromUv(a, kind == DiagramKind::uvPrime ? b / 1.5 : b);
}

// A chromaticity x, y placed on the picture of the given kind.
QPointF place(DiagramKind kind, double x, double y) {
    const auto c = coordinates(kind, x, y);
    const auto p = diagramMapping(kind).toPixel(c[0], c[1]);
    return {p[0], p[1]};
}

// The Planckian locus at T kelvin as x, y (Krystek's approximation in uv).
std::optional<std::array<double, 2>> planckXy(int T) {
    const auto u = planckUv(static_cast<std::int16_t>(T), 0);
    const auto v = planckUv(static_cast<std::int16_t>(T), 1);
    if (!u || !v)
        return std::nullopt;
    return fromUv(*u, *v);
}

// The approximate display colour of every pixel of a picture w x h, at
// logical resolution (it changes slowly, so it is scaled up smoothly on dense
// screens), lightened a little so that lines and text on it stay readable.
QImage fillColours(DiagramKind kind, const QSize& size) {
    const DiagramMapping m = diagramMapping(kind).scaledTo(size.width(), size.height());
    QImage img(m.width, m.height, QImage::Format_RGB32);
    for (int row = 0; row < m.height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
        for (int col = 0; col < m.width; ++col) {
            const auto c = m.fromPixel(col + 0.5, row + 0.5);
            const auto xy = chromaticity(kind, c[0], c[1]);
            const auto rgb =
                chromaToPatch(static_cast<float>(xy[0]), static_cast<float>(xy[1]), false);
            if (!rgb) {
                line[col] = kBackgroundColour;
                continue;
            }
            auto channel = [&](float v) {
                const double lightened = 0.8 * v + 0.2 * 255.0;
                return static_cast<int>(std::lround(std::clamp(lightened, 0.0, 255.0)));
            };
            line[col] = qRgb(channel((*rgb)[0]), channel((*rgb)[1]), channel((*rgb)[2]));
        }
    }
    return img;
}

QPainterPath locusPath(DiagramKind kind) {
    QPainterPath path;
    bool first = true;
    for (const auto& p : spectralLocus()) {
        const QPointF q = place(kind, p.x, p.y);
        if (first)
            path.moveTo(q);
        else
            path.lineTo(q);
        first = false;
    }
    path.closeSubpath();  // the purple line
    return path;
}

void drawText(QPainter& p, const QPointF& anchor, const QString& text, Qt::Alignment align) {
    // A box around the anchor, the text aligned inside it towards the anchor.
    constexpr double w = 80.0;
    constexpr double h = 16.0;
    QRectF box(anchor.x() - w / 2, anchor.y() - h / 2, w, h);
    if (align & Qt::AlignLeft)
        box.moveLeft(anchor.x());
    if (align & Qt::AlignRight)
        box.moveRight(anchor.x());
    if (align & Qt::AlignTop)
        box.moveTop(anchor.y());
    if (align & Qt::AlignBottom)
        box.moveBottom(anchor.y());
    p.drawText(box, static_cast<int>(align), text);
}

// Grid lines every `step` from `from` to `to` (inclusive) on both axes, with
// the axis lines themselves solid and numbered.
struct AxisSpec {
    double from;
    double to;
    double step;
    int decimals;
    const char* name;
};

void drawGrid(QPainter& p, DiagramKind kind, const AxisSpec& ax, const AxisSpec& ay,
              double minorStep) {
    const DiagramMapping& m = diagramMapping(kind);
    const auto colOf = [&](double a) { return std::round(m.toPixel(a, 0)[0]); };
    const auto rowOf = [&](double b) { return std::round(m.toPixel(0, b)[1]); };
    const double left = colOf(ax.from);
    const double right = colOf(ax.to);
    const double bottom = rowOf(ay.from);
    const double top = rowOf(ay.to);

    // Lines on whole pixels, not smoothed, so that they sit exactly on their
    // pixel row or column.
    p.setRenderHint(QPainter::Antialiasing, false);
    auto lines = [&](double step, const QColor& colour) {
        QPen pen(colour, 0);
        p.setPen(pen);
        const int nx = static_cast<int>(std::lround((ax.to - ax.from) / step));
        for (int i = 0; i <= nx; ++i) {
            const double c = colOf(ax.from + i * step);
            p.drawLine(QLineF(c, top, c, bottom));
        }
        const int ny = static_cast<int>(std::lround((ay.to - ay.from) / step));
        for (int i = 0; i <= ny; ++i) {
            const double r = rowOf(ay.from + i * step);
            p.drawLine(QLineF(left, r, right, r));
        }
    };
    if (minorStep > 0)
        lines(minorStep, QColor(0, 0, 0, 28));
    lines(ax.step, QColor(0, 0, 0, 70));
    p.setPen(QPen(QColor::fromRgb(kAxisColour), 0));
    p.drawLine(QLineF(left, bottom, right, bottom));
    p.drawLine(QLineF(left, top, left, bottom));

    // Numbers under the horizontal axis and left of the vertical one.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    const int nx = static_cast<int>(std::lround((ax.to - ax.from) / ax.step));
    for (int i = 0; i <= nx; ++i) {
        const double a = ax.from + i * ax.step;
        p.drawLine(QLineF(colOf(a), bottom, colOf(a), bottom + 4));
        drawText(p, {colOf(a), bottom + 6}, QString::number(a, 'f', ax.decimals),
                 Qt::AlignHCenter | Qt::AlignTop);
    }
    const int ny = static_cast<int>(std::lround((ay.to - ay.from) / ay.step));
    for (int i = 0; i <= ny; ++i) {
        const double b = ay.from + i * ay.step;
        p.drawLine(QLineF(left - 4, rowOf(b), left, rowOf(b)));
        drawText(p, {left - 6, rowOf(b)}, QString::number(b, 'f', ay.decimals),
                 Qt::AlignRight | Qt::AlignVCenter);
    }
    QFont title = f;
    title.setPixelSize(14);
    title.setItalic(true);
    p.setFont(title);
    drawText(p, {(left + right) / 2, bottom + 22}, QString::fromUtf8(ax.name),
             Qt::AlignHCenter | Qt::AlignTop);
    drawText(p, {left - 34, (top + bottom) / 2}, QString::fromUtf8(ay.name),
             Qt::AlignRight | Qt::AlignVCenter);
    p.setFont(f);
}

// A mark across the spectral locus at a wavelength, pointing away from the
// white point, with the wavelength beside it.
void drawWavelengthMarks(QPainter& p, DiagramKind kind) {
    const auto& locus = spectralLocus();
    const QPointF white = place(kind, 0.3127, 0.3290);
    const QRectF inside(0, 0, diagramMapping(kind).width, diagramMapping(kind).height);
    static constexpr int kMarks[] = {460, 470, 480, 490, 500, 510, 520, 530, 540, 550,
                                     560, 570, 580, 590, 600, 610, 620, 640, 700};
    p.setPen(QPen(QColor::fromRgb(kLocusColour), 1.0));
    for (int nm : kMarks) {
        const auto& pt = locus[static_cast<std::size_t>(nm - locus.front().nm)];
        const QPointF q = place(kind, pt.x, pt.y);
        if (!inside.contains(q))
            continue;
        QPointF dir = q - white;
        const double len = std::hypot(dir.x(), dir.y());
        if (len == 0)
            continue;
        dir /= len;
        p.drawLine(QLineF(q, q + 6 * dir));
        const QPointF at = q + 9 * dir;
        Qt::Alignment align = Qt::AlignVCenter;
        align |= dir.x() >= 0 ? Qt::AlignLeft : Qt::AlignRight;
        if (std::fabs(dir.y()) > 0.9)
            align = Qt::AlignHCenter | (dir.y() < 0 ? Qt::AlignBottom : Qt::AlignTop);
        drawText(p, at, QString::number(nm), align);
    }
}

void drawPlanckianLocus(QPainter& p, DiagramKind kind) {
    QPainterPath path;
    bool first = true;
    for (int T = 1000; T <= 15000; T += 50) {
        const auto xy = planckXy(T);
        if (!xy)
            continue;
        const QPointF q = place(kind, (*xy)[0], (*xy)[1]);
        if (first)
            path.moveTo(q);
        else
            path.lineTo(q);
        first = false;
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgb(kPlanckColour), 1.5));
    p.drawPath(path);
}

// Isotherms: short lines normal to the Planckian locus in uv (where lines of
// equal correlated colour temperature cross it), 0.02 each side and inside
// the spectral locus, with the temperature at the end that has room: below
// the locus for warm lights (the spectral locus runs close above it there),
// above it from 3500 K on. On the u′v′ picture the same lines, stretched
// with v.
void drawIsotherms(QPainter& p, const QPainterPath& locus, DiagramKind kind) {
    static constexpr int kTemps[] = {1500, 2000, 2500, 3000, 3500, 4000,  4500, 5000,
                                     5500, 6000, 6500, 7500, 9000, 11000, 15000};
    const DiagramMapping& mapping = diagramMapping(kind);
    const double stretch = kind == DiagramKind::uvPrime ? 1.5 : 1.0;
    struct {
        const DiagramMapping& m;
        double stretch;
        std::array<double, 2> toPixel(double u, double v) const {
            return m.toPixel(u, stretch * v);
        }
    } m{mapping, stretch};
    constexpr double kHalfLength = 0.02;
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    for (int T : kTemps) {
        const auto u0 = planckUv(static_cast<std::int16_t>(T - 10), 0);
        const auto v0 = planckUv(static_cast<std::int16_t>(T - 10), 1);
        const auto u1 = planckUv(static_cast<std::int16_t>(T + 10), 0);
        const auto v1 = planckUv(static_cast<std::int16_t>(T + 10), 1);
        const auto u = planckUv(static_cast<std::int16_t>(T), 0);
        const auto v = planckUv(static_cast<std::int16_t>(T), 1);
        if (!u0 || !v0 || !u1 || !v1 || !u || !v)
            continue;
        const double du = *u1 - *u0;
        const double dv = *v1 - *v0;
        const double len = std::hypot(du, dv);
        if (len == 0)
            continue;
        // Normal to the locus, pointing to larger v (above the locus).
        double nu = -dv / len;
        double nv = du / len;
        if (nv < 0) {
            nu = -nu;
            nv = -nv;
        }
        const auto below = m.toPixel(*u - kHalfLength * nu, *v - kHalfLength * nv);
        const auto above = m.toPixel(*u + kHalfLength * nu, *v + kHalfLength * nv);
        p.save();
        p.setClipPath(locus);
        p.setPen(QPen(QColor(0, 0, 0, 160), 1.0));
        p.drawLine(QLineF(below[0], below[1], above[0], above[1]));
        p.restore();
        p.setPen(QColor(0, 0, 0));
        const QString text = QStringLiteral("%1 K").arg(T);
        if (T < 3500)
            drawText(p, {below[0], below[1] + 2}, text, Qt::AlignHCenter | Qt::AlignTop);
        else
            drawText(p, {above[0], above[1] - 2}, text, Qt::AlignHCenter | Qt::AlignBottom);
    }
}

// Temperature marks along the Planckian locus on the xy picture.
void drawPlanckMarks(QPainter& p) {
    static constexpr int kTemps[] = {1500, 2000, 3000, 4000, 6500, 10000};
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(QColor(0, 0, 0));
    for (int T : kTemps) {
        const auto xy = planckXy(T);
        if (!xy)
            continue;
        const QPointF q = place(DiagramKind::xy, (*xy)[0], (*xy)[1]);
        p.drawLine(QLineF(q.x(), q.y() - 3, q.x(), q.y() + 3));
        drawText(p, {q.x(), q.y() + 5}, QStringLiteral("%1").arg(T),
                 Qt::AlignHCenter | Qt::AlignTop);
    }
}

}  // namespace

const std::vector<LocusPoint>& spectralLocus() {
    static const std::vector<LocusPoint> locus = [] {
        std::vector<LocusPoint> pts;
        const auto& cmf = cie::cie1931TwoDegree();
        for (int nm = 380; nm <= 700; ++nm) {
            const double X = cmf.x.at(nm);
            const double Y = cmf.y.at(nm);
            const double Z = cmf.z.at(nm);
            const double sum = X + Y + Z;
            if (sum > 0)
                pts.push_back({nm, X / sum, Y / sum});
        }
        return pts;
    }();
    return locus;
}

QImage renderDiagramBackground(DiagramKind kind, qreal devicePixelRatio, QSize size) {
    const DiagramMapping& m = diagramMapping(kind);
    if (size.isEmpty())
        size = QSize(m.width, m.height);
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage img(QSize(static_cast<int>(std::ceil(size.width() * dpr)),
                     static_cast<int>(std::ceil(size.height() * dpr))),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(kBackgroundColour);

    QPainter p(&img);
    // Everything is drawn in the design's pixels and scaled to the picture's
    // size as it is drawn: lines and text stay sharp at any size, and the
    // hair lines (grid, axes) stay one pixel wide.
    p.scale(static_cast<double>(size.width()) / m.width,
            static_cast<double>(size.height()) / m.height);
    const QPainterPath locus = locusPath(kind);

    // The inside of the locus in its colours, one colour per picture pixel.
    p.save();
    p.setClipPath(locus);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(0, 0, m.width, m.height), fillColours(kind, size));
    p.restore();

    if (kind == DiagramKind::xy)
        drawGrid(p, kind, {0.0, 0.8, 0.1, 1, "x"}, {0.0, 0.9, 0.1, 1, "y"}, 0.0);
    else if (kind == DiagramKind::uv)
        drawGrid(p, kind, {0.10, 0.45, 0.05, 2, "u"}, {0.25, 0.40, 0.05, 2, "v"}, 0.01);
    else
        drawGrid(p, kind, {0.10, 0.40, 0.05, 2, "u\u2032"}, {0.35, 0.60, 0.05, 2, "v\u2032"}, 0.01);

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgb(kLocusColour), 1.5));
    p.drawPath(locus);
    drawWavelengthMarks(p, kind);
    drawPlanckianLocus(p, kind);
    if (kind == DiagramKind::xy)
        drawPlanckMarks(p);
    else
        drawIsotherms(p, locus, kind);
    p.end();
    return img;
}

const QImage& diagramBackground(DiagramKind kind, qreal devicePixelRatio) {
    // Drawing takes tens of milliseconds; the pictures never change, so each
    // is drawn once per ratio. Only the one interface thread draws widgets,
    // the lock is for tests that do not.
    static std::mutex lock;
    static std::map<std::pair<int, qreal>, QImage> cache;
    const std::scoped_lock guard(lock);
    const auto key = std::make_pair(static_cast<int>(kind), devicePixelRatio);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, renderDiagramBackground(kind, devicePixelRatio)).first;
    return it->second;
}

}  // namespace chroma
