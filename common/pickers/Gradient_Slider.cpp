/*
 * Joins a strip of colour handles and a strip of opacity handles with a preview bar, and reports
 * the two gradients they describe. Signals from the strips arrive in two slots: one records which
 * strip holds the selection, the other rebuilds the sender's gradient from its stops and passes
 * both gradients on. m_activeStrip is 0 for colour, 1 for opacity and -1 for neither. Edit mode 1
 * shows colour alone and mode 2 opacity alone. m_merged is derived from both gradients, so code
 * that changes either must compute it again.
 */
#include "common/pickers/Gradient_Slider.h"

#include "common/pickers/Gradient_SliderHandle.h"
#include "common/shell/Themes.h"

#include <QPainter>
#include <QVBoxLayout>

namespace CoGradientPolyButtonPrivate {

using CoGradientPolyEngine::vSliderHandle;

Gradient_Slider::Gradient_Slider(int editMode, QWidget* parent)
    : QWidget(parent)
    , m_editMode(editMode)
{
    m_colorGradient.setColorAt(0.0, Qt::white);
    m_colorGradient.setColorAt(1.0, Qt::red);
    m_opacityGradient.setColorAt(0.0, QColor(255, 255, 255, 0));
    m_opacityGradient.setColorAt(1.0, QColor(255, 255, 255, 255));
    m_merged = CoGradientPolyEngine::mergeGradients(m_colorGradient, m_opacityGradient);

    // Both strips exist in all edit modes, since setPreset and onHandleChanged use them without a
    // null check; a mode hides the one it does not need. This widget owns them as their parent.
    m_colorStrip = new GradientPS_SliderHandle(this);
    m_opacityStrip = new GradientOpacity_SliderHandle(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_colorStrip);
    // The stretch keeps free the space in which paintEvent draws the bar.
    layout->addStretch();
    setFixedWidth(430);
    if (m_editMode == 1) {
        // Colour only: the opacity strip is neither placed nor wired.
        m_opacityStrip->hide();
        setFixedHeight(50);
    } else {
        layout->addWidget(m_opacityStrip);
        connect(m_opacityStrip, &Gradient_SliderHandle::handleChanged, this, &Gradient_Slider::onHandleChanged);
        connect(m_opacityStrip, &Gradient_SliderHandle::valueChanged, this, &Gradient_Slider::onValueChanged);
        connect(m_opacityStrip, &Gradient_SliderHandle::commit, this, &Gradient_Slider::commit);
        if (m_editMode == 2) {
            // A hidden widget takes no room in a layout, so the bar can start at the top; barRect
            // makes the same allowance.
            m_colorStrip->hide();
            setFixedHeight(130);
        } else {
            setFixedHeight(160);
        }
    }
    connect(m_colorStrip, &Gradient_SliderHandle::handleChanged, this, &Gradient_Slider::onHandleChanged);
    connect(m_colorStrip, &Gradient_SliderHandle::valueChanged, this, &Gradient_Slider::onValueChanged);
    connect(m_colorStrip, &Gradient_SliderHandle::commit, this, &Gradient_Slider::commit);
}

Gradient_SliderHandle* Gradient_Slider::activeHandle() const
{
    if (m_activeStrip == 0)
        return m_colorStrip;
    if (m_activeStrip == 1)
        return m_opacityStrip;
    return nullptr;
}

// Changes the gradients behind the bar but not the handles. The next value change in a strip
// replaces that strip's gradient with one built from its handles.
void Gradient_Slider::setGradients(const QGradient& color, const QGradient& opacity)
{
    m_colorGradient = color;
    m_opacityGradient = opacity;
    m_merged = CoGradientPolyEngine::mergeGradients(m_colorGradient, m_opacityGradient);
    update();
}

void Gradient_Slider::setSmoothness(int value)
{
    m_smoothness = qBound(0, value, 100);
    update();
}

// Only the given strip's gradient is rebuilt; the other may have come from setGradients and need
// not match its handles.
void Gradient_Slider::rebuild(Gradient_SliderHandle* strip)
{
    if (strip == m_colorStrip)
        m_colorGradient = CoGradientPolyEngine::gradientFromHandles(strip->stops());
    else if (strip == m_opacityStrip)
        m_opacityGradient = CoGradientPolyEngine::gradientFromHandles(strip->stops());
    m_merged = CoGradientPolyEngine::mergeGradients(m_colorGradient, m_opacityGradient);
}

void Gradient_Slider::onHandleChanged(int index)
{
    if (index != -1) {
        // sender() is meaningful only while a signal is being delivered. Called directly, this
        // slot would take the change for one from the opacity strip.
        const bool fromColor = sender() == m_colorStrip;
        Gradient_SliderHandle* other = fromColor ? static_cast<Gradient_SliderHandle*>(m_opacityStrip)
                                                 : static_cast<Gradient_SliderHandle*>(m_colorStrip);
        other->clearSelection();
        // Assigned after the other strip is cleared, so if that call reports -1 through this same
        // slot, the right strip still ends up active.
        m_activeStrip = fromColor ? 0 : 1;
    } else {
        m_activeStrip = -1;
    }
    update();
    emit handleChanged(index);
}

void Gradient_Slider::onValueChanged()
{
    if (auto* strip = qobject_cast<Gradient_SliderHandle*>(sender()))
        rebuild(strip);
    emit valueChanged(m_colorGradient, m_opacityGradient);
    update();
}

void Gradient_Slider::setSelectedColor(const QColor& color)
{
    if (Gradient_SliderHandle* strip = activeHandle()) {
        // Without an active strip and a selected handle the colour goes nowhere and both gradients
        // stay as they were.
        if (strip->selectedIndex() >= 0) {
            strip->setSelectedColor(color);
            rebuild(strip);
        }
    }
    m_merged = CoGradientPolyEngine::mergeGradients(m_colorGradient, m_opacityGradient);
    update();
}

// Any active strip other than colour, -1 included, reads the opacity strip; with nothing selected
// there the answer is 0.
int Gradient_Slider::currentValue() const
{
    const Gradient_SliderHandle* strip = m_activeStrip == 0 ? static_cast<Gradient_SliderHandle*>(m_colorStrip)
                                                            : static_cast<Gradient_SliderHandle*>(m_opacityStrip);
    const int selected = strip->selectedIndex();
    if (selected < 0 || selected >= strip->stops().size())
        return 0;
    // The strip gives midpoints as offsets from the middle, so -20 is returned as 30. A handle's
    // location is cut to a whole number instead: 49.9 gives 49.
    if (strip->activePart() == 1)
        return strip->leftMidpointValue() + 50;
    if (strip->activePart() == 2)
        return strip->rightMidpointValue() + 50;
    return int(strip->stops().at(selected).location);
}

void Gradient_Slider::setPreset(const QVariantMap& map)
{
    m_colorStrip->setHandles(map.value(QStringLiteral("color")).value<vSliderHandle>());
    m_opacityStrip->setHandles(map.value(QStringLiteral("opacity")).value<vSliderHandle>());
    // Built from what the strips hold after setHandles, not from the map, so bar and handles
    // agree. An absent key yields an empty handle list.
    m_colorGradient = CoGradientPolyEngine::gradientFromHandles(m_colorStrip->stops());
    m_opacityGradient = CoGradientPolyEngine::gradientFromHandles(m_opacityStrip->stops());
    m_merged = CoGradientPolyEngine::mergeGradients(m_colorGradient, m_opacityGradient);
    // Map keys are case-sensitive, so the capital N has to match the writer's. A missing entry
    // counts as 0.
    m_smoothness = qBound(0, map.value(QStringLiteral("smoothNess")).toInt(), 100);
    m_activeStrip = -1;
    update();
}

QRect Gradient_Slider::barRect() const
{
    const QRect content = contentsRect();
    const int top = content.top() + (m_editMode != 2 ? m_colorStrip->height() : 0);
    const int bottom = m_editMode != 1 ? content.bottom() - m_opacityStrip->height() : content.bottom();
    // The 8-pixel inset applies at both sides, and QRect includes both corners: at width 430
    // without margins the bar runs from 8 to 421, 414 pixels.
    return QRect(QPoint(content.left() + 8, top), QPoint(content.right() - 8, bottom));
}

void Gradient_Slider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.5);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect bar = barRect();
    painter.setPen(Qt::NoPen);
    painter.fillRect(bar, QBrush(transparencyPatternPixmap()));

    // Without the opacity strip an empty ramp stands for full opacity.
    CoGradientPolyEngine::FilterGradientMap colorMap(m_colorGradient);
    CoGradientPolyEngine::FilterGradientMap opacityMap(m_editMode == 1 ? QGradient(QLinearGradient()) : m_opacityGradient);
    for (CoGradientPolyEngine::FilterGradientMap* map : {&colorMap, &opacityMap}) {
        // right() is the last pixel inside, so one is added to make the ramp span the bar's full
        // width. Both maps get the same axis, which lets the loop use one position for both.
        map->setRect(QPointF(bar.left(), 0), QPointF(bar.right() + 1, 0));
        map->smoothness = m_smoothness / 100.0;
        map->prepare();
    }
    QPen pen(Qt::SolidLine);
    pen.setWidth(2);
    for (int x = bar.left(); x <= bar.right(); ++x) {
        const double t = colorMap.position(x, bar.top());
        QColor c = m_editMode == 2 ? QColor(Qt::darkGray) : colorMap.colorAt(t);
        // The opacity ramp replaces whatever alpha the colour stops carry.
        c.setAlpha(opacityMap.alphaAt(t));
        pen.setColor(c);
        painter.setPen(pen);
        painter.drawLine(QPointF(x, bar.top()), QPointF(x, bar.bottom()));
    }
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bar);
}

} // namespace CoGradientPolyButtonPrivate
