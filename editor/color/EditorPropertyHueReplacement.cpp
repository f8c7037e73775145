/*
 * Replaces one hue by another, starting from a key colour that is either picked on the photo or
 * taken from a swatch. m_mode holds the choice: 0 stands for the picker, 1 to 14 for swatches, and
 * m_picked tells whether the picker has delivered a colour yet. Controls, mode clicks and picks
 * lead to onParameterChanged, which starts a run once a key exists. The action stores the key as a
 * plain colour, so loading has to work out the mode again by comparing it with the swatches.
 */
#include "editor/color/EditorPropertyHueReplacement.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorMagnifier.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterHueReplacementWorker.h"
#include "editor/color/HueGrooveSlider.h"
#include "editor/color/KeyColorRow.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/StoredValue.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QColor>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    // Keeps a drag from starting a filter run at each position, given Qt's usual meaning of
    // tracking.
    box->setTracking(false);
    layout->addWidget(box);
    return box;
}

} // namespace

EditorPropertyHueReplacement::EditorPropertyHueReplacement(EditorArea* area, QWidget* parent)
    : EditorKeyColorPage(area, parent)
    , m_worker(new FilterHueReplacementWorker)
{
    setActionName(QStringLiteral("HueReplacement"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();

    m_keyFrame = new QFrame(content);
    auto* keyLayout = new QVBoxLayout(m_keyFrame);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    keyLayout->addLayout(KeyColorRow::build(m_keyFrame, m_modeGroup));
    connect(m_modeGroup, &QButtonGroup::idClicked, this, &EditorPropertyHueReplacement::onModeButtonClicked);
    m_range = addBox(keyLayout, m_keyFrame, tr("filteroption/colorrange"));
    m_range->setRange(0, 60);
    connect(m_range, &CoSliderBox::valueChanged, this, &EditorPropertyHueReplacement::onParameterChanged);
    layout->addWidget(m_keyFrame);

    auto* separator = new QFrame(content);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);

    m_optionsFrame = new QFrame(content);
    auto* optionsLayout = new QVBoxLayout(m_optionsFrame);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    m_hue = HueGrooveSlider::create(tr("color/hue"), m_optionsFrame);
    optionsLayout->addWidget(m_hue);
    connect(m_hue, &CoSlider::valueChanged, this, &EditorPropertyHueReplacement::onParameterChanged);
    m_saturation = addBox(optionsLayout, m_optionsFrame, tr("color/saturation"));
    m_lightness = addBox(optionsLayout, m_optionsFrame, tr("color/lightness"));
    for (CoSliderBox* box : {m_saturation, m_lightness}) {
        box->setRange(-100, 0, 100);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyHueReplacement::onParameterChanged);
    }
    layout->addWidget(m_optionsFrame);
    CoSliderBox::alignSpinBoxWidths({m_range, m_saturation, m_lightness});
    // The range box lies inside the key frame, so it is listed separately beside the options
    // frame; the swatch row next to it is left out of the list.
    m_optionWidgets = {m_range, m_optionsFrame};

    addPageButtons();
    setMaskEnabled(true, MaskFollowsFilter);
}

// Must stop the runs itself, because the base destructor starts after the worker is already gone.
EditorPropertyHueReplacement::~EditorPropertyHueReplacement()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

quint32 EditorPropertyHueReplacement::swatchColor(int mode)
{
    return KeyColorRow::swatchColor(mode);
}

void EditorPropertyHueReplacement::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyHueReplacement::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("HueReplacement"), QVariantMap());
    property.setText(tr("filter/colorreplacement"));
    // In picker mode without a pick the key is 0, which loadActionProperty reads back as "nothing
    // picked". Swatch modes ignore any colour picked earlier.
    const quint32 key = m_mode == 0 ? (m_picked ? m_pickedColor : 0u) : swatchColor(m_mode);
    property.insert({{QStringLiteral("color"), uint(key)},
                     {QStringLiteral("tolerance"), m_range->value()},
                     {QStringLiteral("hue"), m_hue->value()},
                     {QStringLiteral("saturation"), m_saturation->value()},
                     {QStringLiteral("lightness"), m_lightness->value()}});
    return property;
}

void EditorPropertyHueReplacement::onModeButtonClicked(int id)
{
    m_mode = id;
    onParameterChanged();
}

void EditorPropertyHueReplacement::onParameterChanged()
{
    // Without a key colour there is nothing to replace, so moving a slider in picker mode before a
    // pick changes the control but starts no run.
    if (m_mode != 0 || m_picked)
        processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyHueReplacement::loadActionProperty()
{
    setViewPanEnabled(false);
    setViewCursor(pickerCursor());
    setObjectLayerVisible(false);
    setIdleControls();
    // The values below are set on muted controls, so no run starts from a mixture of old and new
    // settings.
    blockChildSignals(this, true);
    m_range->setValue(20);
    m_hue->setValue(180);
    m_saturation->setValue(0);
    m_lightness->setValue(0);
    // Until a run finishes, the result is the unchanged photo. With no stored action that photo is
    // shown directly and no filter runs.
    m_result = sourceImage();
    const QVariantMap stored = actionProperty().parameters();
    if (stored.isEmpty()) {
        setPreviewImage(m_result);
    } else {
        bool ok = false;
        const quint32 key = stored.value(QStringLiteral("color")).toUInt(&ok);
        // Finds the swatch whose colour equals the stored key. If swatch 3 matches, m_mode becomes
        // 3 and the loop ends, because its condition needs mode 0. A key that cannot be read as a
        // number skips the loop. A picked colour that happens to equal a swatch comes back as that
        // swatch.
        for (int mode = 1; ok && mode <= 14 && m_mode == 0; ++mode) {
            if (key == swatchColor(mode))
                m_mode = mode;
        }
        // A readable key that matches no swatch came from the picker, so it is restored as a
        // picked colour. Zero is excluded because it marks the absence of a pick.
        if (m_mode == 0 && ok && key != 0) {
            m_pickedColor = key;
            m_picked = true;
        }
        // The fallback values repeat the defaults set above, and the limits for tolerance,
        // saturation and lightness repeat the slider ranges from the constructor, so they need to
        // change together.
        m_range->setValue(StoredValue::integer(stored, "tolerance", 20, 0, 60));
        m_hue->setValue(StoredValue::integer(stored, "hue", 180, 0, 360));
        m_saturation->setValue(StoredValue::integer(stored, "saturation", 0, -100, 100));
        m_lightness->setValue(StoredValue::integer(stored, "lightness", 0, -100, 100));
        m_modeGroup->button(m_mode)->setChecked(true);
        // Called directly because the controls are still muted and would not report the loaded
        // values. It does nothing when neither a swatch nor a picked colour was restored.
        onParameterChanged();
    }
    blockChildSignals(this, false);
}

void EditorPropertyHueReplacement::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}
