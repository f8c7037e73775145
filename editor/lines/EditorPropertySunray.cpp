/*
 * Runs the sunray page from one table of slider setups, which drives building, resetting, storing,
 * reloading and comparing the controls; an index in that table is also the index in m_sliders. A
 * change by the user reaches onValueChanged(), which requests a preview, and refreshPreview()
 * packs the controls into an ActionProperty for the worker. The finished image goes to m_result,
 * which serves both the preview and Apply. Bulk changes to the controls run with signals blocked
 * and are followed by one explicit preview request.
 */
#include "editor/lines/EditorPropertySunray.h"

#include "editor/area/EditorArea.h"
#include "common/graphics/GraphicsScene.h"
#include "common/pickers/CoColorButton.h"
#include "common/widgets/ChildSignalBlocker.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/lines/FilterSunrayWorker.h"
#include "editor/lines/LinePageControls.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/pagebase/EditorPointSelectItem.h"

#include <QFrame>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// buildActionProperty() writes the point item's map under this key and loadActionProperty() reads
// it back, so changing it cuts off stored settings.
const QString PointKey = QStringLiteral("pointparameters");
// Key inside the point item's own map; (0.5, 0.5) counts as the untouched centre in
// differsFromDefaults().
const QString CentreKey = QStringLiteral("centerpos");
// Indexes 0 to 3 are brightness, scale, angle and aspectratio. Adding or moving a slider above
// "arc" means changing this number, or the colour row lands in the wrong place.
const int FirstAfterColour = 4; // the sliders below the colour row start with "arc"
// Bit of the view option by which a page takes over the view's drag mode and cursor.
const int ViewTakeOver = 2;

} // namespace

const QList<EditorPropertySunray::SliderSetup>& EditorPropertySunray::sliderSetups()
{
    // The numbers are minimum, centre, maximum and initial value. Centre and initial may differ:
    // "arc" has its centre at 50 but starts at 0. The keys are also the names in the stored
    // property, so renaming one loses its value in settings saved earlier.
    static const QList<SliderSetup> setups{
            {"brightness", "color/bright", -100, 0, 100, 0},
            {"scale", "scale", 10, 100, 1000, 100},
            {"angle", "angle", -180, 0, 180, 0},
            {"aspectratio", "filteroption/aspectratio", 10, 100, 1000, 100},
            {"arc", "arc", 0, 50, 100, 0},
            {"padding", "padding", 0, 50, 100, 50},
            {"size", "size", 10, 100, 300, 100},
            {"complexity", "complexity", 0, 50, 100, 20},
            {"detail", "filteroption/detail", 0, 50, 100, 100},
            {"curve", "curve", -100, 0, 100, 0},
            {"random", "random", 0, 500, 1000, 500},
    };
    return setups;
}

EditorPropertySunray::EditorPropertySunray(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterSunrayWorker)
{
    setActionName(QStringLiteral("Sunray"));
    setViewOption(ViewTakeOver, false);
    QWidget* content = contentFrame();
    QVBoxLayout* layout = contentLayout();

    m_point = new EditorPointSelectItem(graphicsView(), nullptr, false);
    m_point->setPointMode(0);
    m_point->setContinuousUpdate(true);
    connect(m_point.data(), &EditorPointSelectItem::changed, this, &EditorPropertySunray::onValueChanged);

    const QList<SliderSetup>& setups = sliderSetups();
    for (int i = 0; i < setups.size(); ++i) {
        if (i == FirstAfterColour) {
            auto* colourRow = new QGridLayout;
            colourRow->setContentsMargins(0, 0, 0, 0);
            colourRow->addWidget(new QLabel(tr("color/color"), content), 0, 0);
            m_color = new CoColorButton(content);
            m_color->setAlphaEnabled(false);
            m_color->setTracking(true);
            m_color->setColor(Qt::white);
            colourRow->addWidget(m_color, 0, 1);
            layout->addLayout(colourRow);
            auto* separator = new QFrame(content);
            separator->setObjectName(QStringLiteral("separator"));
            separator->setFrameShape(QFrame::HLine);
            layout->addWidget(separator);
        }
        const SliderSetup& setup = setups.at(i);
        CoSliderBox* box = LinePageControls::addSlider(layout, content, tr(setup.label), setup.minimum, setup.centre,
                                                       setup.maximum);
        // Set before the signal is connected, so filling in the defaults does not count as a
        // change by the user.
        box->setValue(setup.initial);
        m_sliders.append(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertySunray::onValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths(m_sliders);
    connect(m_color, &CoColorButton::colorChanged, this, &EditorPropertySunray::onValueChanged);

    addCompareButton(0);
    addResetButton();
    addCancelButton();
    addApplyButton();
    // The getters may give null for a button, hence the check. The buttons share one slot, which
    // tells them apart by sender().
    for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertySunray::onButtonClicked);
    }
    m_seed = LinePageControls::newSeed();
    setImmediatePreview(true);
}

EditorPropertySunray::~EditorPropertySunray()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
    // m_point is a QPointer, so it reads as null if the item was already destroyed elsewhere. An
    // item still in a scene is taken out first, which returns its ownership to the page before the
    // delete.
    if (m_point) {
        if (m_point->scene())
            m_point->scene()->removeItem(m_point);
        delete m_point.data();
    }
}

// Finds the control by its position in the setup table; an unknown key gives null, so callers must
// check.
CoSliderBox* EditorPropertySunray::sliderBox(const QString& key) const
{
    const QList<SliderSetup>& setups = sliderSetups();
    for (int i = 0; i < setups.size(); ++i) {
        if (key == QLatin1String(setups.at(i).key))
            return m_sliders.at(i);
    }
    return nullptr;
}

void EditorPropertySunray::activate()
{
    EditorPropertyWidget::activate();
    // The mask is the model's own coarse resolution: a screen-sized copy of the photo serves.
    preparePreviewSource(true);
}

// Drops the result, the worker's cache and the item's place in the scene, but keeps the item
// itself alive so that loadActionProperty() can add it again.
void EditorPropertySunray::deactivate()
{
    m_result = QImage();
    if (m_point) {
        if (m_point->scene())
            m_point->scene()->removeItem(m_point);
        m_point->reset();
    }
    m_worker->resetCache(QVariant());
    EditorPropertyWidget::deactivate();
}

// Ignores its argument, so preview and final properties are built alike. The slider values go in
// under their table keys, where loadActionProperty() looks for them.
ActionProperty EditorPropertySunray::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Sunray"), QVariantMap());
    property.setText(tr("filter/sunrays"));
    property[PointKey] = m_point ? m_point->pointMap() : QVariantMap();
    property[QStringLiteral("seed")] = m_seed;
    const QList<SliderSetup>& setups = sliderSetups();
    for (int i = 0; i < setups.size(); ++i)
        property[QString::fromLatin1(setups.at(i).key)] = m_sliders.at(i)->value();
    // The colour is stored as 0xAARRGGBB with the alpha forced to 255; white becomes 0xffffffff.
    property[QStringLiteral("color")] = uint(m_color->color().rgba() | 0xff000000u);
    return property;
}

void EditorPropertySunray::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

// Puts the defaults back and draws a new seed, so a reset does not restore the earlier one. It
// requests no preview and leaves the modified flag alone; callers do both afterwards.
void EditorPropertySunray::resetControls()
{
    m_seed = LinePageControls::newSeed();
    ChildSignalBlocker blocker(this);
    // The point item is silenced separately from the child widgets, and its previous blocking
    // state is restored at the end, so nested blocking by a caller survives.
    const bool wasBlocked = m_point ? m_point->blockSignals(true) : false;
    EditorArea* area = editorArea();
    if (m_point && area && area->imageItem()) {
        EditorImageItem* image = area->imageItem();
        // The item works in scene coordinates, so the image's own rectangle is mapped first.
        // Without an image the old rectangle stays.
        m_point->setImageRect(image->mapRectToScene(image->imageRect()));
    }
    const QList<SliderSetup>& setups = sliderSetups();
    for (int i = 0; i < setups.size(); ++i)
        m_sliders.at(i)->setValue(setups.at(i).initial);
    m_color->setColor(Qt::white);
    if (m_point)
        m_point->blockSignals(wasBlocked);
}

// Shows the point item, sets the defaults and then lays stored values over them. The order
// matters: resetControls() also sets the image rectangle and a seed, so running it later would
// wipe out what was loaded.
void EditorPropertySunray::loadActionProperty()
{
    setViewPanEnabled(false);
    GraphicsScene* scene = graphicsScene();
    if (m_point && scene && m_point->scene() != scene)
        scene->addItem(m_point);
    if (m_point)
        m_point->showHandles();
    resetControls();
    {
        ChildSignalBlocker blocker(this);
        const QVariantMap stored = actionProperty().parameters();
        // An empty map means a fresh page, which keeps the defaults and the new seed from
        // resetControls().
        if (!stored.isEmpty()) {
            if (m_point) {
                const bool wasBlocked = m_point->blockSignals(true);
                m_point->setPointMap(LinePageControls::safePointMap(stored.value(PointKey)));
                m_point->applyPointMap();
                m_point->blockSignals(wasBlocked);
            }
            // Stored values are outside input: each is held inside its control's range, and a
            // missing one reads as 0 (black for the colour).
            m_seed = storedSliderValue(stored.value(QStringLiteral("seed")), 0, 2147483646);
            const QList<SliderSetup>& setups = sliderSetups();
            for (int i = 0; i < setups.size(); ++i) {
                m_sliders.at(i)->setValue(storedSliderValue(stored.value(QString::fromLatin1(setups.at(i).key)),
                                                            int(setups.at(i).minimum), int(setups.at(i).maximum)));
            }
            m_color->setColor(QColor::fromRgb(QRgb(stored.value(QStringLiteral("color")).toUInt()) | 0xff000000u));
        }
    }
    // Without its background model the page says so and offers no Apply; the preview shows
    // the photo as it is.
    noteMissingModel(QString::fromLatin1(FilterSunrayWorker::ModelPath));
    requestPreview();
    // Worked out from the controls, because the blocked signals did not reach onValueChanged().
    // Reloaded non-default settings therefore enable Reset at once.
    setModified(differsFromDefaults());
}

// The seed is not compared, as it is drawn anew on each reset and has no default to return to.
bool EditorPropertySunray::differsFromDefaults() const
{
    if (m_point && m_point->pointMap().value(CentreKey).toPointF() != QPointF(0.5, 0.5))
        return true;
    const QList<SliderSetup>& setups = sliderSetups();
    for (int i = 0; i < setups.size(); ++i) {
        if (m_sliders.at(i)->value() != setups.at(i).initial)
            return true;
    }
    return m_color->color().rgb() != QColor(Qt::white).rgb();
}

void EditorPropertySunray::setModified(bool on)
{
    m_modified = on;
    if (resetButton())
        resetButton()->setEnabled(on);
}

// The worker is only lent to the processor; the page owns it and deletes it after stopRuns().
void EditorPropertySunray::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertySunray::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertySunray::onViewEnterEvent(QEvent*)
{
    EditorPointSelectItem::setViewHover(m_point, true);
}

void EditorPropertySunray::onViewLeaveEvent(QEvent*)
{
    EditorPointSelectItem::setViewHover(m_point, false);
}

void EditorPropertySunray::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    EditorPointSelectItem::takePageSceneMouseEvent(m_point, event);
}

// Marks the page modified without comparing values, so moving a slider away and back still leaves
// Reset enabled.
void EditorPropertySunray::onValueChanged()
{
    setModified(true);
    requestPreview();
}

void EditorPropertySunray::onButtonClicked()
{
    QObject* from = sender();
    if (from == resetButton()) {
        // The reset runs with signals blocked, so the preview must be requested here and the flag
        // cleared by hand.
        resetControls();
        requestPreview();
        setModified(false);
    } else if (from == cancelButton()) {
        closePage();
    } else if (from == applyButton()) {
        // Applies the last stored result rather than starting a new run, and does nothing when the
        // model is reported missing.
        if (!noteMissingModel(QString::fromLatin1(FilterSunrayWorker::ModelPath)))
            apply(m_result);
    }
}
