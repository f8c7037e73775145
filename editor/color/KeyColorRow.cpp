/*
 * Builds a row of checkable colour buttons and maps their ids to colours. The id is given both to
 * the button group and to the "_mode" property, so either can be read and passed to swatchColor.
 * The two colour functions split the ids alike, so a change to the hue steps has to be made in
 * both.
 */
#include "editor/color/KeyColorRow.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/widgets/CoIconButton.h"

#include <QButtonGroup>
#include <QColor>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace KeyColorRow {

CoIconButton* pickerButton(QWidget* frame, QButtonGroup* group)
{
    auto* picker = new CoIconButton(QStringLiteral("editor_colorpicker"), frame);
    picker->useBoxColorSet();
    picker->setCheckable(true);
    picker->setProperty("_mode", 0);
    group->addButton(picker, 0);
    return picker;
}

QPixmap swatch(int id, double ratio, bool enabled)
{
    // The pixmap is made in device pixels: at ratio 1.5, 13 by 15 becomes 20 by 23.
    const QSize size(qRound(SwatchSize.width() * ratio), qRound(SwatchSize.height() * ratio));
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The radii are percentages here, so the corners scale with the ratio.
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 30, 30, Qt::RelativeSize);
    painter.setClipPath(shape);
    QColor colour;
    if (!enabled)
        colour = QColor(128, 128, 128, 64);
    else if (id <= 12)
        colour = QColor::fromHsv((id - 1) * 30, 204, 255);
    else
        colour = id == 13 ? QColor(Qt::black) : QColor(Qt::white);
    painter.fillRect(pixmap.rect(), colour);
    // Painting has to end before the ratio of the pixmap is changed.
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// Mode 5 gives hue (5 - 1) * 30 = 120, a full green; the swatch shows it paler, at saturation 204.
quint32 swatchColor(int mode)
{
    if (mode >= 1 && mode <= 12)
        return QColor::fromHsv((mode - 1) * 30, 255, 255, 255).rgba();
    if (mode == 13)
        return qRgba(0, 0, 0, 255);
    if (mode == 14)
        return qRgba(255, 255, 255, 255);
    return 0;
}

QHBoxLayout* build(QWidget* frame, QButtonGroup* group)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group->setExclusive(true);
    row->addWidget(pickerButton(frame, group));
    const double ratio = ::devicePixelRatio(frame);
    for (int id = 1; id <= 14; ++id) {
        auto* button = new CoIconButton(frame);
        button->setStyleSheet(QStringLiteral("padding:1px 1px;"));
        button->setCheckable(true);
        button->setProperty("_mode", id);
        button->setIconPixmaps(swatch(id, ratio, true), swatch(id, ratio, false), SwatchSize);
        group->addButton(button, id);
        row->addWidget(button);
    }
    row->addStretch(1);
    return row;
}

} // namespace KeyColorRow
