#include "state_icon.h"

#include "tr.h"

#include <QPainter>
#include <QPainterPath>

namespace velqo {

QString stateText(IoState state) {
    switch (state) {
    case IoState::On:
        return Tr::tr("通");
    case IoState::Off:
        return Tr::tr("断");
    case IoState::Unknown:
        break;
    }
    return Tr::tr("未知");
}

QPixmap stateIcon(IoState state, int size, qreal dpr) {
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64-unit grid.
    p.scale(size / 64.0, size / 64.0);

    const QColor fill = state == IoState::On    ? QColor(0x2E, 0x9D, 0x3A)
                        : state == IoState::Off ? QColor(0xD3, 0x2F, 0x2F)
                                                : QColor(0x9E, 0x9E, 0x9E);
    p.setPen(QPen(fill.darker(150), 3));
    p.setBrush(fill);
    p.drawEllipse(QRectF(3.5, 3.5, 57, 57));

    QPen mark(Qt::white, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    p.setBrush(Qt::NoBrush);
    switch (state) {
    case IoState::On: {
        QPainterPath tick;
        tick.moveTo(18, 33);
        tick.lineTo(28, 43);
        tick.lineTo(46, 22);
        p.drawPath(tick);
        break;
    }
    case IoState::Off:
        p.drawLine(QPointF(21, 21), QPointF(43, 43));
        p.drawLine(QPointF(43, 21), QPointF(21, 43));
        break;
    case IoState::Unknown:
        p.drawLine(QPointF(20, 32), QPointF(44, 32));
        break;
    }
    return pm;
}

StateIcon::StateIcon(QWidget* parent) : QLabel(parent) {
    setFixedSize(kStateIconShown, kStateIconShown);
    setAlignment(Qt::AlignCenter);
    render();
}

void StateIcon::setState(IoState state) {
    if (state == state_)
        return;
    state_ = state;
    render();
}

void StateIcon::render() {
    setPixmap(stateIcon(state_, kStateIconShown, devicePixelRatioF()));
    setAccessibleDescription(stateText(state_));
}

} // namespace velqo
