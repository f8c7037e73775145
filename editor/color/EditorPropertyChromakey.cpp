/*
 * Collects a key colour, a matching type and that type's range settings, and has one worker filter
 * the photo with them. The key is either a colour picked in the photo (mode 0) or a fixed swatch.
 * A new key first moves the hue range onto itself; then, as for every other setting,
 * onParameterChanged builds a property and processes the source. Opening the page starts from
 * fixed settings and shows the unfiltered source.
 */
#include "editor/color/EditorPropertyChromakey.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorMagnifier.h"
#include "common/pickers/CoHueSlider.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterChromakeyWorker.h"
#include "editor/color/KeyColorRow.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QColor>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    // Starts hidden because the matching type decides which controls show; updateOptionVisibility
    // makes that choice.
    box->hide();
    layout->addWidget(box);
    return box;
}

int wrapHue(int h)
{
    // In C++ the remainder keeps the sign of the dividend, hence the added turn and second
    // remainder: -15 gives 345, and 725 gives 5 + 360, then 5.
    return ((h % 360) + 360) % 360;
}

} // namespace

EditorPropertyChromakey::EditorPropertyChromakey(EditorArea* area, QWidget* parent)
    : EditorKeyColorPage(area, parent)
    , m_worker(new FilterChromakeyWorker)
{
    setActionName(QStringLiteral("Chromakey"));
    m_appliesFromHistory = false;
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();

    m_keyFrame = new QFrame(content);
    auto* keyLayout = new QVBoxLayout(m_keyFrame);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    keyLayout->addLayout(KeyColorRow::build(m_keyFrame, m_modeGroup));
    connect(m_modeGroup, &QButtonGroup::idClicked, this, &EditorPropertyChromakey::onModeButtonClicked);

    keyLayout->addWidget(new QLabel(tr("type"), m_keyFrame));
    auto* types = new QVBoxLayout;
    types->setContentsMargins(11, 0, 0, 0);
    types->setSpacing(0);
    m_typeGroup = new QButtonGroup(this);
    m_typeGroup->setExclusive(true);
    const QStringList typeNames{tr("filter/normal"), tr("filter/cie1976"), tr("filter/cie94"),
                                tr("filter/ciede2000"), tr("filter/cmc")};
    // The position in typeNames becomes the button id, then m_type and the property's "type". Id 0
    // is also the one that shows the hue slider, so reordering the names would change what each
    // button does.
    for (int id = 0; id < typeNames.size(); ++id) {
        auto* radio = new QRadioButton(typeNames.at(id), m_keyFrame);
        m_typeGroup->addButton(radio, id);
        types->addWidget(radio);
    }
    m_typeGroup->button(1)->setChecked(true);
    keyLayout->addLayout(types);
    connect(m_typeGroup, &QButtonGroup::idClicked, this, &EditorPropertyChromakey::onTypeButtonClicked);
    layout->addWidget(m_keyFrame);

    auto* separator = new QFrame(content);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);

    m_optionsFrame = new QFrame(content);
    auto* optionsLayout = new QVBoxLayout(m_optionsFrame);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    m_hueSlider = new CoHueSlider(m_optionsFrame);
    optionsLayout->addWidget(m_hueSlider);
    connect(m_hueSlider, &CoHueSlider::hueChanged, this, &EditorPropertyChromakey::onParameterChanged);
    m_range = addBox(optionsLayout, m_optionsFrame, tr("filteroption/colorrange"));
    m_range->setRange(1, 100);
    m_feathering = addBox(optionsLayout, m_optionsFrame, tr("filteroption/feathering"));
    m_feathering->setRange(0, 50, 100);
    for (CoSliderBox* box : {m_range, m_feathering})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyChromakey::onParameterChanged);
    CoSliderBox::alignSpinBoxWidths({m_range, m_feathering});
    layout->addWidget(m_optionsFrame);
    m_optionWidgets = {m_optionsFrame};

    addPageButtons();
    setMaskEnabled(true, MaskFollowsFilter);
}

EditorPropertyChromakey::~EditorPropertyChromakey()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

quint32 EditorPropertyChromakey::swatchColor(int mode)
{
    return KeyColorRow::swatchColor(mode);
}

quint32 EditorPropertyChromakey::keyColor() const
{
    // Mode 0 is the picked colour, which means something only once m_picked is set; other modes
    // are swatch numbers.
    return m_mode == 0 ? m_pickedColor : swatchColor(m_mode);
}

void EditorPropertyChromakey::deactivate()
{
    m_result = QImage();
    m_worker->resetCache(QVariant());
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyChromakey::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Chromakey"), QVariantMap());
    property.setText(tr("filter/chromakey"));
    int hr[4];
    m_hueSlider->range(hr[0], hr[1], hr[2], hr[3]);
    // The hue range and the tolerance pair are both stored whatever the type, including the
    // controls that are hidden at the moment.
    property.insert({{QStringLiteral("type"), m_type},
                     {QStringLiteral("tolerance"), m_range->value()},
                     {QStringLiteral("feathering"), m_feathering->value()},
                     {QStringLiteral("color"), uint(keyColor())},
                     {QStringLiteral("hr0"), hr[0]},
                     {QStringLiteral("hr1"), hr[1]},
                     {QStringLiteral("hr2"), hr[2]},
                     {QStringLiteral("hr3"), hr[3]}});
    return property;
}

void EditorPropertyChromakey::onModeButtonClicked(int id)
{
    m_mode = id;
    // Must come before onParameterChanged, because the property built there reads the hue slider's
    // range.
    centreHueRangeOnKey();
    onParameterChanged();
}

void EditorPropertyChromakey::onTypeButtonClicked(int id)
{
    m_type = id;
    updateOptionVisibility();
    onParameterChanged();
}

void EditorPropertyChromakey::onParameterChanged()
{
    // In mode 0 there is no key colour until one has been picked, so settings may change before
    // that without starting a run.
    if (m_mode != 0 || m_picked)
        processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyChromakey::updateOptionVisibility()
{
    const bool hue = m_type == 0;
    m_hueSlider->setVisible(hue);
    m_range->setVisible(!hue);
    m_feathering->setVisible(!hue);
}

// Keeps the widths of the inner range and of both fall-offs and moves the range so that its
// middle sits on the key's hue, or on its brightness for keys without a usable hue.
void EditorPropertyChromakey::centreHueRangeOnKey()
{
    const quint32 key = keyColor();
    int h = -1, s = 0, v = 0;
    ColorUtil::rgbToHsv(qRed(key), qGreen(key), qBlue(key), &h, &s, &v);
    // Dark or pale colours have no dependable hue, so the slider switches to brightness. h is used
    // only when this is false.
    const bool grey = v <= 50 || s <= 50;
    // Holds back hueChanged until the function returns; otherwise moving the range would start a
    // run of its own before the one the callers start.
    const QSignalBlocker blocker(m_hueSlider);
    m_hueSlider->setMode(grey ? CoHueSlider::Grey : CoHueSlider::Hue);
    // Stretches brightness 0..255 over the slider's 0..360, so 51 lands on 72.
    const double x = grey ? v * 360.0 / 255.0 : double(h);
    int a0, a1, a2, a3;
    m_hueSlider->range(a0, a1, a2, a3);
    // A negative width means the range crosses 0: from 350 to 10 is -340, corrected to 20. The
    // fall-offs below are corrected alike. With handles 350, 10, 50, 70 and a key hue of 120, d is
    // 40, b1 and b2 become 100 and 140, b0 is 100 + 340 - 360 = 80 and b3 is 160, so both
    // fall-offs keep their width of 20.
    int d = a2 - a1;
    if (d < 0)
        d += 360;
    const int b1 = int(x - d * 0.5);
    const int b2 = b1 + d;
    int b0 = b1 + (a0 - a1);
    if (a1 < a0)
        b0 -= 360;
    int b3 = b2 + (a3 - a2);
    if (a3 < a2)
        b3 += 360;
    // The handles of the colour circle take hues 0..359.
    if (!grey)
        m_hueSlider->setRange(wrapHue(b0), wrapHue(b1), wrapHue(b2), wrapHue(b3));
    else
        m_hueSlider->setRange(b0, b1, b2, b3);
}

void EditorPropertyChromakey::colorPicked()
{
    centreHueRangeOnKey();
    onParameterChanged();
}

void EditorPropertyChromakey::resetOptions()
{
    m_hueSlider->reset();
}

void EditorPropertyChromakey::loadActionProperty()
{
    m_worker->resetCache(QVariant());
    setViewPanEnabled(false);
    setViewCursor(pickerCursor());
    setObjectLayerVisible(false);
    // Without this, setting the controls would call onParameterChanged for values that are only
    // partly reset.
    blockChildSignals(this, true);
    // setChecked does not emit idClicked, so m_type and the visible options are set by hand to
    // agree with the button.
    m_typeGroup->button(1)->setChecked(true);
    m_type = 1;
    updateOptionVisibility();
    m_hueSlider->reset();
    m_range->setValue(50);
    m_feathering->setValue(50);
    blockChildSignals(this, false);
    setIdleControls();
    // Until a key colour starts a run, the result and the preview are the untouched source.
    m_result = sourceImage();
    m_worker->resetCache(QVariant());
    setPreviewImage(m_result);
}

void EditorPropertyChromakey::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}
