#include "app/intro/TutorialListWidget.h"

#include "app/intro/TutorialResource.h"

#include "common/widgets/CoImageLoader.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

TutorialListWidget::TutorialListWidget(const QString& name, QWidget* parent) : QWidget(parent), m_name(name)
{
    if (!name.isEmpty())
        loadEntries(name);
    m_loader = new CoImageLoader(this);
    connect(m_loader, &CoImageLoader::loaded, this, &TutorialListWidget::onImageLoaded);
    setMouseTracking(true);
    m_font.setFamily(QStringLiteral("tahoma"));
    relayout();
}

void TutorialListWidget::setSpacing(int spacing)
{
    m_spacing = spacing;
    relayout();
}

void TutorialListWidget::loadEntries(const QString& name)
{
    m_entries.clear();
    const QString folder = TutorialResource::instance()->folder();
    const QVariantList display = TutorialResource::instance()->document().value(QStringLiteral("display")).toList();
    for (const QVariant& g : display) {
        const QVariantMap group = g.toMap();
        if (group.value(QStringLiteral("name")).toString() != name)
            continue;
        const QVariantList list = group.value(QStringLiteral("list")).toList();
        for (const QVariant& e : list) {
            const QVariantList entry = e.toList();
            QVariantMap map;
            map.insert(QStringLiteral("fontsize"), 10);
            QString caption;
            if (entry.size() >= 2) {
                caption = entry.at(0).toString().replace(QLatin1Char(' '), QLatin1String("\r\n"));
                const QString base = folder + QLatin1Char('/') + entry.at(1).toString();
                const QString jpg = base + QStringLiteral(".jpg");
                map.insert(QStringLiteral("path"), QFile::exists(jpg) ? jpg : base + QStringLiteral(".png"));
            }
            if (entry.size() >= 3)
                map.insert(QStringLiteral("fontsize"), entry.at(2).toInt());
            if (entry.size() >= 4)
                caption = entry.at(3).toString().replace(QLatin1String("\n"), QLatin1String("\r\n"));
            if (entry.size() >= 5 && entry.at(4).toString() != QLatin1String("win"))
                continue;
            map.insert(QStringLiteral("name"), caption);
            m_entries.append(map);
        }
        break;
    }
    relayout();
}

void TutorialListWidget::relayout()
{
    const int n = m_entries.size();
    for (int i = 0; i < n; ++i) {
        const int column = i % Columns;
        const int row = i / Columns;
        const QRect rect(column * (m_cellSize.width() + m_spacing), row * (m_cellSize.height() + m_spacing),
                         m_cellSize.width(), m_cellSize.height());
        m_entries[i].insert(QStringLiteral("rect"), rect);
        m_entries[i].insert(QStringLiteral("imageRect"), rect.adjusted(3, 3, -3, -3));
    }
    const int rows = n / Columns + (n % Columns ? 1 : 0);
    const int height = rows > 0 ? rows * m_cellSize.height() + (rows - 1) * m_spacing : 0;
    setFixedSize(Columns * m_cellSize.width() + (Columns - 1) * m_spacing, height);
}

int TutorialListWidget::indexAt(const QPoint& p) const
{
    if (p.x() < 0 || p.y() < 0)
        return -1;
    const int column = p.x() / (m_cellSize.width() + m_spacing);
    if (column >= Columns)
        return -1;
    const int row = p.y() / (m_cellSize.height() + m_spacing);
    const int index = column + Columns * row;
    return index < m_entries.size() ? index : -1;
}

void TutorialListWidget::repaintEntry(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    repaint(m_entries.at(index).value(QStringLiteral("rect")).toRect());
}

void TutorialListWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int a = indexAt(event->pos());
    const int highlight = (m_pressed < 0 || m_pressed == a) ? a : -1;
    if (highlight != m_hover) {
        const int old = m_hover;
        m_hover = highlight;
        repaintEntry(old);
        repaintEntry(m_hover);
    }
}

void TutorialListWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int old = m_hover;
    m_pressed = m_hover = indexAt(event->pos());
    if (old != m_hover)
        repaintEntry(old);
    repaintEntry(m_hover);
}

void TutorialListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    int cell = -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).value(QStringLiteral("rect")).toRect().contains(event->pos())) {
            cell = i;
            break;
        }
    }
    const int pressed = m_pressed;
    m_pressed = -1;
    if (cell >= 0 && cell == pressed)
        emit selected(cell);
    if (cell != m_hover) {
        const int old = m_hover;
        m_hover = cell;
        repaintEntry(old);
        repaintEntry(m_hover);
    }
}

void TutorialListWidget::leaveEvent(QEvent* event)
{
    if (m_hover >= 0) {
        const int old = m_hover;
        m_hover = -1;
        repaintEntry(old);
    }
    QWidget::leaveEvent(event);
}

void TutorialListWidget::onImageLoaded(QString path)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).value(QStringLiteral("path")).toString() == path) {
            repaintEntry(i);
            return;
        }
    }
}

void TutorialListWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setClipRect(event->rect());
    painter.setPen(Qt::white);
    for (int i = 0; i < m_entries.size(); ++i) {
        const QVariantMap& entry = m_entries.at(i);
        const QRect rect = entry.value(QStringLiteral("rect")).toRect();
        if (!rect.intersects(event->rect()))
            continue;
        const QRect imageRect = entry.value(QStringLiteral("imageRect")).toRect();
        if (i == m_hover)
            painter.fillRect(rect, QColor(72, 204, 255));
        QImage image = m_loader->load(entry.value(QStringLiteral("path")).toString(), QSize(120, 120), 1, true);
        if (!image.isNull()) {
            image.setDevicePixelRatio(devicePixelRatioF());
            painter.drawImage(QRectF(imageRect), image);
        }
        QFont font = m_font;
        font.setPixelSize(entry.value(QStringLiteral("fontsize")).toInt());
        painter.setFont(font);
        painter.drawText(imageRect, Qt::AlignCenter, entry.value(QStringLiteral("name")).toString());
    }
}
