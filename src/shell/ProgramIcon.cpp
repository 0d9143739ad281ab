/*
 * Paints the icon in code, once per size, so that small sizes are drawn rather than scaled down.
 * All measures are fractions of the edge length.
 */
#include "shell/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

namespace
{
QPixmap DrawIcon(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content; without this the area outside the rounded corners would
    // be arbitrary.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // Housing.
    p.setPen(QPen(QColor(30, 50, 110), s / 16.0));
    p.setBrush(QColor(70, 110, 200));
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.12, s * 0.12);
    // Two meters, the colours of the program's own meters.
    p.setPen(Qt::NoPen);
    const QRectF wells[2] = {QRectF(s * 0.22, s * 0.2, s * 0.22, s * 0.6),
                             QRectF(s * 0.56, s * 0.2, s * 0.22, s * 0.6)};
    const qreal levels[2] = {0.65, 0.4};
    for (int i = 0; i < 2; ++i) {
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(wells[i]);
        QRectF bar = wells[i];
        // The bottom stays and only the top moves: at size 64 the first well spans 12.8 to 51.2,
        // and level 0.65 puts the bar's top at about 26.2.
        bar.setTop(bar.bottom() - bar.height() * levels[i]);
        p.setBrush(QColor(50, 220, 110));
        p.drawRect(bar);
    }
    return pixmap;
}
} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(DrawIcon(size));
    return icon;
}
