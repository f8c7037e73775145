/*
 * Turns a tile shape and two side lengths into a filter run. A change of tab or slider ends in
 * onValueChanged, which builds an ActionProperty from the controls and passes it with the source
 * photo to processImage; startProcessing hands a run to the worker, and processFinished keeps the
 * picture that the buttons' slot later uses. loadActionProperty goes the other way and fills the
 * controls from a stored action. m_mode mirrors the current tab and must be brought up to date by
 * updateSliders before a property is built.
 */
#include "editor/basic/EditorPropertyGlassTile.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/pageparts/BasicSimpleFilters.h"
#include "editor/workers/FilterSimpleWorker.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

// buildActionProperty writes these keys and loadActionProperty reads them back, so a renamed key
// makes stored actions lose that value.
const QString ModeKey = QStringLiteral("mode");
const QString WidthKey = QStringLiteral("widthAmount");
const QString HeightKey = QStringLiteral("heightAmount");
const int MinimumSide = 10, MaximumSide = 100, DefaultSide = 20;
// Square tiles, vertical strips, horizontal strips.
const int ModeCount = 3;

CoSliderBox* makeSlider(const QString& label, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setRange(MinimumSide, MaximumSide);
    box->setValue(DefaultSide);
    box->setTracking(false);
    return box;
}

} // namespace

EditorPropertyGlassTile::EditorPropertyGlassTile(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(BasicSimpleFilters::createWorker(QStringLiteral("GlassTile")))
{
    setActionName(QStringLiteral("GlassTile"));
    m_tabs = new CoTabWidget(0, contentFrame());
    m_tabs->addIconTab(0, QStringLiteral("editor_glasstile_tile"));
    m_tabs->addIconTab(1, QStringLiteral("editor_glasstile_ver"));
    m_tabs->addIconTab(2, QStringLiteral("editor_glasstile_hor"));
    m_tabs->setPagesVisible(false);
    contentLayout()->addWidget(m_tabs);
    connect(m_tabs, &CoTabWidget::valueChanged, this, &EditorPropertyGlassTile::onModeButtonClicked);

    m_width = makeSlider(tr("width"), contentFrame());
    m_height = makeSlider(tr("height"), contentFrame());
    for (CoSliderBox* box : {m_width, m_height}) {
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyGlassTile::onValueChanged);
    }

    addCompareButton(1);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    for (CoIconButton* button : {cancelButton(), applyButton()})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyGlassTile::onButtonClicked);
    setMaskEnabled(true, 0);
}

EditorPropertyGlassTile::~EditorPropertyGlassTile()
{
    // Runs use m_worker, so they are stopped before it is deleted.
    stopRuns();
    delete m_worker;
}

void EditorPropertyGlassTile::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyGlassTile::deactivate()
{
    m_resultImage = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyGlassTile::buildActionProperty(bool)
{
    // Hidden sliders keep their values and still go along.
    ActionProperty property(QStringLiteral("GlassTile"), QVariantMap());
    property.setText(tr("filter/glasstile"));
    property[ModeKey] = m_mode;
    property[WidthKey] = double(m_width->value());
    property[HeightKey] = double(m_height->value());
    return property;
}

void EditorPropertyGlassTile::loadActionProperty()
{
    // Without the block, the setValue and setCurrentId calls below could start runs of their own
    // on half-loaded controls; a single run starts at the end.
    blockChildSignals(this, true);
    m_width->setValue(DefaultSide);
    m_height->setValue(DefaultSide);
    m_tabs->setCurrentId(0, true);
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        // The limits lie one step outside the valid shapes 0 to 2, so a stored 7 held at 3 fails
        // the check below rather than passing as horizontal strips.
        const int mode = storedSliderValue(stored.value(ModeKey), -1, ModeCount);
        // A shape the tabs do not know falls back to square tiles.
        m_tabs->setCurrentId(mode >= 0 && mode < ModeCount ? mode : 0, true);
        m_width->setValue(storedSliderValue(stored.value(WidthKey), MinimumSide, MaximumSide));
        m_height->setValue(storedSliderValue(stored.value(HeightKey), MinimumSide, MaximumSide));
    }
    blockChildSignals(this, false);
    // The tab signal was blocked, so m_mode still holds the former shape; it has to be set before
    // onValueChanged builds the property.
    updateSliders();
    onValueChanged();
}

void EditorPropertyGlassTile::updateSliders()
{
    // A negative tab id counts as 0. Shape 0 shows both sliders, 1 (vertical strips) only the
    // width and 2 (horizontal strips) only the height.
    m_mode = std::max(0, m_tabs->currentId());
    m_width->setVisible(m_mode != 2);
    m_height->setVisible(m_mode != 1);
}

void EditorPropertyGlassTile::onModeButtonClicked(int id)
{
    // A click on the tab already shown changes nothing, so it costs no new run.
    if (id == m_mode)
        return;
    updateSliders();
    onValueChanged();
}

void EditorPropertyGlassTile::onValueChanged()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPropertyGlassTile::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyGlassTile::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

void EditorPropertyGlassTile::onButtonClicked()
{
    closeOrApply(sender(), m_resultImage);
}
