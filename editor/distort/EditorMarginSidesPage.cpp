/*
 * Slider changes ask for a preview. The preview turns the sliders into an ActionProperty, runs the
 * worker on the source photo, and the finished run keeps the image and moves the editor's objects
 * by the shift of the same parameters. A derived page supplies m_unit and buildActionProperty, and
 * must set m_unit before the sides are read, loaded or shown. The offset in m_shift is shared by
 * finished runs, cancel, apply and closing: moving it to a null point puts the objects back, while
 * forgetting it leaves them where they are.
 */
#include "editor/distort/EditorMarginSidesPage.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/area/EditorArea.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorker.h"
#include "editor/objects/EditorObjectControlItem.h"

#include <QGridLayout>

#include <algorithm>

EditorMarginSidesPage::EditorMarginSidesPage(EditorArea* area, QWidget* parent, FilterWorker* worker)
    : EditorPropertyWidget(area, parent)
    , m_worker(worker)
{
}

EditorMarginSidesPage::~EditorMarginSidesPage()
{
    // A run still in flight writes through the worker.
    stopRuns();
    delete m_worker;
}

CoSliderBox* EditorMarginSidesPage::makeSlider(QWidget* parent, const QString& label, const QString& unit,
                                               int maximum)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label + unit);
    box->setRange(0, maximum);
    box->setTracking(false);
    box->setValue(0);
    return box;
}

CoIconButton* EditorMarginSidesPage::makeUnitSwitch(QWidget* parent, bool checked)
{
    auto* button = new CoIconButton(QStringLiteral("editor_switch_pixel_percent"), parent);
    button->setCheckable(true);
    button->setChecked(checked);
    button->setProperty("_style", QStringLiteral("minIcon"));
    return button;
}

void EditorMarginSidesPage::addSideRows(QGridLayout* grid, QWidget* parent)
{
    // Both tables are indexed by Side, so their order has to follow the enum.
    static const char* const icons[SideCount] = {"editor_margin_nsew", "editor_margin_top", "editor_margin_bottom",
                                                 "editor_margin_left", "editor_margin_right"};
    static const char* const labels[SideCount] = {"margin", "option/margin.top", "option/margin.bottom",
                                                  "option/margin.left", "option/margin.right"};
    for (int side = 0; side < SideCount; ++side) {
        // Row 0 is left to the caller, so AllSides lands in row 1 and Right in row 5. Anything a
        // page puts below starts at row 6.
        grid->addWidget(MarginPage::rowIcon(parent, QLatin1String(icons[side])), side + 1, 0);
        const QString label = tr(labels[side]);
        m_pixel[side] = makeSlider(parent, label, QStringLiteral(" (px)"), 1000);
        m_percent[side] = makeSlider(parent, label, QStringLiteral(" (%)"), 100);
        // The pixel and the percent slider share one cell; updateUnitVisibility() must hide one of
        // them, or they overlap.
        grid->addWidget(m_pixel[side], side + 1, 1);
        grid->addWidget(m_percent[side], side + 1, 1);
    }
    // Connected only after the sliders have their starting values, so building the rows reaches no
    // slot.
    for (int side = 0; side < SideCount; ++side) {
        connect(m_pixel[side], &CoSliderBox::valueChanged, this, &EditorMarginSidesPage::onValueChanged);
        connect(m_percent[side], &CoSliderBox::valueChanged, this, &EditorMarginSidesPage::onValueChanged);
    }
    // Just the first row is followed while it is being dragged: the four sides move along with it,
    // but no preview is asked for until valueChanged.
    connect(m_pixel[AllSides], &CoSliderBox::temporaryValueChanged, this,
            &EditorMarginSidesPage::onSliderTemporaryChanged);
    connect(m_percent[AllSides], &CoSliderBox::temporaryValueChanged, this,
            &EditorMarginSidesPage::onSliderTemporaryChanged);
}

void EditorMarginSidesPage::addPageButtons()
{
    addCompareButton(0);
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorMarginSidesPage::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorMarginSidesPage::onButtonClicked);
    }
}

void EditorMarginSidesPage::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorMarginSidesPage::deactivate()
{
    // Closed without apply (the title bar's close, a page switch): the objects go back too.
    m_shift.moveTo(editorArea(), QPoint());
    // With no result kept, an apply after the page is opened again counts as stale and processes
    // the photo anew instead of handing over an old image.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

// Reads just the set of sliders the unit switch selects. With percent on and Top at 10,
// marginPercent is true and marginTop is 10, whatever the pixel slider holds. The first row is not
// stored; loadSides() works it out again from the four sides.
void EditorMarginSidesPage::writeSides(ActionProperty* property) const
{
    const bool percent = m_unit->isChecked();
    CoSliderBox* const* sides = percent ? m_percent : m_pixel;
    (*property)[QStringLiteral("marginPercent")] = percent;
    (*property)[QStringLiteral("marginTop")] = sides[Top]->value();
    (*property)[QStringLiteral("marginBottom")] = sides[Bottom]->value();
    (*property)[QStringLiteral("marginLeft")] = sides[Left]->value();
    (*property)[QStringLiteral("marginRight")] = sides[Right]->value();
}

void EditorMarginSidesPage::refreshPreview()
{
    const QImage source = sourceImage();
    if (source.isNull()) {
        // Nothing to preview; the task must not stay open.
        finishTask();
        return;
    }
    processImage(source, buildActionProperty(false));
}

void EditorMarginSidesPage::clearSides()
{
    for (int side = 0; side < SideCount; ++side) {
        m_pixel[side]->setValue(0);
        m_percent[side]->setValue(0);
    }
}

// Fills only the sliders of the stored unit. The other set and, when the sides differ, the first
// row keep what they had, so call clearSides() first.
void EditorMarginSidesPage::loadSides(const QVariantMap& parameters)
{
    const bool percent = parameters.value(QStringLiteral("marginPercent")).toBool();
    // setChecked() does not emit clicked, so the caller has to run updateUnitVisibility()
    // afterwards to show the matching sliders.
    m_unit->setChecked(percent);
    CoSliderBox** sides = percent ? m_percent : m_pixel;
    const int values[SideCount] = {0, MarginPage::storedInt(parameters.value(QStringLiteral("marginTop"))),
                                   MarginPage::storedInt(parameters.value(QStringLiteral("marginBottom"))),
                                   MarginPage::storedInt(parameters.value(QStringLiteral("marginLeft"))),
                                   MarginPage::storedInt(parameters.value(QStringLiteral("marginRight")))};
    // The ranges must be set for the photo before this: a stored 700 with a maximum of 500 becomes
    // 500.
    for (int side = Top; side < SideCount; ++side)
        sides[side]->setValue(std::clamp(values[side], 0, int(sides[side]->maximum())));
    // Equality is tested on the stored values, but the first row takes the clamped one: four times
    // 700 with a maximum of 500 shows 500 in all five rows. For 10, 10, 10, 20 the first row is
    // not touched.
    if (values[Top] == values[Bottom] && values[Top] == values[Left] && values[Top] == values[Right])
        sides[AllSides]->setValue(sides[Top]->value());
}

void EditorMarginSidesPage::updateUnitVisibility()
{
    const bool percent = m_unit->isChecked();
    for (int side = 0; side < SideCount; ++side) {
        m_pixel[side]->setVisible(!percent);
        m_percent[side]->setVisible(percent);
    }
}

void EditorMarginSidesPage::copyToSides(CoSliderBox** sliders, int value)
{
    // Without the block each of the four sliders would report its own change, and one move of the
    // first row would ask for several previews.
    blockChildSignals(this, true);
    for (int side = Top; side < SideCount; ++side)
        sliders[side]->setValue(value);
    blockChildSignals(this, false);
}

void EditorMarginSidesPage::onSliderTemporaryChanged()
{
    QObject* from = sender();
    if (from == m_pixel[AllSides])
        copyToSides(m_pixel, int(m_pixel[AllSides]->value()));
    else if (from == m_percent[AllSides])
        copyToSides(m_percent, int(m_percent[AllSides]->value()));
}

void EditorMarginSidesPage::onValueChanged()
{
    // The sender decides what has to follow the change. A single side's slider ends in the last
    // branch as well, so ownValueChanged() must ignore senders it does not know. Changing one side
    // leaves the first row at its old value.
    QObject* from = sender();
    if (from == m_unit)
        updateUnitVisibility();
    else if (from == m_pixel[AllSides])
        copyToSides(m_pixel, int(m_pixel[AllSides]->value()));
    else if (from == m_percent[AllSides])
        copyToSides(m_percent, int(m_percent[AllSides]->value()));
    else
        ownValueChanged(from);
    // Asked for last, so the preview reads sliders that already agree with each other.
    requestPreview();
}

void EditorMarginSidesPage::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

// The shift comes from the parameters the run was started with, not from the sliders, which may
// have moved on since; image and objects therefore match. For an entry opened from the history the
// objects are not moved here.
void EditorMarginSidesPage::processFinished(const QImage& result, const ActionProperty& property, int filterResult)
{
    // A run that was cancelled or failed moves nothing and keeps the last result.
    if (filterResult != 0 || result.isNull()) {
        // The task has to end on this path too, because onButtonClicked() ignores clicks for as
        // long as isProcessing() holds.
        if (isProcessing())
            finishTask();
        return;
    }
    // A result arriving after the page closed moves nothing: the objects are back already.
    if (editorArea() && isActive() && !historyFlag())
        m_shift.moveTo(editorArea(), MarginPage::objectShift(property.parameters(), sourceImageSize()));
    keepFinishedResult(result, filterResult, m_result);
}

void EditorMarginSidesPage::onButtonClicked()
{
    if (isProcessing())
        return;
    QObject* from = sender();
    if (from == cancelButton()) {
        m_shift.moveTo(editorArea(), QPoint());
        closePage();
    } else if (from == applyButton()) {
        // A change whose preview has not run yet is applied too: the photo is processed again
        // and the objects take the shift of what is applied.
        const QVariantMap current = buildActionProperty(true).parameters();
        // Stale means no result is kept, or some current value differs from the last processed
        // property. If the last preview had marginTop 10 and the slider now says 20, the objects
        // are shifted for 20 and apply() gets a null image.
        bool stale = m_result.isNull();
        for (auto it = current.begin(); it != current.end() && !stale; ++it)
            stale = lastProperty().value(it.key()) != it.value();
        // A history entry has its objects' own state restored and their layer shown again;
        // otherwise the objects are saved after the move, so that the saved state holds their
        // final place.
        if (historyFlag()) {
            setObjectLayerVisible(true);
            restoreObjectState();
        } else if (EditorArea* area = editorArea()) {
            if (stale)
                m_shift.moveTo(area, MarginPage::objectShift(current, sourceImageSize()));
            if (EditorObjectControlItem* objects = area->objectItem())
                objects->saveState();
        }
        // The objects stay where the applied photo puts them.
        m_shift.forget();
        apply(stale ? QImage() : m_result);
    } else {
        ownButtonClicked(from);
    }
}
