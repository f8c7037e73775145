/*
 * Collects lens flare settings from sliders, a tint colour, a preset list and a point item on the
 * photo, and turns them into a live preview. Most changes end in requestPreview; refreshPreview
 * packs the current state into an ActionProperty, and startProcessing passes such a property to
 * the filter processor together with the page's worker. Finished pictures come back through
 * processFinished, and m_result is what previewResultImage returns and Apply copies. After
 * construction the seed changes only when a different thumbnail becomes active, so moving a slider
 * keeps it. loadActionProperty puts the point item into the scene and deactivate takes it out
 * again.
 */
#include "editor/pageparts/EditorPropertyFlarePage.h"

#include "editor/area/EditorArea.h"
#include "common/graphics/GraphicsScene.h"
#include "common/pickers/CoColorButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterLensFlareWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pageparts/LightControlBuilder.h"
#include "editor/scene/EditorImageItem.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

// The value is set here, before the caller connects valueChanged, so building the page starts no
// preview. The stop lies between the two ends: the scale slider runs from 10 to 1000 with its stop
// at 100.
CoSliderBox* makeSlider(const QString& label, double minimum, double stop, double maximum, double value,
                        QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setRange(minimum, stop, maximum);
    box->setValue(value);
    box->setTracking(true);
    return box;
}

} // namespace

// textKey is kept as a bare pointer, so its string must outlive the page; buildActionProperty
// translates it on each call. The derived page does not exist yet while this runs, so nothing here
// may reach the pure virtual rebuildControls, activePresetPath or presetControlValues. That is why
// widgets get their initial values, and the list its presets, before their signals are connected.
EditorPropertyFlarePage::EditorPropertyFlarePage(EditorArea* area, QWidget* parent, const Setup& setup)
    : EditorPropertyWidget(area, parent)
    , m_textKey(setup.textKey)
    , m_unsignedSeed(setup.unsignedSeed)
    , m_resetCacheOnDeactivate(setup.resetCacheOnDeactivate)
{
    setActionName(setup.actionName);
    QWidget* content = contentFrame();
    QVBoxLayout* layout = contentLayout();

    m_list = new CoImageListWidget(content);
    m_list->setColumnCount(3);
    m_list->setItemSize(QSize(70, 50));
    m_list->setTextVisible(true);
    m_list->setFixedHeight(260);
    auto* delegate = new CoImageListFileItemDelegate;
    delegate->setAspectMode(Qt::IgnoreAspectRatio);
    m_list->setItemDelegate(delegate);
    layout->addWidget(m_list, 1);

    m_brightness = makeSlider(tr("color/bright"), -100, 0, 100, 0, content);
    m_scale = makeSlider(tr("scale"), 10, 100, 1000, 100, content);
    m_angle = makeSlider(tr("angle"), -180, 0, 180, 0, content);
    m_aspectRatio = makeSlider(tr("filteroption/aspectratio"), 10, 100, 1000, 100, content);
    m_edgeGlare = makeSlider(tr("edgeglare"), 0, 50, 100, 100, content);
    for (CoSliderBox* box : {m_brightness, m_scale, m_angle, m_aspectRatio, m_edgeGlare}) {
        layout->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyFlarePage::onValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_brightness, m_scale, m_angle, m_aspectRatio, m_edgeGlare});

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    m_tint = new QCheckBox(tr("color/tint"), content);
    grid->addWidget(m_tint, 0, 0);
    m_tintColor = new CoColorButton(content);
    m_tintColor->setAlphaEnabled(false);
    m_tintColor->setTracking(true);
    m_tintColor->setColor(Qt::white);
    grid->addWidget(m_tintColor, 0, 1);
    layout->addLayout(grid);
    connect(m_tintColor, &CoColorButton::colorChanged, this, &EditorPropertyFlarePage::onValueChanged);

    m_separator = new QFrame(content);
    m_separator->setObjectName(QStringLiteral("separator"));
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setVisible(false);
    layout->addWidget(m_separator);

    m_pointItem = new EditorPointSelectItem(graphicsView(), nullptr, false);
    m_pointItem->setPointMode(2);
    m_pointItem->setContinuousUpdate(true);
    connect(m_pointItem.data(), &EditorPointSelectItem::changed, this, &EditorPropertyFlarePage::onValueChanged);

    addCompareButton(0);
    addResetButton();
    addCancelButton();
    addApplyButton();
    // The compare button is left out: onButtonClicked tells apart just these three by their
    // sender.
    for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyFlarePage::onButtonClicked);
    }

    // m_seed is still 0 here, and newSeed does not return its argument, so the first seed is never
    // 0.
    m_seed = newSeed(m_seed);
    m_worker = new FilterLensFlareWorker;
    m_list->setItems(setup.presets);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorPropertyFlarePage::onFileSelected);
    setImmediatePreview(true);
}

EditorPropertyFlarePage::~EditorPropertyFlarePage()
{
    // The worker is in use until the run in flight has returned.
    stopRuns();
    clearLightControls(&m_controlWidgets);
    delete m_worker;
    // Out of a scene the item is the page's own; inside one, the scene deletes it with itself.
    if (m_pointItem && !m_pointItem->scene())
        delete m_pointItem.data();
}

int EditorPropertyFlarePage::newSeed(int previous)
{
    // Two picks within one millisecond must still give the preset a new random layout.
    const int seed = int(QDateTime::currentMSecsSinceEpoch() % 2147483647);
    // The remainder keeps seeds within 0 to 2147483646, which fits an int. If the clock yields 500
    // right after 500, the result is 501; a repeated 2147483646 wraps to 0 instead of overflowing.
    return seed == previous ? (seed + 1) % 2147483647 : seed;
}

void EditorPropertyFlarePage::activate()
{
    EditorPropertyWidget::activate();
    // The page shows its own progress; the base's deactivation switches the indicator on again.
    setTaskIndicatorEnabled(false);
    preparePreviewSource(true);
}

void EditorPropertyFlarePage::deactivate()
{
    m_result = QImage();
    if (m_pointItem) {
        // removeItem gives ownership back to the page, which keeps the item for the next
        // loadActionProperty, or deletes it in the destructor.
        if (m_pointItem->scene())
            m_pointItem->scene()->removeItem(m_pointItem);
        m_pointItem->reset();
    }
    if (m_resetCacheOnDeactivate)
        m_worker->resetCache(QVariant());
    EditorPropertyWidget::deactivate();
}

// Reads the widgets afresh on each call, so the record describes the page as it stands now,
// whichever control changed last. The flag makes no difference here.
ActionProperty EditorPropertyFlarePage::buildActionProperty(bool)
{
    ActionProperty property(actionName(), QVariantMap());
    property.setText(tr(m_textKey));
    property[QStringLiteral("pointparameters")] = m_pointItem ? m_pointItem->pointMap() : QVariantMap();
    property[QStringLiteral("path")] = activePresetPath();
    // Seeds are not negative, so both forms hold the same number and differ only in the type that
    // is recorded.
    property[QStringLiteral("seed")] = m_unsignedSeed ? QVariant(uint(m_seed)) : QVariant(m_seed);
    property[QStringLiteral("brightness")] = m_brightness->value();
    property[QStringLiteral("scale")] = m_scale->value();
    property[QStringLiteral("angle")] = m_angle->value();
    property[QStringLiteral("edgeglare")] = m_edgeGlare->value();
    property[QStringLiteral("aspectratio")] = m_aspectRatio->value();
    property[QStringLiteral("tint")] = m_tint->isChecked();
    // The colour is stored as a plain number with its alpha byte forced to 255: white becomes
    // 0xffffffff.
    property[QStringLiteral("tintcolor")] = uint(m_tintColor->color().rgb() | 0xff000000u);
    // A preset without controls of its own leaves the key out altogether instead of recording an
    // empty map.
    const QVariantMap values = presetControlValues();
    if (!values.isEmpty())
        property[QStringLiteral("controlparameters")] = values;
    return property;
}

void EditorPropertyFlarePage::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyFlarePage::onValueChanged()
{
    // Comes first because requestPreview leads to a property that pairs the active preset's path
    // with its control values; both must belong to the same preset.
    rebuildControls();
    m_modified = true;
    if (resetButton())
        resetButton()->setEnabled(true);
    // sender() is set only while a signal is being delivered. A direct call gets null, skips the
    // two special cases below and still asks for a preview.
    QObject* from = sender();
    if (from == m_tint)
        m_tintColor->setVisible(m_tint->isChecked());
    // Recoloured pictures depend on these; the worker drops them at the start of its next run,
    // so a preview still in flight is never disturbed.
    if (from == m_brightness || from == m_tintColor)
        m_worker->dropTintCachesBeforeNextRun();
    requestPreview();
}

void EditorPropertyFlarePage::onFileSelected(QString, bool)
{
    // The signal's arguments are ignored in favour of the list's own active item. The remembered
    // path starts out empty, so the first pick counts as a new preset; seed and caches must be
    // dealt with before the preview is requested.
    const QString active = m_list->activeFilePath();
    if (active != m_thumbnailPath) {
        m_thumbnailPath = active;
        m_seed = newSeed(m_seed);
        m_worker->dropTintCachesBeforeNextRun();
    }
    rebuildControls();
    requestPreview();
}

void EditorPropertyFlarePage::onButtonClicked()
{
    QObject* from = sender();
    if (from == cancelButton()) {
        closePage();
    } else if (from == applyButton()) {
        // copy() detaches the picture handed over from m_result, which deactivate clears.
        apply(historyFlag() ? QImage() : m_result.copy());
    } else if (from == resetButton()) {
        resetControls();
        requestPreview();
        m_modified = false;
        resetButton()->setEnabled(false);
    }
}

// Shared by the reset button and loadActionProperty. It only sets values; both callers request the
// preview and clear the modified state themselves afterwards.
void EditorPropertyFlarePage::resetControls()
{
    EditorArea* area = editorArea();
    if (m_pointItem && area && area->imageItem()) {
        EditorImageItem* image = area->imageItem();
        const bool blocked = m_pointItem->blockSignals(true);
        // The rectangle is mapped to scene coordinates because the point item lives in the scene,
        // not inside the image item.
        m_pointItem->setImageRect(image->mapRectToScene(image->boundingRect()));
        m_pointItem->blockSignals(blocked);
    }
    QList<QObject*> fixed{m_brightness, m_scale, m_angle, m_edgeGlare, m_aspectRatio, m_tint, m_tintColor};
    // The two lists run in parallel by index. Without blocking, each setter could call
    // onValueChanged and ask for its own preview; restoring the earlier state, rather than plain
    // false, respects a block that a caller had already set.
    QList<bool> blocked;
    for (QObject* control : fixed)
        blocked << control->blockSignals(true);
    m_brightness->setValue(0);
    m_scale->setValue(100);
    m_angle->setValue(0);
    m_edgeGlare->setValue(100);
    m_aspectRatio->setValue(100);
    m_tint->setChecked(false);
    m_tintColor->setColor(Qt::white);
    for (int i = 0; i < fixed.size(); ++i)
        fixed.at(i)->blockSignals(blocked.at(i));
    // Signals were blocked above, so the colour button's visibility has to be brought in line with
    // the tint box by hand.
    m_tintColor->setVisible(m_tint->isChecked());
}

void EditorPropertyFlarePage::loadActionProperty()
{
    setViewPanEnabled(false);
    GraphicsScene* scene = graphicsScene();
    // The item leaves the scene on each deactivate, so it is added again here; the check avoids
    // adding it twice to the same scene.
    if (m_pointItem && scene && m_pointItem->scene() != scene)
        scene->addItem(m_pointItem);
    if (m_pointItem)
        m_pointItem->showHandles();
    resetControls();
    requestPreview();
    m_modified = false;
    if (resetButton())
        resetButton()->setEnabled(false);
}

void EditorPropertyFlarePage::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyFlarePage::processFinished(const QImage& result, const ActionProperty& property, int filterResult)
{
    // The base hands its own last property, the one history and macros record: it carries no
    // resource pictures of the preset.
    const_cast<ActionProperty&>(property)[QStringLiteral("resourceMap")] = 0;
    // Apart from the clearing in deactivate, this call is the only place where m_result can be
    // filled.
    keepFinishedResult(result, filterResult, m_result);
}

void EditorPropertyFlarePage::onViewEnterEvent(QEvent*)
{
    EditorPointSelectItem::setViewHover(m_pointItem, true);
}

void EditorPropertyFlarePage::onViewLeaveEvent(QEvent*)
{
    EditorPointSelectItem::setViewHover(m_pointItem, false);
}

void EditorPropertyFlarePage::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    EditorPointSelectItem::takePageSceneMouseEvent(m_pointItem, event);
}
