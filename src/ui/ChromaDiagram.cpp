#include "ChromaDiagram.h"

#include <QMouseEvent>
#include <QPainter>

#include "DiagramBackground.h"

namespace chroma {

ChromaDiagram::ChromaDiagram(DiagramKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setObjectName(kind == DiagramKind::xy ? QStringLiteral("picChroma")
                                          : QStringLiteral("picUVspace"));
    setFixedSize(mapping().width, mapping().height);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize ChromaDiagram::sizeHint() const {
    return {mapping().width, mapping().height};
}

void ChromaDiagram::plot(double a, double b, bool showGamut) {
    if (held_)
        return;
    const auto p = mapping().plotPixel(a, b);
    if (!p)
        return;
    crosshair_ = p;
    gamutShown_ = showGamut && kind_ == DiagramKind::xy;
    update();
}

void ChromaDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QPointF(0, 0), diagramBackground(kind_, devicePixelRatioF()));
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
        for (const auto& corner : kSrgbPrimaries)
            if (auto c = mapping().plotPixel(corner[0], corner[1]))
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
