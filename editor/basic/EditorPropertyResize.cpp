/*
 * The new pixel size can be typed, set by a percentage slider or picked from a popup of presets,
 * and the three are kept in step without running a filter. onSizeChanged is the meeting point: it
 * updates the result label, the Apply button and the slider. Apply alone starts a run here, and
 * processFinished scales the placed objects and applies the picture at once, with no preview in
 * between. loadActionProperty must have set m_sourceSize before any of the size arithmetic makes
 * sense. A separate button leaves the page for the super resolution action.
 */
#include "editor/basic/EditorPropertyResize.h"

#include "common/pickers/WheelEventEater.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/IconTools.h"
#include "common/widgets/ImageSizeWidget.h"
#include "editor/workers/FilterResizeWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/TensorInterpreter.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The first key holds the unit of the size editor, the second a map with the resampling choice;
// both are written in deactivate and read in the constructor.
const QString kUnitKey = QStringLiteral("Editor/Resize.LastUsedType");
const QString kResizeKey = QStringLiteral("Editor/resize");

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

} // namespace

// Both workers supply presets to the popup, but runs are started with m_edgeWorker alone.
EditorPropertyResize::EditorPropertyResize(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_edgeWorker(new FilterResizeWorker(true))
    , m_ratioWorker(new FilterResizeWorker(false))
{
    setActionName(QStringLiteral("Resize"));
    // Resizes are recorded without a macro id.
    setMacroRecordable(false);
    m_lastUnit = CoConfigStore::value(kUnitKey, 0).toInt();

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("resize/original") + QStringLiteral(" (px)"), contentFrame()), 0, 0);
    m_sourceLabel = new QLabel(contentFrame());
    m_sourceLabel->setProperty("box", true);
    grid->addWidget(m_sourceLabel, 0, 1);
    grid->addWidget(new QLabel(tr("resize/result") + QStringLiteral(" (px)"), contentFrame()), 1, 0);
    m_resultLabel = new QLabel(contentFrame());
    m_resultLabel->setProperty("box", true);
    grid->addWidget(m_resultLabel, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    contentLayout()->addLayout(grid);

    auto* sizeGroup = new QGroupBox(QStringLiteral(" "), contentFrame());
    sizeGroup->setFlat(true);
    auto* sizeLayout = new QVBoxLayout(sizeGroup);
    m_sizeWidget = new ImageSizeWidget(sizeGroup);
    sizeLayout->addWidget(m_sizeWidget);
    contentLayout()->addWidget(sizeGroup);

    auto* sliderGroup = new QGroupBox(QStringLiteral(" "), contentFrame());
    sliderGroup->setFlat(true);
    auto* sliderLayout = new QVBoxLayout(sliderGroup);
    m_slider = new CoSliderBox(false, sliderGroup);
    m_slider->setLabel(tr("ratio") + QStringLiteral(" (%)"));
    m_slider->setRange(10, {50, 100, 200}, 300);
    // Tracking is on here, unlike the filter pages with a live preview, because a slider move
    // costs only arithmetic and label updates.
    m_slider->setTracking(true);
    m_slider->setValue(100);
    sliderLayout->addWidget(m_slider);
    contentLayout()->addWidget(sliderGroup);

    auto* optionLayout = new QVBoxLayout;
    optionLayout->setContentsMargins(10, 0, 10, 5);
    m_aspectBox = new QCheckBox(tr("filteroption/preserveaspectratio"), contentFrame());
    m_aspectBox->setChecked(true);
    optionLayout->addWidget(m_aspectBox);
    auto* resampleLabel = new QLabel(tr("resize/resample") + QStringLiteral(":"), contentFrame());
    resampleLabel->setProperty("_fontSize", QStringLiteral("small"));
    optionLayout->addWidget(resampleLabel);
    m_resampleCombo = new QComboBox(contentFrame());
    // The item data, not the translated text, is what goes into the property and the settings, so
    // a saved choice survives a change of language.
    m_resampleCombo->addItem(tr("option/basic"), QString());
    m_resampleCombo->addItem(tr("resize/sharper"), QStringLiteral("sharper"));
    m_resampleCombo->addItem(tr("resize/nearestneighbor"), QStringLiteral("fast"));
    WheelEventEater::instance()->attachComboBox(m_resampleCombo);
    optionLayout->addWidget(m_resampleCombo, 1);
    contentLayout()->addLayout(optionLayout);

    const QString interpolation = CoConfigStore::mapValue(kResizeKey).value(QStringLiteral("interpolation")).toString();
    // findData returns -1 for a name that is not in the list, and std::max turns that into index
    // 0, the basic entry. A saved "fast" gives index 2.
    m_resampleCombo->setCurrentIndex(std::max(0, m_resampleCombo->findData(interpolation, Qt::UserRole,
                                                                            Qt::MatchExactly | Qt::MatchCaseSensitive)));

    if (area) {
        m_superButton = new CoIconButton(QStringLiteral("editor_sres"), bottomFrame());
        m_superButton->setText(tr("filter/superresolution"));
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(m_superButton);
        bottomGrid()->addLayout(column, 0, 0, 1, 2);
    }
    addPresetsButton();
    addCancelButton();
    addApplyButton();

    connect(m_sizeWidget, &ImageSizeWidget::sizeChanged, this, &EditorPropertyResize::onSizeChanged);
    connect(m_slider, &CoSliderBox::valueChanged, this, &EditorPropertyResize::onSliderValueChanged);
    // QCheckBox emits clicked for user actions but not for setChecked, so code can set the box
    // without reaching the slot.
    connect(m_aspectBox, &QCheckBox::clicked, this, &EditorPropertyResize::onCheckBoxClicked);
    // One slot serves all four buttons and tells them apart by pointer. Those that were not
    // created are skipped.
    for (CoIconButton* button : {m_superButton, presetsButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyResize::onButtonClicked);
    }
}

EditorPropertyResize::~EditorPropertyResize()
{
    // A run still in flight writes into the worker.
    stopRuns();
    delete m_edgeWorker;
    delete m_ratioWorker;
}

void EditorPropertyResize::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

// Unit and resampling are remembered whether the page was applied or cancelled. The popup is
// closed too, so it does not outlive the visit to the page.
void EditorPropertyResize::deactivate()
{
    CoConfigStore::setValue(kUnitKey, m_sizeWidget->unit());
    QVariantMap map;
    map.insert(QStringLiteral("interpolation"), m_resampleCombo->currentData().toString());
    CoConfigStore::setMapValue(kResizeKey, map);
    if (m_popup)
        m_popup->close();
    EditorPropertyWidget::deactivate();
}

// The size comes from the size editor, which is the one source of truth: the slider's percentage
// is not stored.
ActionProperty EditorPropertyResize::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Resize"), QVariantMap());
    property.setText(tr("resize/resize"));
    property[QStringLiteral("size")] = m_sizeWidget->pixelSize();
    property[QStringLiteral("interpolation")] = m_resampleCombo->currentData().toString();
    property[QStringLiteral("scaleMode")] = QStringLiteral("stretch");
    return property;
}

// Apply is pointless when the size equals the source, so it is disabled then. With historyFlag set
// the button is left alone, and loadActionProperty has already enabled it.
void EditorPropertyResize::updateApply(const QSize& size)
{
    if (applyButton() && !historyFlag())
        applyButton()->setEnabled(size != m_sourceSize);
}

// Resets the page to the current photo and then lays a stored property over it. The source size is
// taken first because the labels, the aspect ratio and the preset workers all depend on it.
void EditorPropertyResize::loadActionProperty()
{
    if (m_superButton)
        m_superButton->setVisible(!historyFlag());
    m_sourceSize = sourceImageSize();
    m_sourceLabel->setText(sizeText(m_sourceSize));
    m_resultLabel->setText(sizeText(m_sourceSize));
    // Lives to the end of the function, so neither the source size nor a stored size set below
    // reports back through onSizeChanged; the label and the button are updated by hand instead.
    const QSignalBlocker sizeBlocker(m_sizeWidget);
    m_sizeWidget->setUnit(m_lastUnit);
    m_sizeWidget->setMaximumPixelSize(MaximumSide, MaximumSide);
    if (m_aspectBox->isChecked())
        m_sizeWidget->setAspectSize(m_sourceSize.width(), m_sourceSize.height());
    else
        m_sizeWidget->setAspectSize(0, 0);
    m_sizeWidget->setPixelSize(m_sourceSize.width(), m_sourceSize.height());
    {
        // Unblocked, the move to 100 could run onSliderValueChanged in the middle of loading.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(100);
    }
    // Both workers learn the size of this photo before the popup can ask them for presets, and a
    // preset chosen for an earlier one is dropped.
    for (FilterResizeWorker* worker : {m_edgeWorker, m_ratioWorker}) {
        worker->resetPreset();
        worker->setImageSize(m_sourceSize);
    }
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        // boundedTo limits each side on its own: a stored size with one side over MaximumSide has
        // that side cut and the other kept, so its proportions change.
        const QSize size = stored.value(QStringLiteral("size")).toSize().boundedTo(QSize(MaximumSide, MaximumSide));
        m_sizeWidget->setPixelSize(size.width(), size.height());
        const int index = m_resampleCombo->findData(stored.value(QStringLiteral("interpolation")).toString(),
                                                    Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // An unknown resampling name leaves the current choice in place.
        if (index >= 0)
            m_resampleCombo->setCurrentIndex(index);
        // The size is read back from the editor and not taken from the stored value, so the label
        // shows what Apply would use.
        m_resultLabel->setText(sizeText(m_sizeWidget->pixelSize()));
        updateApply(m_sizeWidget->pixelSize());
    } else if (applyButton()) {
        // A fresh page shows the source size, which would change nothing.
        applyButton()->setEnabled(false);
    }
    // Comes last so that it overrides the comparison above: an entry opened from the history can
    // be applied even at the source size.
    if (historyFlag() && applyButton())
        applyButton()->setEnabled(true);
}

void EditorPropertyResize::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    // The worker holds a replayed size to the size editor's limit.
    processor()->process(m_edgeWorker, source, property, 0, 0, 100);
}

// The result is final, so it is applied at once. On a failed run or a null picture the function
// returns before the objects are touched, and the page stays as it was.
void EditorPropertyResize::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    if (isProcessing())
        finishTask();
    if (filterResult != 0 || result.isNull())
        return;
    // With historyFlag set, the objects are brought back through restoreObjectState and not scaled
    // here.
    if (historyFlag()) {
        restoreObjectState();
    } else if (EditorArea* area = editorArea()) {
        if (EditorObjectControlItem* objects = area->objectItem()) {
            // Guards the divisions below against a side of 0.
            if (!m_sourceSize.isEmpty()) {
                // The smaller of the two ratios is used for both directions, so objects keep their
                // proportions when the photo does not. From 4000 x 3000 to 2000 x 1000 the ratios
                // are 0.5 and about 0.33, and objects shrink to 0.33.
                const double f = std::min(double(result.width()) / m_sourceSize.width(),
                                          double(result.height()) / m_sourceSize.height());
                objects->scaleObjects(f, false);
                // Saved after scaling, so the stored state fits the resized photo.
                objects->saveState();
            }
        }
    }
    refreshImageItem();
    apply(result);
}

// Called by the size editor's signal and directly by the slider and preset slots, since
// setPixelSize emits nothing.
void EditorPropertyResize::onSizeChanged(int width, int height)
{
    m_resultLabel->setText(sizeText(QSize(width, height)));
    updateApply(QSize(width, height));
    // The ratio shows the share of the source's longer side that the chosen size keeps.
    const bool landscape = m_sourceSize.width() >= m_sourceSize.height();
    // For a 4000 x 3000 source and a new size of 2000 x 1500 this gives 100 * 2000 / 4000 = 50. A
    // 3000 x 4000 source is measured by its height. Without a photo the side is 0, and the
    // function returns before dividing.
    const int source = landscape ? m_sourceSize.width() : m_sourceSize.height();
    if (source <= 0)
        return;
    const double percent = 100.0 * (landscape ? width : height) / source;
    // Whole percents are compared so that rounding to pixels does not nudge the slider under the
    // user's hand: at 50 a source 1001 wide gives 501, which is 50.05 percent and still counts as
    // 50.
    if (int(std::floor(percent + 0.5)) != int(std::floor(m_slider->value() + 0.5))) {
        // Unblocked, the slider would answer with onSliderValueChanged and overwrite the size just
        // typed with one computed from the percentage.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(percent);
    }
}

// Both sides are computed from the source and not from the current size, so moving the slider back
// and forth does not add up rounding errors. A source of 1001 x 600 at 50 gives 501 x 300.
void EditorPropertyResize::onSliderValueChanged(double value)
{
    // Halves round up.
    const int w = int(std::floor(m_sourceSize.width() * value / 100.0 + 0.5));
    const int h = int(std::floor(m_sourceSize.height() * value / 100.0 + 0.5));
    m_sizeWidget->setPixelSize(w, h);
    // setPixelSize writes the fields without a signal of its own in every unit: report it.
    onSizeChanged(m_sizeWidget->pixelSize().width(), m_sizeWidget->pixelSize().height());
}

// The ratio to keep is that of the photo, not of the numbers typed so far; 0 by 0 lets the two
// sides move independently.
void EditorPropertyResize::onCheckBoxClicked(bool checked)
{
    if (checked)
        m_sizeWidget->setAspectSize(m_sourceSize.width(), m_sourceSize.height());
    else
        m_sizeWidget->setAspectSize(0, 0);
}

void EditorPropertyResize::onButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!button)
        return;
    if (button == cancelButton()) {
        closePage();
    } else if (button == applyButton()) {
        // Without a photo Apply does nothing and the page stays open. Otherwise the page is not
        // closed here: the outcome arrives in processFinished.
        const QImage source = sourceImage();
        if (source.isNull())
            return;
        processImage(source, buildActionProperty(true));
    } else if (button == presetsButton()) {
        showPresets();
    } else if (button == m_superButton) {
        const QSize size = sourceImageSize();
        // Without the model the enlargement would only spread the photo's tiles apart.
        const QString missing =
            TensorInterpreter::missingModelText(QString::fromLatin1(TensorInterpreter::SuperResolutionModel));
        // A side exactly at the limit is still accepted, and one side above it is enough to
        // refuse.
        const bool tooLarge = size.width() > SuperResolutionLimit || size.height() > SuperResolutionLimit;
        if (tooLarge || !missing.isEmpty()) {
            // When the photo is too large and the model is missing as well, the size message is
            // the one shown.
            QMessageBox box(QMessageBox::NoIcon, QString(),
                            !tooLarge ? missing
                                      : tr("msg/imagetoolarge") + QLatin1Char('\n') +
                                            tr("msg/dimensionlimit").arg(SuperResolutionLimit).arg(SuperResolutionLimit),
                            QMessageBox::Ok, this);
            box.setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
            box.exec();
            // After the message the page stays open, so an ordinary resize can still be chosen.
            return;
        }
        ActionProperty property(QStringLiteral("SuperResolution"), QVariantMap());
        property.setText(tr("filter/superresolution"));
        // The sizes entered on this page play no part: the new action starts with an empty
        // parameter map, and this page is closed after it has been selected.
        selectMenu(QStringLiteral("SuperResolution"), property);
        closePage();
    }
}

// The popup is built anew at each click, because it deletes itself on closing and the presets
// depend on the current photo. Two sections share one grid of four columns, with row running on
// across both.
void EditorPropertyResize::showPresets()
{
    if (presetsButton())
        clearHoverState(presetsButton());
    m_popup = new CoPopup(window());
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    m_popup->setCloseButtonVisible(false);
    auto* content = new QFrame(m_popup);
    auto* grid = new QGridLayout(content);
    int row = 0;
    const QString sections[] = {tr("resize/resize") + QStringLiteral(" - ") + tr("resize/reducelongeredge") +
                                    QStringLiteral(" (px)"),
                                tr("resize/resize") + QStringLiteral(" - ") + tr("ratio")};
    // The order matches sections: index 0 pairs the longer-edge title with m_edgeWorker, index 1
    // the ratio title with m_ratioWorker.
    FilterResizeWorker* workers[] = {m_edgeWorker, m_ratioWorker};
    for (int s = 0; s < 2; ++s) {
        if (s == 1) {
            auto* line = new QFrame(content);
            line->setObjectName(QStringLiteral("separator"));
            line->setFrameShape(QFrame::HLine);
            grid->addWidget(line, row++, 0, 1, 4);
        }
        grid->addWidget(new QLabel(sections[s], content), row++, 0, 1, 4);
        int column = 0;
        for (QAction* action : presetActions(workers[s], m_popup, QString(), QString(), false)) {
            // Skipped before a button is made, so a separator takes up no cell in the grid.
            if (action->isSeparator())
                continue;
            auto* button = new CoIconButton(content);
            button->setText(action->text());
            button->setStyleSheet(QStringLiteral("text-align: center;"));
            // The size travels with the button as a property, which lets onPopupButtonClicked work
            // without knowing the action or the worker.
            button->setProperty("_size", actionPropertyFromAction(action).value(QStringLiteral("size")));
            button->setEnabled(action->isEnabled());
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyResize::onPopupButtonClicked);
            grid->addWidget(button, row, column);
            if (++column == 4) {
                column = 0;
                ++row;
            }
        }
        // Moves past a partly filled row. Six presets end at column 2, so row still has to
        // advance; eight end at column 0, where the loop has already advanced it, and a second
        // step would leave a gap.
        if (column != 0)
            ++row;
    }
    m_popup->setContentWidget(content);
    if (presetsButton())
        m_popup->setAnchor(presetsButton(), int(Qt::AlignHCenter | Qt::AlignBottom),
                           int(Qt::AlignHCenter | Qt::AlignTop), 0);
    m_popup->show();
}

void EditorPropertyResize::onPopupButtonClicked()
{
    auto* button = qobject_cast<QWidget*>(sender());
    if (!button)
        return;
    // Read before the popup is closed, because the button is deleted together with the popup.
    const QSize size = button->property("_size").toSize();
    if (m_popup)
        m_popup->close();
    // A button without a usable size just closes the popup and leaves the size editor as it was.
    if (!size.isEmpty()) {
        m_sizeWidget->setPixelSize(size.width(), size.height());
        // setPixelSize is silent, so the label, the slider and the Apply button are updated by
        // this call, with the size the editor actually took.
        onSizeChanged(m_sizeWidget->pixelSize().width(), m_sizeWidget->pixelSize().height());
    }
}
