/*
 * Edits the levels of one channel at a time through two handle sliders, five number boxes and a
 * histogram with markers. Sliders and boxes work on the same Level, held by the frame: a slider
 * writes to it directly, then syncSpinBoxes updates the boxes, whose change signals move the
 * markers and emit levelChanged. Values change live, while an undo step is recorded only on
 * commit, when a handle is released or a box is left. Each channel has its own history, and
 * levelStateChanged reports the state of the selected one.
 */
#include "editor/color/EditorLevelFrame.h"

#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "editor/pagebase/HistogramFrame.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

// ---- slider ----

EditorLevelFrame_Slider::EditorLevelFrame_Slider(bool input, QWidget* parent)
    : QWidget(parent)
    , m_input(input)
{
    // The width is a track of 256 pixels with a margin of 8 on both sides, half a handle's width,
    // so a handle at either end can still be grabbed by its outer half.
    setFixedSize(272, 20);
}

EditorLevelFrame_Slider::~EditorLevelFrame_Slider() = default;

void EditorLevelFrame_Slider::setChannel(Level* level, int index)
{
    // Only the address is kept, so the Level must outlive the slider's use of it. Replacing the
    // frame's level by assignment keeps that address valid.
    m_level = level;
    m_index = index;
    // Ends a drag in progress, which would otherwise go on moving the same handle in the newly
    // chosen channel.
    m_active = None;
    update();
}

float EditorLevelFrame_Slider::handleValue(int handle) const
{
    switch (handle) {
    case InputLow:
        return channel()->inputLow();
    case Midtone:
        return channel()->midtone();
    case InputHigh:
        return channel()->inputHigh();
    case OutputLow:
        return channel()->outputLow();
    case OutputHigh:
        return channel()->outputHigh();
    default:
        return 0.0f;
    }
}

void EditorLevelFrame_Slider::moveActive(double x)
{
    // Turns a widget position into a level: the margin of 8 comes off and 256 pixels map to 255.
    // For example x = 136 gives 128 * 255 / 256 = 127.5, and x = 264 gives 255. The hit test and
    // the painting use the inverse, so all three must change together.
    const float value = float((x - 8.0) * 255.0 / 256.0);
    switch (m_active) {
    case InputLow:
        channel()->setInputLow(value);
        break;
    case Midtone:
        channel()->setMidtone(value);
        break;
    case InputHigh:
        channel()->setInputHigh(value);
        break;
    case OutputLow:
        channel()->setOutputLow(value);
        break;
    case OutputHigh:
        channel()->setOutputHigh(value);
        break;
    default:
        return;
    }
    update();
    emit valueChanged();
}

void EditorLevelFrame_Slider::mousePressEvent(QMouseEvent* event)
{
    if (!channel())
        return;
    // Track coordinates, with the same origin as the painter's translation in paintEvent.
    const QPointF p = event->localPos() - QPointF(8, 2);
    m_pressPosition = event->pos();
    m_active = None;
    // The reverse of the painting order, so where handles overlap the press takes the one drawn on
    // top.
    const QList<int> handles = m_input ? QList<int>{InputHigh, Midtone, InputLow} : QList<int>{OutputHigh, OutputLow};
    for (int handle : handles) {
        // The area is 16 pixels wide and centred on the handle: at value 0 it runs from -8 to 8,
        // at 255 from 248 to 264.
        const QRectF hit(handleValue(handle) * 256.0 / 255.0 - 8.0, 0, 16, 20);
        if (hit.contains(p)) {
            m_active = handle;
            break;
        }
    }
    // A press on the free track of the input slider moves a handle there at once: the low one from
    // its left, the high one from its right, the midtone from between. With the low input at 50,
    // about x = 50.2, a press at track x = 20 sends it to about 19.9. The output slider has no
    // such jump.
    if (m_active == None && m_input && p.x() >= 0 && p.x() <= 255) {
        const double low = channel()->inputLow() * 256.0 / 255.0;
        const double high = channel()->inputHigh() * 256.0 / 255.0;
        if (p.x() < low)
            m_active = InputLow;
        else if (p.x() > high)
            m_active = InputHigh;
        else if (p.x() > low && p.x() < high)
            m_active = Midtone;
        if (m_active != None)
            moveActive(event->localPos().x());
    }
}

void EditorLevelFrame_Slider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_active != None && channel())
        moveActive(event->localPos().x());
}

void EditorLevelFrame_Slider::mouseReleaseEvent(QMouseEvent*)
{
    // A press that caught no handle must not commit. One that did commits once on release, however
    // many moves came between.
    if (m_active == None)
        return;
    m_active = None;
    emit commit();
}

void EditorLevelFrame_Slider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(102, 102, 102));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(7, 1, 258, 18);
    if (!channel())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(8, 2);
    // Handles at the ends are cut by the clip: at value 0 only the right half of the triangle
    // shows.
    painter.setClipRect(0, 0, 256, 16);
    painter.setPen(QColor(128, 128, 128));
    auto triangle = [&painter](float value, const QColor& fill) {
        const double x = value * 256.0 / 255.0;
        const QPointF points[3] = {QPointF(x, 3), QPointF(x - 8, 15), QPointF(x + 8, 15)};
        painter.setBrush(fill);
        painter.drawPolygon(points, 3);
    };
    if (m_input) {
        triangle(channel()->inputLow(), Qt::black);
        triangle(channel()->midtone(), QColor(128, 128, 128));
        triangle(channel()->inputHigh(), Qt::white);
    } else {
        triangle(channel()->outputLow(), Qt::black);
        triangle(channel()->outputHigh(), Qt::white);
    }
}

// ---- editor ----

EditorLevelFrame::EditorLevelFrame(QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_histogram = new HistogramFrame(this);
    m_histogram->setHiddenChannelAlpha(48);
    m_histogram->setChannelSelectorVisible(false);
    if (m_histogram->minimizeButton())
        m_histogram->minimizeButton()->hide();
    m_histogram->setShowOriginal(true);
    layout->addWidget(m_histogram, 0, Qt::AlignHCenter);

    auto* inputLabel = new QLabel(tr("levels/inputlevels"), this);
    layout->addWidget(inputLabel, 0, Qt::AlignLeft);
    m_inputSlider = new EditorLevelFrame_Slider(true, this);
    layout->addWidget(m_inputSlider);

    m_inputLowBox = new QSpinBox(this);
    m_inputLowBox->setRange(0, 255);
    m_gammaBox = new QDoubleSpinBox(this);
    m_gammaBox->setRange(0.1, 10.0);
    m_gammaBox->setSingleStep(0.01);
    m_gammaBox->setDecimals(2);
    m_gammaBox->setValue(1.0);
    m_inputHighBox = new QSpinBox(this);
    m_inputHighBox->setRange(0, 255);
    m_inputHighBox->setValue(255);
    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->addSpacing(8);
    inputRow->addWidget(m_inputLowBox);
    inputRow->addStretch();
    inputRow->addWidget(m_gammaBox);
    inputRow->addStretch();
    inputRow->addWidget(m_inputHighBox);
    inputRow->addSpacing(8);
    layout->addLayout(inputRow);

    auto* outputLabel = new QLabel(tr("levels/outputlevels"), this);
    layout->addWidget(outputLabel, 0, Qt::AlignLeft);
    m_outputSlider = new EditorLevelFrame_Slider(false, this);
    layout->addWidget(m_outputSlider);

    m_outputLowBox = new QSpinBox(this);
    m_outputLowBox->setRange(0, 255);
    m_outputHighBox = new QSpinBox(this);
    m_outputHighBox->setRange(0, 255);
    m_outputHighBox->setValue(255);
    auto* outputRow = new QHBoxLayout;
    outputRow->setContentsMargins(0, 0, 0, 0);
    outputRow->addSpacing(8);
    outputRow->addWidget(m_outputLowBox);
    outputRow->addStretch();
    outputRow->addWidget(m_outputHighBox);
    outputRow->addSpacing(8);
    layout->addLayout(outputRow);

    for (QWidget* box : {static_cast<QWidget*>(m_inputLowBox), static_cast<QWidget*>(m_gammaBox),
                         static_cast<QWidget*>(m_inputHighBox), static_cast<QWidget*>(m_outputLowBox),
                         static_cast<QWidget*>(m_outputHighBox)})
        WheelEventEater::instance()->attachWidget(box);

    seedHistories();
    pointSliders();

    // The starting values above are set before any connection, so building the frame emits no
    // levelChanged and records no step.
    for (EditorLevelFrame_Slider* slider : {m_inputSlider, m_outputSlider}) {
        connect(slider, &EditorLevelFrame_Slider::valueChanged, this, &EditorLevelFrame::onLevelValueChanged);
        connect(slider, &EditorLevelFrame_Slider::commit, this, &EditorLevelFrame::onLevelCommit);
    }
    for (QSpinBox* box : {m_inputLowBox, m_inputHighBox, m_outputLowBox, m_outputHighBox})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &EditorLevelFrame::onSpinBoxValueChanged);
    connect(m_gammaBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &EditorLevelFrame::onSpinBoxValueChanged);
    // A value typed and left is a step of its own, as a handle's release is: it can be undone,
    // and the channel's reset knows it is off its defaults.
    for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{m_inputLowBox, m_gammaBox, m_inputHighBox,
                                                                        m_outputLowBox, m_outputHighBox})
        connect(box, &QAbstractSpinBox::editingFinished, this, &EditorLevelFrame::onLevelCommit);
}

EditorLevelFrame::~EditorLevelFrame() = default;

Level::Channel* EditorLevelFrame::current()
{
    return m_level.channel(m_channel);
}

void EditorLevelFrame::seedHistories()
{
    for (History& h : m_histories)
        h.clear();
}

void EditorLevelFrame::pointSliders()
{
    m_inputSlider->setChannel(&m_level, m_channel);
    m_outputSlider->setChannel(&m_level, m_channel);
}

int EditorLevelFrame::undoCount() const
{
    return m_histories[m_channel].undoCount();
}

int EditorLevelFrame::redoCount() const
{
    return m_histories[m_channel].redoCount();
}

void EditorLevelFrame::emitState()
{
    const Level::Channel* c = m_level.channel(m_channel);
    // The last argument says whether the channel differs from its defaults; a missing channel
    // counts as default.
    emit levelStateChanged(m_channel, undoCount(), redoCount(), c && !c->isDefault());
}

void EditorLevelFrame::reset()
{
    m_level = Level();
    seedHistories();
    m_histogram->setHistogram(Histogram(), true);
    m_channel = 0;
    pointSliders();
    // Runs before emitState because the boxes may write rounded values back into the channel, and
    // the reported state should describe those.
    syncSpinBoxes();
    emitState();
}

void EditorLevelFrame::selectChannel(int channel)
{
    // Channels outside 0 to 3 are pulled to the nearest end, so -1 selects 0 and 7 selects 3; the
    // value also indexes m_histories.
    m_channel = qBound(0, channel, 3);
    pointSliders();
    syncSpinBoxes();
    emitState();
}

void EditorLevelFrame::setLevel(const Level& level)
{
    m_level = level;
    // The editor edits four channels; a shorter level's missing ones act as defaults.
    if (m_level.channelCount() < 4) {
        // Starts from a default level and copies over the channels that exist: a level with one
        // channel keeps its channel 0 and gets defaults for 1 to 3.
        Level padded;
        for (int k = 0; k < m_level.channelCount(); ++k)
            *padded.channel(k) = *m_level.channel(k);
        m_level = padded;
    }
    pointSliders();
    // Records a step for the selected channel only; the other channels' histories do not change.
    commit();
    // Needed even after commit, which emits the state only when the history accepted a step.
    emitState();
    update();
}

void EditorLevelFrame::commit()
{
    Level::Channel* c = current();
    if (!c)
        return;
    // The history decides whether the values make a new step; if record returns false, listeners
    // are not told.
    if (m_histories[m_channel].record(*c))
        emitState();
}

void EditorLevelFrame::undo()
{
    Level::Channel* c = current();
    if (const Level::Channel* step = c ? m_histories[m_channel].undo() : nullptr) {
        *c = *step;
        m_inputSlider->update();
        m_outputSlider->update();
    }
    syncSpinBoxes();
    emitState();
}

void EditorLevelFrame::redo()
{
    Level::Channel* c = current();
    if (const Level::Channel* step = c ? m_histories[m_channel].redo() : nullptr) {
        *c = *step;
        m_inputSlider->update();
        m_outputSlider->update();
    }
    syncSpinBoxes();
    emitState();
}

void EditorLevelFrame::resetChannel()
{
    if (Level::Channel* c = current())
        c->reset();
    m_inputSlider->update();
    m_outputSlider->update();
    // The reset is recorded like any other edit, so it goes through the same history as a handle's
    // release.
    commit();
    syncSpinBoxes();
}

void EditorLevelFrame::onLevelValueChanged()
{
    // A drag reaches levelChanged only through the boxes, whose valueChanged fires when their
    // number changes. Moving the low input from 10.2 to 10.9 leaves its box at 10, so that box
    // sends nothing.
    syncSpinBoxes();
}

void EditorLevelFrame::onLevelCommit()
{
    commit();
}

void EditorLevelFrame::syncSpinBoxes()
{
    Level::Channel* c = current();
    if (!c)
        return;
    // The setters below run through onSpinBoxValueChanged and write the boxes' whole numbers
    // (and the gamma's hundredths) back into the channel; read every value first.
    const float inputLow = c->inputLow();
    const float gamma = c->gamma();
    const float inputHigh = c->inputHigh();
    const float outputLow = c->outputLow();
    const float outputHigh = c->outputHigh();
    // The limits move first, or a box would clamp its new value to the old range. Take boxes at 0
    // and 100 and a channel at 150 and 200: the low box's maximum becomes 200, then the high box's
    // minimum of 150 lifts that box from 100 to 150, and its signal passes 150 to setInputHigh.
    // The 200 read beforehand is what puts the high input right further down.
    m_inputLowBox->setMaximum(int(inputHigh));
    m_inputHighBox->setMinimum(int(inputLow));
    m_inputLowBox->setValue(int(inputLow));
    // Gamma is rounded to the nearest hundredth, so 1.236 shows as 1.24, while the whole-number
    // boxes drop the fraction and 127.9 shows as 127.
    m_gammaBox->setValue(std::floor(double(gamma) * 100.0 + 0.5) / 100.0);
    m_inputHighBox->setValue(int(inputHigh));
    m_outputLowBox->setValue(int(outputLow));
    m_outputHighBox->setValue(int(outputHigh));
}

void EditorLevelFrame::onSpinBoxValueChanged()
{
    Level::Channel* c = current();
    if (!c)
        return;
    // One slot serves five boxes, so it depends on sender(); a direct call matches no box and
    // returns without emitting.
    QObject* box = sender();
    if (box == m_inputLowBox) {
        c->setInputLow(float(m_inputLowBox->value()));
        m_inputSlider->update();
        // Each input box limits the other, so the low input cannot be typed above the high one: a
        // low of 120 stops the high box at 120.
        m_inputHighBox->setMinimum(int(c->inputLow()));
    } else if (box == m_gammaBox) {
        c->setGamma(float(m_gammaBox->value()));
        m_inputSlider->update();
    } else if (box == m_inputHighBox) {
        c->setInputHigh(float(m_inputHighBox->value()));
        m_inputSlider->update();
        m_inputLowBox->setMaximum(int(c->inputHigh()));
    } else if (box == m_outputLowBox) {
        c->setOutputLow(float(m_outputLowBox->value()));
        m_outputSlider->update();
    } else if (box == m_outputHighBox) {
        c->setOutputHigh(float(m_outputHighBox->value()));
        m_outputSlider->update();
    } else {
        return;
    }
    m_histogram->setMarkers(int(c->inputLow()), int(c->inputHigh()));
    // Sent once for each box that changes, after the channel and the markers are up to date.
    // Selecting a channel or undoing a step can therefore send it several times in a row, with the
    // earlier signals showing a channel only partly written back.
    emit levelChanged();
}
