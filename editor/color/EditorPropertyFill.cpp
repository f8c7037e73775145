/*
 * Lets the user lay one colour over the photo, with a blend mode and an opacity, and previews each
 * change. The controls share one slot that calls requestPreview(), while refreshPreview() builds
 * the property and starts processing with it. The worker is owned by the page, and its finished
 * picture is kept in m_result for the preview and the buttons. Loading a step sets the defaults
 * first, then the stored values, and requests a single preview.
 */
#include "editor/color/EditorPropertyFill.h"

#include "common/pickers/CoColorButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterFillWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Opaque red in Qt's 0xAARRGGBB order.
const QRgb kOpeningColor = 0xffff0000;
constexpr int kOpeningOpacity = 50;

} // namespace

EditorPropertyFill::EditorPropertyFill(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterFillWorker)
{
    setActionName(QStringLiteral("Fill"));
    QWidget* content = contentFrame();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("color/color"), content), 0, 0);
    m_color = new CoColorButton(content);
    // The colour itself stays opaque; how strongly it covers the photo is set by the opacity
    // slider alone.
    m_color->setAlphaEnabled(false);
    m_color->setTracking(true);
    m_color->setColor(QColor::fromRgba(kOpeningColor));
    grid->addWidget(m_color, 0, 1);
    connect(m_color, &CoColorButton::colorChanged, this, &EditorPropertyFill::onSliderBoxValueChanged);
    grid->addWidget(new QLabel(tr("blendmode/blendmode.short"), content), 1, 0);
    m_blend = new BlendModeComboBox(content);
    // Lets the popup list all modes without scrolling. The count is read once, so entries added
    // later would not be included.
    m_blend->setMaxVisibleItems(m_blend->count());
    // Set before the signal is connected, so choosing the opening mode requests no preview.
    m_blend->setBlendMode(ColorUtil::Overlay);
    WheelEventEater::instance()->attachComboBox(m_blend);
    grid->addWidget(m_blend, 1, 1);
    connect(m_blend, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyFill::onSliderBoxValueChanged);
    contentLayout()->addLayout(grid);

    m_opacity = new CoSliderBox(false, content);
    m_opacity->setSliderType(CoSlider::Bar);
    m_opacity->setTracking(false);
    m_opacity->setLabel(tr("opacity"));
    m_opacity->setRange(0, 100);
    m_opacity->setValue(kOpeningOpacity);
    contentLayout()->addWidget(m_opacity);
    connect(m_opacity, &CoSliderBox::valueChanged, this, &EditorPropertyFill::onSliderBoxValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyFill::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyFill::onButtonClicked);
    }

    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyFill::~EditorPropertyFill()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyFill::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyFill::deactivate()
{
    // Releases the picture; until another run finishes, the accessors return a null image.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyFill::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Fill"), QVariantMap());
    property.setText(tr("filter/colorfill"));
    // Stored as an unsigned number with full alpha: opaque red is 4294901760, which does not fit a
    // signed int.
    property[QStringLiteral("color")] = uint(m_color->color().rgb() | 0xff000000u);
    // The mode is stored by its key, not by its list position, so reordering the list leaves
    // stored steps valid.
    property[QStringLiteral("blend")] = m_blend->currentData().toString();
    property[QStringLiteral("alpha")] = m_opacity->value();
    return property;
}

void EditorPropertyFill::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyFill::loadActionProperty()
{
    // Keeps the setters below from requesting a preview each; one request follows after
    // unblocking.
    blockChildSignals(this, true);
    m_opacity->setValue(kOpeningOpacity);
    m_color->setColor(QColor::fromRgba(kOpeningColor));
    m_blend->setBlendMode(ColorUtil::Overlay);
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty()) {
        // A missing or unreadable opacity converts to 0.
        m_opacity->setValue(saved.value(QStringLiteral("alpha")).toInt());
        // Alpha is forced to full, so 0x00336699 loads as 0xff336699 and a missing colour as
        // opaque black.
        m_color->setColor(QColor::fromRgb(QRgb(saved.value(QStringLiteral("color")).toUInt() | 0xff000000u)));
        // An unknown key gives mode 0, "normal".
        m_blend->setBlendMode(ColorUtil::blendModeFromName(saved.value(QStringLiteral("blend")).toString()));
    }
    blockChildSignals(this, false);
    requestPreview();
}

void EditorPropertyFill::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyFill::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    // m_result gets its picture through this call alone; elsewhere it is only read or cleared.
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyFill::onSliderBoxValueChanged()
{
    requestPreview();
}

void EditorPropertyFill::onButtonClicked()
{
    // Clicks on either button are ignored during a run, so m_result is not handed on while a newer
    // picture is still being made.
    if (isProcessing())
        return;
    closeOrApply(sender(), m_result);
}
