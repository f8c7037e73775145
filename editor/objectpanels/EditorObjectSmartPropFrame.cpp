/*
 * Edits one smart object and creates new ones. addObject() runs the preset picker in a local event
 * loop, turns the chosen thumbnail back into its preset file and places a new item in the layer.
 * setItem() binds an existing item: it builds the controls its preset describes, loads the item's
 * values into them and applies the result to the item. From then on the slots carry changes from
 * the widgets to the item, and m_lastState holds a snapshot of its base properties, which styles
 * the next new object and is stored when the frame goes.
 */
#include "editor/objectpanels/EditorObjectSmartPropFrame.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/objects/EditorObjectSmartItem.h"
#include "editor/filter/ColorUtil.h"
#include "editor/pagebase/CompositionModeComboBox.h"
#include "editor/pageparts/LightControlBuilder.h"
#include "editor/pageparts/LightControlValues.h"
#include "editor/render/LightControls.h"
#include "editor/render/LightPreset.h"
#include "editor/objectpanels/EditorObjectParamFrame.h"
#include "editor/objectpanels/ObjectStyleRows.h"
#include "editor/objectpanels/EditorObjectSmartListPopup.h"
#include "editor/objects/EditorObjectControlItem.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The pointer may be stored as void* or as QObject*. The void* form must have been made from a
// QObject*, because the cast back adjusts nothing. A control without a widget gives null.
QObject* controlWidget(const QVariantMap& control)
{
    const QVariant widget = control.value(QStringLiteral("widget"));
    if (widget.userType() == QMetaType::VoidStar)
        return static_cast<QObject*>(widget.value<void*>());
    return widget.value<QObject*>();
}

// A colour parameter as the colour button shows it: a QColor as it is, an RGB number opaque.
QColor parameterColor(const QVariant& value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    bool ok = false;
    const double number = value.toDouble(&ok);
    // 16711680 is 0xff0000 and gives opaque red. The number is clamped to 32 bits before the
    // conversion, so -1 becomes black and does not wrap around.
    if (ok && std::isfinite(number))
        return QColor::fromRgb(quint32(qint64(qBound(0.0, number, 4294967295.0))) | 0xff000000u);
    // Values that are no finite number, such as a colour name, are left to QVariant's own
    // conversion.
    return value.value<QColor>();
}

} // namespace

EditorObjectSmartPropFrame::EditorObjectSmartPropFrame(const QString& settingsCategory, QWidget* parent)
    : EditorObjectPropFrame(parent)
    , m_category(settingsCategory)
{
    setObjectName(QStringLiteral("editorObjectProperty"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    m_aspectBox = new QCheckBox(tr("filteroption/preserveaspectratio"), this);
    grid->addWidget(m_aspectBox, 0, 0, 1, 3);

    // The shared rows start at grid row 1, below the aspect ratio box in row 0.
    const ObjectStyleRows::Rows styleRows = ObjectStyleRows::build(this, grid, 1);
    m_angleSlider = styleRows.angleSlider;
    m_angleBox = styleRows.angleBox;
    m_opacitySlider = styleRows.opacitySlider;
    m_opacityBox = styleRows.opacityBox;
    m_blendModeList = styleRows.blendModeList;

    m_controlsArea = new QFrame(this);
    m_controlsLayout = new QVBoxLayout(m_controlsArea);
    m_controlsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_controlsArea);

    m_paramFrame = new EditorObjectParamFrame(nullptr, QString(), false, this);
    // These three groups are switched off for smart objects.
    for (int group : {EditorObjectParamFrame::OutlineGroup, EditorObjectParamFrame::OuterGlowGroup,
                      EditorObjectParamFrame::LongShadowGroup})
        m_paramFrame->setGroupEnabled(group, false);
    layout->addWidget(m_paramFrame);

    connect(m_aspectBox, &QCheckBox::clicked, this, &EditorObjectSmartPropFrame::onCheckBoxClicked);
    connect(m_angleSlider, &CoSlider::valueChanged, this, &EditorObjectSmartPropFrame::onSliderValueChanged);
    connect(m_opacitySlider, &CoSlider::valueChanged, this, &EditorObjectSmartPropFrame::onSliderValueChanged);
    connect(m_blendModeList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorObjectSmartPropFrame::onCompositionModeChanged);
    ObjectStyleRows::relayRequests(m_paramFrame, this);
    connect(m_paramFrame, &EditorObjectParamFrame::parameterChanged, this,
            &EditorObjectSmartPropFrame::onParameterChanged);

    // An empty category means that nothing is remembered: neither this read nor saveLastState()
    // takes place.
    if (!m_category.isEmpty()) {
        const QVariantMap state = ObjectStyleRows::readLastState(lastStateKey(m_category));
        if (!state.isEmpty())
            m_lastState = state;
    }
}

EditorObjectSmartPropFrame::~EditorObjectSmartPropFrame()
{
    saveLastState();
}

// "Page" gives "Page/Object.LastState.Smart". Reading and writing both take the key from here, so
// they cannot drift apart.
QString EditorObjectSmartPropFrame::lastStateKey(const QString& category)
{
    return category + QStringLiteral("/Object.LastState.Smart");
}

void EditorObjectSmartPropFrame::saveLastState()
{
    if (m_category.isEmpty())
        return;
    ObjectStyleRows::writeLastState(lastStateKey(m_category), m_lastState);
}

// Waits for the picker and gives the new item, or null when there is no layer with an image, the
// picker was cancelled, or something it needs went away meanwhile.
EditorObjectItem* EditorObjectSmartPropFrame::addObject(EditorObjectControlItem* layer, QWidget* anchor,
                                                        int anchorAlignment, int popupAlignment)
{
    if (!layer || !layer->imageHolder())
        return nullptr;
    // The layer may go while the picker waits.
    QPointer<EditorObjectControlItem> guardedLayer(layer);
    // The local loop delivers other events too, so this frame and the picker can be deleted before
    // exec() returns.
    QPointer<EditorObjectSmartPropFrame> self(this);
    if (!m_picker)
        m_picker = new EditorObjectSmartListPopup(window());
    QPointer<EditorObjectSmartListPopup> picker(m_picker);
    picker->setAnchor(anchor, anchorAlignment, popupAlignment, 0);
    // The picker is kept between calls, so the last result has to be cleared before it is shown.
    picker->prepareShow();
    QEventLoop loop;
    connect(picker, &CoPopup::closed, &loop, &QEventLoop::quit);
    // Without this connection the loop would not end if the picker were deleted without closed().
    connect(picker, &QObject::destroyed, &loop, &QEventLoop::quit);
    picker->show();
    loop.exec();
    // Tested before anything else, because no member may be used once the frame is gone.
    if (!self || !picker)
        return nullptr;
    picker->hide();
    const QString selected = picker->selectedPath();
    // Cancel gives an empty path. A path of five characters or fewer cannot hold the six-character
    // thumbnail ending that is cut below.
    if (selected.size() <= 5 || !guardedLayer || !guardedLayer->imageHolder())
        return nullptr;
    // "soft-glow-t.jpg" loses "-t.jpg" and becomes "soft-glow.len".
    const QString presetPath = selected.left(selected.size() - 6) + QStringLiteral(".len");
    const QVariantMap values{{QStringLiteral("path"), presetPath}};

    GraphicsView* view = guardedLayer->view();
    // The object goes to the middle of what the user sees; without a view, or with an empty
    // visible area, the whole image counts.
    QRectF visible = view ? view->visualRect() : QRectF();
    if (visible.isEmpty())
        visible = guardedLayer->imageRect();
    auto* item = new EditorObjectSmartItem;
    item->loadBaseProperties(m_lastState, 0);
    // Comes after the last style, so that a new object starts opaque whatever opacity the last one
    // had.
    item->setOpacityPercent(100);
    item->setRefSize(guardedLayer->imageRect().size());
    item->setParameters(values);
    item->setPos(visible.center());
    // The size is asked for after setParameters() has given the item its preset path. With 800 x
    // 600 visible the limit is 200 x 150, so a square preset becomes 150 x 150 and its rect starts
    // at -75, -75, centred on the item's position.
    const QSizeF size = item->presetSize().scaled(visible.size() * 0.25, Qt::KeepAspectRatio);
    item->setRect(QRectF(int(-size.width() * 0.5), int(-size.height() * 0.5), int(size.width()),
                         int(size.height())));
    guardedLayer->addObject(item);
    return item;
}

// Binds the frame to an item, or to none with null; then the widgets keep what they last showed.
// The order matters: the controls must exist before the values are loaded, and hold the values
// before they are collected.
void EditorObjectSmartPropFrame::setItem(EditorObjectSmartItem* item)
{
    // Drops every connection from the old item to this frame, so that its later destruction does
    // not clear the new one.
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    m_item = item;
    if (!item)
        return;
    connect(item, &QObject::destroyed, this, &EditorObjectSmartPropFrame::onItemDestroyed);
    rebuildControls();
    loadControlValues();
    // The setters below can send the same signals as a change by the user; the flag marks this
    // stretch as loading.
    m_loading = true;
    // The object's parameters become what the controls hold; it renders once.
    item->applyParameters(collectParameters());
    m_lastState = item->saveBaseProperties(1);
    m_angleSlider->setValue(ObjectStyleRows::shownAngle(item->rotationDegrees()));
    m_opacitySlider->setValue(item->opacityPercent());
    m_blendModeList->setCompositionMode(item->compositionMode());
    m_aspectBox->setChecked(item->keepAspectRatio());
    // While the distortion is on, the aspect ratio cannot be chosen.
    m_aspectBox->setEnabled(!item->isDistortionEnabled());
    {
        // Keeps the parameter frame's signals from coming back through onParameterChanged() while
        // it is being filled.
        const QSignalBlocker blocker(m_paramFrame);
        m_paramFrame->setItems({item});
        // 10 carries whether the drop shadow is on, 11 a void* to the item's own shadow.
        m_paramFrame->applyParameter(10, item->shadowMode() == EditorObjectVariables::DropShadow);
        m_paramFrame->applyParameter(11, QVariant::fromValue(static_cast<void*>(&item->shadow())));
    }
    m_loading = false;
}

void EditorObjectSmartPropFrame::rebuildControls()
{
    const QString path = m_item->parameters().value(QStringLiteral("path")).toString();
    // Items with the same preset share the panel that is already there; only the values are loaded
    // anew.
    if (path == m_presetPath)
        return;
    for (QWidget* widget : m_controlWidgets)
        widget->deleteLater();
    // m_controls refers to the widgets just given up for deletion, so both lists are emptied at
    // once, before the new panel is built.
    m_controlWidgets.clear();
    m_controls.clear();
    m_presetPath = path;
    const QVariantMap preset = readLightPresetFile(path);
    m_presetName = preset.value(QStringLiteral("name")).toString();
    // The object's own values are loaded into the widgets afterwards (loadControlValues).
    m_controls = buildLightControlPanel(path, m_controlsLayout, &m_controlWidgets, this, SLOT(onValueChanged()), {});
}

// Copies the item's parameters into the controls by name. A control whose name the item does not
// hold, or whose number cannot be read, keeps what it shows.
void EditorObjectSmartPropFrame::loadControlValues()
{
    const QVariantMap parameters = m_item->parameters();
    for (const QVariant& entry : qAsConst(m_controls)) {
        const QVariantMap control = entry.toMap();
        QObject* widget = controlWidget(control);
        const QString name = control.value(QStringLiteral("name")).toString();
        if (!widget || !parameters.contains(name))
            continue;
        const QVariant value = parameters.value(name);
        const QString kind = control.value(QStringLiteral("control")).toString();
        // Without the blocker the first control loaded would run onValueChanged() and apply a
        // panel that still holds other values for the rest.
        const QSignalBlocker blocker(widget);
        if (kind == QLatin1String("sliderbox")) {
            if (auto* box = qobject_cast<CoSliderBox*>(widget)) {
                bool ok = false;
                const double number = value.toDouble(&ok);
                // A reversed slider shows its value mirrored, as the panel built it.
                if (ok && std::isfinite(number))
                    box->setValue(lightSliderValue(box->minimum(), box->maximum(),
                                                   qBound(box->minimum(), number, box->maximum()),
                                                   lightValueBool(control.value(QStringLiteral("reverse")))));
            }
        } else if (kind == QLatin1String("checkbox")) {
            if (auto* box = qobject_cast<QCheckBox*>(widget))
                box->setChecked(value.toBool());
        } else if (kind == QLatin1String("color")) {
            if (auto* button = qobject_cast<CoColorButton*>(widget))
                button->setColor(parameterColor(value));
        }
    }
}

// The path and the name go in last, so they replace the value of a control that has one of these
// names.
QVariantMap EditorObjectSmartPropFrame::collectParameters() const
{
    QVariantMap parameters = collectLightControlValues(m_controls);
    parameters.insert(QStringLiteral("path"), m_presetPath);
    parameters.insert(QStringLiteral("name"), m_presetName);
    return parameters;
}

// Takes the item's base properties as the style for the next new object.
void EditorObjectSmartPropFrame::updateState()
{
    if (m_item)
        m_lastState = m_item->saveBaseProperties(1);
}

// Only shows the angle; the item is not changed. The braces fill the row structure by position, so
// their order matters.
void EditorObjectSmartPropFrame::onAngleChanged(double angle)
{
    ObjectStyleRows::showAngle({m_angleSlider, m_angleBox, m_opacitySlider, m_opacityBox, m_blendModeList}, angle);
}

// By the time destroyed() is sent, the item's own class parts are already gone, so it is only
// forgotten here and not read. m_lastState keeps the last snapshot.
void EditorObjectSmartPropFrame::onItemDestroyed()
{
    m_item = nullptr;
    m_paramFrame->setItems({});
}

void EditorObjectSmartPropFrame::onSliderValueChanged(int value)
{
    // The slots use m_item after this test without one of their own, so idle() has to cover the
    // case of no item.
    if (idle())
        return;
    if (sender() == m_angleSlider) {
        // The angle is not set here but asked for by signal; the opacity goes straight to the
        // item.
        emit requestChangeAngle(value);
    } else if (sender() == m_opacitySlider) {
        m_item->setOpacityPercent(value);
    }
    updateState();
}

void EditorObjectSmartPropFrame::onCheckBoxClicked()
{
    if (idle())
        return;
    if (sender() == m_aspectBox)
        m_item->setKeepAspectRatio(m_aspectBox->isChecked());
    updateState();
}

void EditorObjectSmartPropFrame::onCompositionModeChanged(int index)
{
    if (idle())
        return;
    // The index is a place in the list and has to be translated into the painter's mode.
    m_item->setCompositionMode(QPainter::CompositionMode(ColorUtil::compositionModeAt(index)));
}

// Connected by name through SLOT() in rebuildControls(), so a renaming would not fail until run
// time. Any changed control sends the whole panel's values, not just its own.
void EditorObjectSmartPropFrame::onValueChanged()
{
    if (idle())
        return;
    m_item->applyParameters(collectParameters());
    updateState();
}

void EditorObjectSmartPropFrame::onParameterChanged(int type, QVariant value)
{
    if (idle())
        return;
    // 40: the distortion switched on or off, which the aspect ratio box follows.
    if (!ObjectStyleRows::applyDropShadow(m_item, type, value) && type == 40) {
        // The item is asked again, since the switch may have changed its aspect setting. The box
        // can be used only while the distortion is off.
        m_aspectBox->setChecked(m_item->keepAspectRatio());
        m_aspectBox->setEnabled(!value.toBool());
    }
    updateState();
}
