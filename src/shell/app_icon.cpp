/*
 * Paints the icon in code, once per size, as a rounded square with two letters.
 */
#include "app_icon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace velqo {

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pm(size, size);
        // A new pixmap's contents are undefined, so the corners outside the rounded square must be
        // cleared.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x1F, 0x5F, 0xAF));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        // Scales with the square: 16 gives 7 pixels, 64 gives 28.
        f.setPixelSize(size * 7 / 16);
        p.setFont(f);
        p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("RK"));
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace velqo
