/*
 * Builds the editor from a preset grid, a stop slider with a colour and an opacity strip, and a
 * panel of boxes, and keeps them in step. The slider holds the ramps being edited: a box or button
 * writes into it, then the grid's current stops are refreshed and the slider's gradients go out
 * through valueChanged. Changes that start in the slider arrive in onValueChanged and
 * onHandleChanged, which fill the boxes with their signals blocked. Closing ends in onClosed,
 * where the popup's result picks the edited gradients or the ones stored by setGradient, so
 * setGradient and setCurrentIndex belong before opening.
 */
#include "common/pickers/CoGradientPolyPopup.h"

#include "common/pickers/CoColorButton.h"
#include "common/pickers/CoGradientPolyButton.h"
#include "common/pickers/GradientListWidget.h"
#include "common/pickers/Gradient_Slider.h"
#include "common/pickers/Gradient_SliderHandle.h"
#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace CoGradientPolyButtonPrivate {

using CoGradientPolyEngine::vSliderHandle;

namespace {

// Height of the visible part of the grid in pixels. The scroll area is fixed to it and showEvent
// tests cells against it, so both must use this one value.
constexpr int GridViewHeight = 218;

// Captions start hidden; the end of the constructor shows them only for editable presets and a
// matching edit mode.
QLabel* makeCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->hide();
    return label;
}

// Tracking starts off and is switched by Popup::setTracking. No range is set here: the location
// boxes get theirs in onHandleChanged, because it depends on whether a stop or a midpoint is
// selected.
CoSliderBox* makeBarBox(const QString& label, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    return box;
}

// A free function has no tr() of its own, so the text is looked up in Popup's translation context.
CoIconButton* makeDeleteButton(QWidget* parent)
{
    auto* button = new CoIconButton(parent);
    button->setText(Popup::tr("delete"));
    button->setIconPosition(CoIconButton::iconTop);
    button->setStretch(CoIconButton::stretchText);
    return button;
}

// Rounds 0..255 to a whole percent, so several alphas share one value: 127 gives 49.8 and 128
// gives 50.2, both shown as 50. onOpacityChanged maps 50 back to 128, so a percent survives the
// round trip but an alpha may not.
int percentOfAlpha(int alpha)
{
    return qRound(alpha * 100.0 / 255.0);
}

} // namespace

// Dereferences state at once and keeps the pointer for setGradient, so it must not be null and
// must outlive the popup's use of it. Whether the stop controls appear is decided once, from
// state->editable, at the end.
Popup::Popup(const QString& presetSource, PresetState* state, int editMode, QWidget* parent)
    : CoPopup(parent, Qt::Popup)
    , m_editMode(editMode)
    , m_state(state)
{
    setCloseButtonVisible(false);

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);

    m_scroll = new CoScrollArea(Qt::Vertical, content);
    m_scroll->setFixedSize(430, GridViewHeight);
    m_scroll->setWidgetResizable(true);
    m_list = new ListWidget(presetSource, state->presets, editMode, m_scroll);
    m_list->setMinimumWidth(1);
    m_scroll->setWidget(m_list);
    layout->addWidget(m_scroll);
    connect(m_list, &ListWidget::gradientSelected, this, &Popup::onPresetSelected);

    layout->addSpacing(20);
    m_colorLabel = makeCaption(tr("color/color"), content);
    layout->addWidget(m_colorLabel);

    m_slider = new Gradient_Slider(editMode, content);
    m_slider->hide();
    layout->addWidget(m_slider, 0, Qt::AlignHCenter);
    connect(m_slider, &Gradient_Slider::valueChanged, this, &Popup::onValueChanged);
    connect(m_slider, &Gradient_Slider::handleChanged, this, &Popup::onHandleChanged);
    connect(m_slider, &Gradient_Slider::commit, this, &Popup::onCommit);

    m_opacityLabel = makeCaption(tr("opacity"), content);
    layout->addWidget(m_opacityLabel);
    layout->addSpacing(20);

    auto* panel = new QFrame(content);
    m_panel = panel;
    panel->setFixedSize(322, 120);
    panel->hide();
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    m_opacityGroup = new QGroupBox(QStringLiteral(" "), panel);
    m_opacityGroup->setFlat(true);
    m_opacityGroup->hide();
    auto* opacityLayout = new QGridLayout(m_opacityGroup);
    opacityLayout->setContentsMargins(8, 8, 8, 8);
    opacityLayout->setSpacing(8);
    m_opacityBox = makeBarBox(tr("opacity"), m_opacityGroup);
    m_opacityBox->setRange(0, 100);
    m_opacityLocation = makeBarBox(tr("filteroption/location"), m_opacityGroup);
    m_opacityDelete = makeDeleteButton(m_opacityGroup);
    opacityLayout->addWidget(m_opacityBox, 0, 0);
    opacityLayout->addWidget(m_opacityLocation, 1, 0);
    opacityLayout->addWidget(m_opacityDelete, 2, 0);
    panelLayout->addWidget(m_opacityGroup);

    m_colorGroup = new QGroupBox(QStringLiteral(" "), panel);
    m_colorGroup->setFlat(true);
    m_colorGroup->hide();
    auto* colorLayout = new QGridLayout(m_colorGroup);
    colorLayout->setContentsMargins(8, 8, 8, 8);
    colorLayout->setSpacing(8);
    m_colorButton = new CoColorButton(m_colorGroup);
    m_colorLocation = makeBarBox(tr("filteroption/location"), m_colorGroup);
    m_colorDelete = makeDeleteButton(m_colorGroup);
    colorLayout->addWidget(m_colorButton, 0, 0);
    colorLayout->addWidget(m_colorLocation, 1, 0);
    colorLayout->addWidget(m_colorDelete, 2, 0);
    panelLayout->addWidget(m_colorGroup);
    panelLayout->addStretch();
    layout->addWidget(panel, 0, Qt::AlignHCenter);

    // Both location boxes share one slot; the slider's active strip, not the sending box, decides
    // which stop moves.
    for (CoSliderBox* box : {m_opacityLocation, m_colorLocation})
        connect(box, &CoSliderBox::valueChanged, this, &Popup::onPositionChanged);
    for (CoIconButton* button : {m_opacityDelete, m_colorDelete})
        connect(button, &CoIconButton::clicked, this, &Popup::onDelete);
    connect(m_opacityBox, &CoSliderBox::valueChanged, this, &Popup::onOpacityChanged);
    connect(m_colorButton, &CoColorButton::colorChanged, this, &Popup::onColorChanged);
    connect(m_colorButton, &CoColorButton::pickerStarted, this, &Popup::onColorPickerStarted);
    connect(m_colorButton, &CoColorButton::pickerFinished, this, &Popup::onColorPickerFinished);

    m_smoothness = makeBarBox(tr("filteroption/smoothness"), content);
    m_smoothness->setRange(0, 100);
    {
        const QSignalBlocker blocker(m_smoothness);
        m_smoothness->setValue(100);
    }
    // Outside testing mode the box is hidden but still read: its 100 goes out with every
    // valueChanged.
    m_smoothness->setVisible(isTestingMode());
    layout->addWidget(m_smoothness);
    connect(m_smoothness, &CoSliderBox::valueChanged, this, &Popup::onSmoothnessChanged);

    auto* separator = new QFrame(content);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);

    auto* buttons = new QDialogButtonBox(content);
    buttons->setObjectName(QStringLiteral("bottom"));
    auto* ok = new CoIconButton(buttons);
    ok->setText(tr("ok"));
    ok->setObjectName(QStringLiteral("ok"));
    auto* cancel = new CoIconButton(buttons);
    cancel->setText(tr("cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &Popup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &Popup::reject);

    if (isTestingMode()) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // Each row pairs an object name and a text with a slot pointer, so one loop can build and
        // connect all the buttons.
        const struct {
            const char* name;
            QString text;
            void (Popup::*slot)();
        } tools[] = {
            {"load", tr("load"), &Popup::onLoad},
            {"save", tr("save"), &Popup::onSave},
            {"remove", tr("remove"), &Popup::onRemove},
            {"prev", tr("<"), &Popup::onPrev},
            {"next", tr(">"), &Popup::onNext},
        };
        for (const auto& tool : tools) {
            // The stretch goes in just before "prev", which leaves load, save and remove on the
            // left and pushes prev, next and the OK / Cancel box to the right.
            if (qstrcmp(tool.name, "prev") == 0)
                row->addStretch();
            auto* button = new CoIconButton(content);
            button->setObjectName(QLatin1String(tool.name));
            button->setText(tool.text);
            connect(button, &CoIconButton::clicked, this, tool.slot);
            row->addWidget(button);
        }
        row->addWidget(buttons);
        layout->addLayout(row);
    } else {
        layout->addWidget(buttons);
    }

    // Without editable presets the slider, captions and panel stay hidden. Otherwise edit mode 2
    // drops the colour caption and mode 1 the opacity caption; other modes show both.
    if (m_state->editable) {
        m_slider->show();
        panel->show();
        m_colorLabel->setVisible(m_editMode != 2);
        m_opacityLabel->setVisible(m_editMode != 1);
    }
    setContentWidget(content);
    connect(this, &CoPopup::closed, this, &Popup::onClosed);
}

// Keeps the caller's gradients as given for a cancel and tints only the working copy. The slider,
// its strips and the grid all get the same tinted ramp, so the grid compares its presets' stops
// with what the slider shows.
void Popup::setGradient(const QGradient& color, const QGradient& opacity)
{
    m_startColor = color;
    m_startOpacity = opacity;
    QGradient colorRamp = color;
    if (m_state->tinted)
        colorRamp = CoGradientPolyEngine::tintGradient(colorRamp, m_state->tint);
    m_slider->setGradients(colorRamp, opacity);
    m_slider->colorStrip()->setStops(colorRamp);
    m_slider->opacityStrip()->setStops(opacity);
    m_list->setCurrentStops(CoGradientPolyEngine::handlesFromGradient(colorRamp),
                            CoGradientPolyEngine::handlesFromGradient(opacity));
}

// Also sets the index that a cancel returns to, so calling this while the popup is open moves that
// point. onClosed therefore goes to the list directly.
void Popup::setCurrentIndex(int index)
{
    m_startIndex = index;
    m_list->setCurrentIndex(index);
}

int Popup::currentIndex() const
{
    return m_list->currentIndex();
}

void Popup::setTracking(bool on)
{
    m_tracking = on;
    m_list->setTracking(on);
    m_opacityBox->setTracking(on);
    m_opacityLocation->setTracking(on);
    m_colorButton->setTracking(on);
    m_smoothness->setTracking(on);
}

// A percentage from 0 to 100, unlike FilterGradient::smoothness, which runs from 0 to 1.
double Popup::smoothnessValue() const
{
    return m_smoothness->value();
}

void Popup::emitCurrentValue()
{
    emit valueChanged(m_slider->colorGradient(), m_slider->opacityGradient(), smoothnessValue());
}

// Passes the strips' own handles, not gradients: a handle keeps its midpoint, while a gradient
// turns a midpoint that is not halfway into an extra stop.
void Popup::refreshGridStops()
{
    m_list->setCurrentStops(m_slider->colorStrip()->stops(), m_slider->opacityStrip()->stops());
}

// Scrolls so that the current preset is in view each time the popup is shown, also when it returns
// after colour picking. With no valid current index the grid goes to the top.
void Popup::showEvent(QShowEvent* event)
{
    CoPopup::showEvent(event);
    const int current = m_list->currentIndex();
    int position = 0;
    if (current >= 0 && current < m_list->items().size()) {
        const QRect cell = m_list->items().at(current).cell;
        // QRect::bottom() is top + height - 1, hence the + 1. A cell with top 200 and height 40
        // ends at 240, past 218, so the grid scrolls to 109 and the cell sits 91 pixels below the
        // upper edge. A cell ending exactly at 218 needs no scrolling.
        if (cell.bottom() + 1 > GridViewHeight)
            position = cell.top() - 91;
    }
    m_scroll->verticalScrollBar()->setValue(position);
}

// Active strip 0 is colour and 1 is opacity; with neither, only the grid and the listeners are
// updated. Blocking matters most for the opacity box: an alpha of 127 is shown as 50, and if that
// came back through onOpacityChanged it would overwrite the stop with 128.
void Popup::onValueChanged(const QGradient& color, const QGradient& opacity)
{
    if (m_slider->activeStrip() == 0) {
        const QSignalBlocker blocker(m_colorLocation);
        m_colorLocation->setValue(m_slider->currentValue());
    } else if (m_slider->activeStrip() == 1) {
        const Gradient_SliderHandle* strip = m_slider->opacityStrip();
        const QSignalBlocker blockLocation(m_opacityLocation);
        m_opacityLocation->setValue(m_slider->currentValue());
        const int selected = strip->selectedIndex();
        if (selected >= 0 && selected < strip->stops().size()) {
            const QSignalBlocker blockOpacity(m_opacityBox);
            m_opacityBox->setValue(percentOfAlpha(strip->stops().at(selected).color.alpha()));
        }
    }
    refreshGridStops();
    emit valueChanged(color, opacity, smoothnessValue());
}

// Only -1 is read from index; the selection itself comes from the slider's active strip. For -1 a
// hidden panel stays hidden, which keeps a plain preset chooser from growing a panel. Otherwise
// every control is hidden first and the branches below show what the selection needs.
void Popup::onHandleChanged(int index)
{
    if (index == -1 && m_panel->isHidden())
        return;
    for (QWidget* w : {static_cast<QWidget*>(m_opacityGroup), static_cast<QWidget*>(m_colorGroup),
                       static_cast<QWidget*>(m_opacityBox), static_cast<QWidget*>(m_opacityLocation),
                       static_cast<QWidget*>(m_opacityDelete), static_cast<QWidget*>(m_colorButton),
                       static_cast<QWidget*>(m_colorLocation), static_cast<QWidget*>(m_colorDelete)})
        w->hide();
    // The panel has a fixed size and stays up even when empty, so clearing the selection does not
    // shift the layout.
    m_panel->show();

    const int active = m_slider->activeStrip();
    const Gradient_SliderHandle* strip = m_slider->activeHandle();
    CoSliderBox* location = nullptr;
    if (strip && strip->selectedIndex() >= 0 && strip->selectedIndex() < strip->stops().size()) {
        const CoGradientPolyEngine::SliderHandle stop = strip->stops().at(strip->selectedIndex());
        location = active == 0 ? m_colorLocation : m_opacityLocation;
        // Stays in force until location->setValue below. The inner blockers on the same box are
        // harmless, since QSignalBlocker restores the state it found and so leaves the box
        // blocked.
        const QSignalBlocker blocker(location);
        if (strip->activePart() == 1 || strip->activePart() == 2) {
            // Midpoints keep a little room at each end of their segment.
            for (CoSliderBox* box : {m_colorLocation, m_opacityLocation}) {
                const QSignalBlocker b(box);
                box->setRange(5, 50, 95);
            }
            (active == 0 ? m_colorGroup : m_opacityGroup)->show();
        } else if (active == 0) {
            {
                const QSignalBlocker b(m_colorButton);
                m_colorButton->setColor(stop.color);
            }
            m_colorLocation->setRange(0, 50, 100);
            // Offered from three stops up, so at least two remain after a deletion; onDelete
            // applies the same limit.
            m_colorDelete->setVisible(strip->stops().size() >= 3);
            m_colorButton->show();
            m_colorGroup->show();
        } else {
            {
                const QSignalBlocker b(m_opacityBox);
                m_opacityBox->setValue(percentOfAlpha(stop.color.alpha()));
            }
            m_opacityLocation->setRange(0, 50, 100);
            m_opacityDelete->setVisible(strip->stops().size() >= 3);
            m_opacityBox->show();
            m_opacityGroup->show();
        }
        location->show();
        // The value comes after the range. A stop at 100 set while the box still had the midpoint
        // range of 5..95 would lie outside it.
        location->setValue(m_slider->currentValue());
    }
}

void Popup::onColorChanged(const QColor& color)
{
    if (m_slider->activeStrip() != 0)
        return;
    m_slider->setSelectedColor(color);
    refreshGridStops();
    emitCurrentValue();
}

// Opacity stops are white with the opacity as alpha: 40 percent becomes 102. The bound keeps alpha
// valid for values outside 0..100.
void Popup::onOpacityChanged(double value)
{
    if (m_slider->activeStrip() != 1)
        return;
    m_slider->setSelectedColor(QColor(255, 255, 255, qBound(0, qRound(value * 255.0 / 100.0), 255)));
    refreshGridStops();
    emitCurrentValue();
}

// sender() is null when the slot is called directly, and the enabled test is then skipped. The
// value is cut to a whole percent, so 33.7 moves a stop to 33 and does nothing if it is already
// there.
void Popup::onPositionChanged(double value)
{
    if (auto* box = qobject_cast<QWidget*>(sender())) {
        if (!box->isEnabled())
            return;
    }
    if (int(value) == m_slider->currentValue())
        return;
    Gradient_SliderHandle* strip = m_slider->activeHandle();
    if (!strip)
        return;
    strip->setSelectedValue(int(value));
    // Must run before emitCurrentValue, which reads the slider's gradients and not the strip that
    // was just changed.
    m_slider->rebuild(strip);
    m_slider->update();
    refreshGridStops();
    emitCurrentValue();
}

void Popup::onSmoothnessChanged(double value)
{
    m_slider->setSmoothness(int(value));
    refreshGridStops();
    emitCurrentValue();
}

// Checks the selection and the stop count again because the slot is public and can run without the
// delete button being visible.
void Popup::onDelete()
{
    Gradient_SliderHandle* strip = m_slider->activeHandle();
    if (!strip || strip->selectedIndex() < 0 || strip->stops().size() < 3)
        return;
    strip->removeStop(strip->selectedIndex());
    m_slider->rebuild(strip);
    // The slider has no active strip now; its handleChanged (-1) reaches onHandleChanged.
    m_slider->onHandleChanged(-1);
    refreshGridStops();
    emitCurrentValue();
}

void Popup::onCommit()
{
    emitCurrentValue();
}

// The popup hides before pickerStarted and comes back after pickerFinished, so listeners to either
// signal run while it is hidden.
void Popup::onColorPickerStarted()
{
    hide();
    emit pickerStarted();
}

void Popup::onColorPickerFinished()
{
    emit pickerFinished();
    show();
}

// Any event type loads the preset into the slider and reports it, but only a press or double click
// also makes its stops the grid's current ones.
void Popup::onPresetSelected(const vSliderHandle& color, const vSliderHandle& opacity, QEvent::Type type)
{
    QVariantMap map;
    map.insert(QStringLiteral("color"), QVariant::fromValue(color));
    map.insert(QStringLiteral("opacity"), QVariant::fromValue(opacity));
    map.insert(QStringLiteral("smoothNess"), smoothnessValue());
    m_slider->setPreset(map);
    const bool chosen = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if (chosen)
        m_list->setCurrentStops(color, opacity);
    // The panel still describes a stop of the previous ramp, so it is cleared.
    onHandleChanged(-1);
    emitCurrentValue();
    if (type == QEvent::MouseButtonDblClick)
        CoPopup::accept();
}

// Reports the value before closing; onClosed reports it again for a nonzero result, so listeners
// must accept the same value twice.
void Popup::accept()
{
    emitCurrentValue();
    CoPopup::accept();
}

void Popup::reject()
{
    CoPopup::reject();
}

void Popup::onLoad()
{
    emit load();
    // The file dialog opens after this popup is gone; it counts as accepted.
    CoPopup::accept();
}

// Sends a copy of the whole list with the edited ramp added at the end as "user"; the grid's own
// list is unchanged. Only the new item's name and stops are filled in, its gradients keep their
// defaults.
void Popup::onSave()
{
    QList<CoGradientPolyEngine::GradientItem> items = m_list->items();
    CoGradientPolyEngine::GradientItem user;
    user.name = QStringLiteral("user");
    user.colorStops = m_slider->colorStrip()->stops();
    user.opacityStops = m_slider->opacityStrip()->stops();
    items.append(user);
    QVariantMap map;
    map.insert(QStringLiteral("save"), QVariant::fromValue(items));
    emit save(map);
    CoPopup::accept();
}

void Popup::onRemove()
{
    m_list->removeCurrent();
}

void Popup::onPrev()
{
    m_list->movePrevious();
}

void Popup::onNext()
{
    m_list->moveNext();
}

// A zero result covers every close that was not accepted. m_startColor was stored before tinting,
// so the caller gets back its own ramp, not the tinted one.
void Popup::onClosed()
{
    if (result() != 0) {
        emitCurrentValue();
        return;
    }
    m_list->setCurrentIndex(m_startIndex);
    emit valueChanged(m_startColor, m_startOpacity, smoothnessValue());
}

} // namespace CoGradientPolyButtonPrivate
