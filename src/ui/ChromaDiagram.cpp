#include "ChromaDiagram.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "DiagramBackground.h"

namespace chroma {

ChromaDiagram::ChromaDiagram(DiagramKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setObjectName(kind == DiagramKind::xy ? QStringLiteral("picChroma")
                                          : QStringLiteral("picUVspace"));
    setFixedSize(designSize());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize ChromaDiagram::sizeHint() const {
    return size();
}

DiagramMapping ChromaDiagram::mapping() const {
    return designMapping().scaledTo(width(), height());
}

void ChromaDiagram::fitInto(const QSize& room) {
    const QSize design = designSize();
    QSize fitted = design;
    if (!room.isEmpty()) {
        const double scale =
            std::max(1.0, std::min(static_cast<double>(room.width()) / design.width(),
                                   static_cast<double>(room.height()) / design.height()));
        // Rounded down: never beyond the room, and the aspect within a pixel.
        fitted = QSize(static_cast<int>(std::floor(design.width() * scale + 1e-9)),
                       static_cast<int>(std::floor(design.height() * scale + 1e-9)));
    }
    if (fitted == size())
        return;
    setFixedSize(fitted);
    if (fitted == design)
        grownBackground_ = QImage();
    // The mark stays on its chromaticity.
    if (point_)
        if (auto p = mapping().plotPixel((*point_)[0], (*point_)[1]))
            crosshair_ = p;
    update();
}

void ChromaDiagram::plot(double a, double b, bool showGamut) {
    if (held_)
        return;
    const auto p = mapping().plotPixel(a, b);
    if (!p)
        return;
    crosshair_ = p;
    point_ = std::array<double, 2>{a, b};
    gamutShown_ = showGamut && kind_ == DiagramKind::xy;
    update();
}

void ChromaDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const qreal ratio = devicePixelRatioF();
    if (size() == designSize()) {
        p.drawImage(QPointF(0, 0), diagramBackground(kind_, ratio));
    } else {
        if (grownBackground_.deviceIndependentSize().toSize() != size() ||
            grownBackground_.devicePixelRatio() != ratio)
            grownBackground_ = renderDiagramBackground(kind_, ratio, size());
        p.drawImage(QPointF(0, 0), grownBackground_);
    }
    if (!crosshair_)
        return;
    // One pixel wide, on whole pixels: the lines sit exactly on the plotted
    // row and column.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 0));
    const int px = (*crosshair_)[0];
    const int py = (*crosshair_)[1];
    p.drawLine(0, py, width(), py);
    p.drawLine(px, 0, px, height());
    if (gamutShown_) {
        QPolygon triangle;
        const DiagramMapping m = mapping();
        for (const auto& corner : kSrgbPrimaries)
            if (auto c = m.plotPixel(corner[0], corner[1]))
                triangle << QPoint((*c)[0], (*c)[1]);
        if (triangle.size() == 3) {
            triangle << triangle.front();
            p.setPen(QPen(QColor(60, 60, 60), 0));
            p.drawPolyline(triangle);
        }
    }
}

void ChromaDiagram::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const auto c = mapping().fromPixel(at.x(), at.y());
    if (onClicked)
        onClicked(c[0], c[1], kind_ == DiagramKind::uv);
    event->accept();
}

}  // namespace chroma
