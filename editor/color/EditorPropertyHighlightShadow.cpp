/*
 * Runs the shadow and highlight correction: seven slider boxes feed an action, the worker computes
 * an image from it, and the page keeps that image for preview and apply. A slider change reaches
 * onValueChanged, which builds the action and calls processImage; startProcessing passes the
 * worker to the processor, and processFinished stores the result. The worker belongs to the page
 * and keeps a cache, which is reset on loading and on leaving. Building an action also refreshes
 * the apply button, so button and settings stay in step.
 */
#include "editor/color/EditorPropertyHighlightShadow.h"

#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterHighlightShadowWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

// The helpers here are free functions without a class's tr(), so translation goes through
// QCoreApplication.
QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label, bool decimal)
{
    auto* box = new CoSliderBox(decimal, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    // With tracking off, in the usual Qt sense, a drag reports its value on release, so dragging
    // does not start a filter run at each step.
    box->setTracking(false);
    layout->addWidget(box);
    return box;
}

} // namespace

EditorPropertyHighlightShadow::EditorPropertyHighlightShadow(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterHighlightShadowWorker)
{
    setActionName(QStringLiteral("HighlightShadow"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();
    m_shadow = addBox(layout, content, text("highlights/lightenshadows"), false);
    m_shadow->setRange(-100, {-50, 0, 50}, 100);
    m_highlight = addBox(layout, content, text("highlights/darkenhighlights"), false);
    m_highlight->setRange(-100, {-50, 0, 50}, 100);
    m_black = addBox(layout, content, text("highlights/blacks"), false);
    m_black->setRange(-100, 0, 100);
    m_white = addBox(layout, content, text("highlights/whites"), false);
    m_white->setRange(-100, 0, 100);
    addMoreButton(layout);
    m_shadowGamma = addBox(layout, content, text("highlights/shadowgamma"), true);
    m_shadowGamma->setDecimals(1);
    m_shadowGamma->setRange(0.3, 3.0);
    m_highlightGamma = addBox(layout, content, text("highlights/highlightgamma"), true);
    m_highlightGamma->setDecimals(1);
    m_highlightGamma->setRange(0.3, 3.0);
    m_radius = addBox(layout, content, text("radius") + QStringLiteral(" (%)"), false);
    m_radius->setRange(0, 100);
    const QList<CoSliderBox*> boxes{m_shadow, m_highlight, m_black, m_white, m_shadowGamma, m_highlightGamma, m_radius};
    // Matched to the boxes by position, so both lists must change together: index 4 gives the
    // shadow gamma 2 and index 5 the highlight gamma 3. loadActionProperty repeats these numbers
    // and must be kept equal.
    const double defaults[] = {50, 50, 0, 0, 2, 3, 50};
    for (int i = 0; i < boxes.size(); ++i) {
        boxes[i]->setDefaultValue(defaults[i]);
        // Set before the signal is connected, so filling in the defaults does not start processing
        // while the page is still being built.
        boxes[i]->setValue(defaults[i]);
        connect(boxes[i], &CoSliderBox::valueChanged, this, &EditorPropertyHighlightShadow::onValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths(boxes);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyHighlightShadow::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyHighlightShadow::onButtonClicked);
    }

    setToggleButtonsChecked(false);
    setMaskEnabled(true, 0);
    setHistogramEnabled(true);
}

// This body runs before the base class destructor, so runs have to be stopped here; leaving that
// to the base would come after the worker is deleted.
EditorPropertyHighlightShadow::~EditorPropertyHighlightShadow()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyHighlightShadow::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(true);
}

void EditorPropertyHighlightShadow::deactivate()
{
    // Drops the full image and the worker's cache so that a closed page does not hold on to them.
    m_result = QImage();
    m_worker->resetCache(QVariant());
    EditorPropertyWidget::deactivate();
}

// The final flag is ignored: preview and final action carry the same values. The keys are the ones
// loadActionProperty looks up, so a renamed key would make older stored settings fall back to
// defaults.
ActionProperty EditorPropertyHighlightShadow::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("HighlightShadow"),
                            {{"shadowAlpha", m_shadow->value()},
                             {"highlightAlpha", m_highlight->value()},
                             {"blackAmount", m_black->value()},
                             {"whiteAmount", m_white->value()},
                             {"shadowGamma", m_shadowGamma->value()},
                             {"highlightGamma", m_highlightGamma->value()},
                             {"blurAmount", m_radius->value()}});
    property.setText(text("highlights/highlightsshadows"));
    // A side effect to keep in mind: whoever builds an action also updates the apply button.
    updateApplyButton(property);
    return property;
}

void EditorPropertyHighlightShadow::updateApplyButton(const ActionProperty& property)
{
    if (!applyButton())
        return;
    // The button is off when the four strengths are zero, since gammas and radius are not counted
    // as a change on their own. Values are cut to whole numbers, so 0.9 counts as 0 while -1
    // enables the button. A missing key reads as 0. With historyFlag() set the button stays on
    // even at zero.
    bool allZero = true;
    for (const char* key : {"highlightAlpha", "shadowAlpha", "whiteAmount", "blackAmount"})
        allZero = allZero && int(property.valueOr(QLatin1String(key), 0).toDouble()) == 0;
    applyButton()->setEnabled(!allZero || historyFlag());
}

void EditorPropertyHighlightShadow::moreButtonToggled(int, bool on)
{
    m_radius->setVisible(on);
    // The gammas need both the open "more" section and testing mode; hidden or not, their values
    // still go into the action.
    const bool gammas = on && isTestingMode();
    m_shadowGamma->setVisible(gammas);
    m_highlightGamma->setVisible(gammas);
}

void EditorPropertyHighlightShadow::loadActionProperty()
{
    // Without this, the setValue calls below would each reach onValueChanged and start a run with
    // half-loaded settings. The single processImage at the end uses the complete set.
    blockChildSignals(this, true);
    m_worker->resetCache(QVariant());
    m_shadow->setValue(50);
    m_highlight->setValue(50);
    m_white->setValue(0);
    m_black->setValue(0);
    m_highlightGamma->setValue(3);
    m_shadowGamma->setValue(2);
    m_radius->setValue(50);
    const ActionProperty saved = actionProperty();
    const QVariantMap values = saved.parameters();
    const QPair<const char*, CoSliderBox*> keys[] = {{"shadowAlpha", m_shadow},       {"highlightAlpha", m_highlight},
                                                     {"blackAmount", m_black},        {"whiteAmount", m_white},
                                                     {"shadowGamma", m_shadowGamma}, {"highlightGamma", m_highlightGamma},
                                                     {"blurAmount", m_radius}};
    // Stored values overwrite the defaults key by key, and an absent key leaves its default. A map
    // holding just shadowAlpha 20 gives shadow 20, highlight 50, radius 50. A value that cannot be
    // read as a number becomes 0, and the box receives it as it is.
    for (const auto& key : keys) {
        const auto it = values.constFind(QLatin1String(key.first));
        if (it != values.constEnd())
            key.second->setValue(it.value().toDouble());
    }
    blockChildSignals(this, false);
    // A saved radius other than the default shows the extra options.
    setToggleButtonsChecked(m_radius->value() != 50);
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyHighlightShadow::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyHighlightShadow::processFinished(const QImage& image, const ActionProperty& property, int filterResult)
{
    ActionProperty kept = property;
    kept.remove(QStringLiteral("useCache"));
    // Zero means the run succeeded. With another result the previous image stays in m_result and
    // on screen, yet the task below is still finished.
    if (filterResult == 0) {
        m_result = image;
        setPreviewImage(image);
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertyHighlightShadow::onValueChanged()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyHighlightShadow::onButtonClicked()
{
    // sender() is valid only while a signal is being delivered, so this slot relies on being
    // invoked by a button; that pointer lets closeOrApply tell cancel from apply.
    closeOrApply(sender(), m_result);
}
