/*
 * Reads groups of colours from a text file and lays them out as rows of swatch buttons. Pointer
 * moves reach the page from its swatches; the swatch under the pointer is reported through
 * colorChanged(), and off the swatches the committed colour is. A click emits colorSelected()
 * instead. The host sets the committed colour, the checked swatch and the swatches' alpha through
 * setters that emit neither signal.
 */
#include "common/pickers/CoColorPresetPage.h"

#include "common/shell/Themes.h"
#include "common/fs/RegularFile.h"

#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace CoColorButtonPrivate {

PresetColorButton::PresetColorButton(const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setCheckable(true);
    setMinimumSize(16, 16);
    setFixedSize(24, 30);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

void PresetColorButton::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void PresetColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect();
    QColor solid = m_color;
    solid.setAlpha(255);
    painter.fillRect(r, solid);
    QPainterPath triangle;
    // QRect's right and bottom are the last pixels, hence the added 1: for 24 by 30 the corners
    // are (24, 0), (0, 30) and (24, 30), the true lower right half.
    triangle.moveTo(r.topRight() + QPointF(1, 0));
    triangle.lineTo(r.bottomLeft() + QPointF(0, 1));
    triangle.lineTo(r.bottomRight() + QPointF(1, 1));
    triangle.closeSubpath();
    painter.setClipPath(triangle);
    if (m_color.alpha() != 255) {
        painter.fillRect(r, QBrush(transparencyPatternPixmap()));
        painter.fillRect(r, m_color);
    }
    // The frame below must go all round, so the triangle's clip ends here.
    painter.setClipping(false);
    if (underMouse() || isChecked()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(128, 128, 128), 1));
        painter.setBrush(Qt::NoBrush);
        // For 24 by 30 the frame runs over columns 1 to 22 and rows 1 to 28, leaving one pixel of
        // colour outside it.
        painter.drawRect(r.adjusted(1, 1, -2, -2));
    }
}

QVector<QVector<QColor>> PresetWidget::readPresetFile(const QString& path)
{
    QVector<QVector<QColor>> groups;
    const QByteArray bytes = RegularFile::read(path, MaxPresetFileBytes, false);
    if (bytes.isNull())
        return groups;
    const QString text = QString::fromUtf8(bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        QVector<QColor> group;
        for (const QString& part : line.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
            bool ok = false;
            const qulonglong v = part.trimmed().toULongLong(&ok, 16);
            if (!ok)
                continue;
            // Only the low 24 bits count and the alpha is forced to 255, so "80ff0000" gives
            // opaque ff0000. In "ff8000,zz,00ff00" the middle part has failed to parse and is
            // dropped, leaving two colours.
            group.append(QColor(QRgb(0xff000000u | (quint32(v) & 0xffffffu))));
        }
        if (!group.isEmpty())
            groups.append(group);
    }
    return groups;
}

PresetWidget::PresetWidget(const QString& presetFile, QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const QVector<QVector<QColor>> groups = readPresetFile(presetFile);
    for (int g = 0; g < groups.size(); ++g) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (const QColor& color : groups.at(g)) {
            auto* swatch = new PresetColorButton(color, this);
            // Without tracking on the swatch too, moves with no button down would not pass from it
            // to the page's event().
            swatch->setMouseTracking(true);
            connect(swatch, &QAbstractButton::clicked, this, &PresetWidget::onButtonClicked);
            row->addWidget(swatch);
            m_swatches.append(swatch);
        }
        // Three groups to a row: group 4, counted from 0, goes to row 1, column 1.
        grid->addLayout(row, g / 3, g % 3, Qt::AlignLeft | Qt::AlignTop);
    }
    // A wider popup leaves the room right of and below the swatches.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(grid->rowCount(), 1);
}

void PresetWidget::hoverTo(const QColor& color)
{
    // Moves within one swatch repeat the same colour, so only the first is emitted.
    if (color == m_hover)
        return;
    m_hover = color;
    emit colorChanged(color);
}

bool PresetWidget::event(QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->pos();
        QColor color = m_committed;
        for (PresetColorButton* swatch : qAsConst(m_swatches)) {
            if (swatch->geometry().contains(pos)) {
                color = swatch->color();
                break;
            }
        }
        hoverTo(color);
    } else if (event->type() == QEvent::Leave) {
        hoverTo(m_committed);
    }
    return QWidget::event(event);
}

void PresetWidget::onButtonClicked()
{
    auto* swatch = qobject_cast<PresetColorButton*>(sender());
    if (!swatch)
        return;
    m_hover = swatch->color();
    emit colorSelected(m_hover);
}

void PresetWidget::setColor(const QColor& color)
{
    QColor c = color;
    c.setAlpha(255);
    m_hover = c;
    for (PresetColorButton* swatch : qAsConst(m_swatches))
        swatch->setChecked(swatch->color() == c);
}

// The swatches carry this alpha in color() too, so a hover or a click reports it.
void PresetWidget::setSwatchAlpha(int alpha)
{
    for (PresetColorButton* swatch : qAsConst(m_swatches)) {
        QColor c = swatch->color();
        c.setAlpha(alpha);
        swatch->setColor(c);
    }
}

} // namespace CoColorButtonPrivate
