#include "editor/pagebase/HistogramFrame.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/IconTools.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
constexpr double SmoothRadius = 8.0;

void smoothAll(Histogram& histogram)
{
    for (int c = 0; c < 3; ++c)
        HistogramFrame_Widget::smooth(histogram.counts[c], SmoothRadius);
}
} // namespace

HistogramFrame_Widget::HistogramFrame_Widget(QWidget* parent)
    : QWidget(parent)
    , m_data(new Data)
{
}

HistogramFrame_Widget::~HistogramFrame_Widget()
{
    delete m_data;
}

void HistogramFrame_Widget::smooth(int counts[256], double radius)
{
    const int c = int(std::ceil(radius));
    const int n = 2 * c + 1;
    const double sigma = radius / 3.0;
    std::vector<double> weights(size_t(n), 0.0);
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const double d = k - c;
        const float w = float(1.0 / (std::sqrt(2.0 * M_PI) * sigma) * std::exp(-d * d / (2.0 * sigma * sigma)));
        weights[size_t(k)] = w;
        sum += w;
    }
    if (sum > 0) {
        for (double& w : weights)
            w /= sum;
    }
    int copy[256];
    std::memcpy(copy, counts, sizeof(copy));
    const int r = int(radius);
    for (int j = 0; j < 256; ++j) {
        double total = 0.0;
        for (int k = 0; k < n; ++k)
            total += copy[qBound(0, j - r + k, 255)] * weights[size_t(k)];
        counts[j] = int(total);
    }
}

void HistogramFrame_Widget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int w = width();
    const int h = height();
    const int x0 = (w - 256) / 2;
    painter.setPen(QColor(128, 128, 128, 64));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(x0, 1, 256, h - 2);
    painter.translate(x0, 1);
    const int b = h - 2;

    QPen grid(QColor(170, 170, 170, 128));
    grid.setCapStyle(Qt::FlatCap);
    grid.setDashPattern({3, 2});
    painter.setPen(grid);
    for (int k = 1; k <= 3; ++k) {
        painter.drawLine(64 * k, 0, 64 * k, b);
        painter.drawLine(0, (k * b) / 4, 256, (k * b) / 4);
    }

    const bool current = m_data->showCurrent != 0;
    const int peak = current ? m_data->currentPeak : m_data->beforePeak;
    if (peak <= 0)
        return;
    const int scale = current ? m_data->currentScale : m_data->beforeScale;
    const Histogram& histogram = current ? m_data->current : m_data->before;

    int order[6];
    int count = 0;
    if (m_data->hiddenChannelAlpha > 0) {
        for (int c = 0; c < 3; ++c)
            if (!m_data->channelVisible[c])
                order[count++] = c;
    }
    for (int c = 0; c < 3; ++c)
        if (m_data->channelVisible[c])
            order[count++] = c;

    painter.setRenderHint(QPainter::Antialiasing, true);
    static const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (int o = 0; o < count; ++o) {
        const int c = order[o];
        QColor colour = colours[c];
        colour.setAlpha(m_data->channelVisible[c] ? 128 : m_data->hiddenChannelAlpha);
        painter.setPen(colour);
        for (int i = 0; i < 256; ++i) {
            const int value = histogram.counts[c][i];
            // Fewer than 32 pixels give a scale of 0: every counted bin then reaches the top.
            const float f = scale > 0 ? float(value) / float(scale) : (value > 0 ? 1.0f : 0.0f);
            const float t = 1.0f - std::min(f, 1.0f);
            if (t == 1.0f)
                continue;
            painter.drawLine(QPointF(i, b), QPointF(i, int(b * t)));
        }
    }

    QPen marker(QColor(128, 128, 128, 255));
    marker.setCapStyle(Qt::FlatCap);
    marker.setDashPattern({3, 2});
    painter.setPen(marker);
    if (m_data->lowMarker != 0)
        painter.drawLine(QPointF(m_data->lowMarker, 0), QPointF(m_data->lowMarker, b));
    if (m_data->highMarker != 255)
        painter.drawLine(QPointF(m_data->highMarker, 0), QPointF(m_data->highMarker, b));
}

HistogramFrame::HistogramFrame(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    m_toggle = new CoIconButton(QStringLiteral("common_histogram_toggle"), this);
    m_toggle->setCheckable(true);
    m_toggle->setProperty("_style", QStringLiteral("minIcon"));
    m_toggle->setCursor(Qt::ArrowCursor);
    connect(m_toggle, &QAbstractButton::toggled, this, &HistogramFrame::onMinimizeButtonToggled);

    m_widget = new HistogramFrame_Widget(this);
    m_widget->setFixedWidth(258);
    m_widget->setMinimumHeight(102);

    m_selector = new QWidget(this);
    auto* selectorLayout = new QVBoxLayout(m_selector);
    selectorLayout->setContentsMargins(0, 0, 0, 0);
    const char* names[3] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c) {
        auto* box = new QCheckBox(QString::fromLatin1(names[c]), m_selector);
        box->setChecked(true);
        box->setProperty("_channel", c);
        box->setCursor(Qt::ArrowCursor);
        connect(box, &QAbstractButton::clicked, this, &HistogramFrame::onCheckButtonClicked);
        selectorLayout->addWidget(box);
        m_boxes[c] = box;
    }
    m_selector->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_toggle, 0, Qt::AlignRight);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_widget);
    row->addWidget(m_selector);
    layout->addLayout(row);
}

HistogramFrame::~HistogramFrame() = default;

QCheckBox* HistogramFrame::channelBox(int channel) const
{
    return channel >= 0 && channel < 3 ? m_boxes[channel] : nullptr;
}

void HistogramFrame::setHistogram(const Histogram& histogram, bool asBefore)
{
    HistogramFrame_Widget::Data* d = m_widget->data();
    d->current = histogram;
    d->currentPeak = d->current.total(0);
    d->currentScale = d->currentPeak >> 5;
    smoothAll(d->current);
    if (!d->hasBefore || asBefore) {
        d->before = d->current;
        d->beforePeak = d->currentPeak;
        d->beforeScale = d->currentScale;
        d->hasBefore = true;
    }
    m_widget->update();
}

void HistogramFrame::setShowOriginal(bool on)
{
    m_widget->data()->showCurrent = on ? 0 : 1;
    m_widget->update();
}

void HistogramFrame::setChannelVisible(int channel, bool visible)
{
    if (channel < 0 || channel > 2)
        return;
    m_widget->data()->channelVisible[channel] = visible;
    m_widget->update();
}

void HistogramFrame::setChannelSelectorVisible(bool visible)
{
    m_selectorWanted = visible;
    m_selector->setVisible(visible && !m_toggle->isChecked());
}

void HistogramFrame::setHiddenChannelAlpha(int alpha)
{
    m_widget->data()->hiddenChannelAlpha = alpha;
    m_widget->update();
}

void HistogramFrame::setMarkers(int low, int high)
{
    m_widget->data()->lowMarker = qBound(0, low, 255);
    m_widget->data()->highMarker = qBound(0, high, 255);
    m_widget->update();
}

void HistogramFrame::setMinimized(bool minimized)
{
    if (m_toggle->isChecked() != minimized)
        m_toggle->setChecked(minimized); // runs onMinimizeButtonToggled
    else
        onMinimizeButtonToggled(minimized);
}

bool HistogramFrame::isMinimized() const
{
    return m_toggle->isChecked();
}

void HistogramFrame::reset()
{
    m_selectorWanted = false;
    m_selector->hide();
    HistogramFrame_Widget::Data* d = m_widget->data();
    for (int c = 0; c < 3; ++c) {
        d->channelVisible[c] = true;
        m_boxes[c]->setChecked(true);
    }
    d->hiddenChannelAlpha = 0;
    m_widget->update();
}

void HistogramFrame::onMinimizeButtonToggled(bool checked)
{
    clearHoverState(m_toggle);
    m_widget->setVisible(!checked);
    m_selector->setVisible(!checked && m_selectorWanted);
    emit stateChanged(checked);
}

void HistogramFrame::onCheckButtonClicked()
{
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (!box)
        return;
    setChannelVisible(box->property("_channel").toInt(), box->isChecked());
}
