/*
 * Balances the photo to a colour picked in the view. onSceneMouseEvent puts the colour in m_color,
 * refreshPreview starts a run with the current controls, and processFinished keeps the result and
 * shows it. An m_color of 0 means that nothing is picked, and then neither the check box nor
 * loading a stored property starts a run. Reset returns the page to that state.
 */
#include "editor/basic/EditorPropertyWhiteBalance.h"

#include "common/widgets/CoIconButton.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWhiteBalanceWorker.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QVBoxLayout>

EditorPropertyWhiteBalance::EditorPropertyWhiteBalance(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterWhiteBalanceWorker)
{
    setActionName(QStringLiteral("WhiteBalance"));
    m_comment = new QLabel(tr("filter/whitebalancecomment"), contentFrame());
    m_comment->setWordWrap(true);
    contentLayout()->addWidget(m_comment);
    m_preserveBox = new QCheckBox(tr("filteroption/preserveluminosity"), contentFrame());
    contentLayout()->addWidget(m_preserveBox);

    addCompareButton(2);
    addResetButton();
    addCancelButton();
    addApplyButton();
    connect(m_preserveBox, &QCheckBox::stateChanged, this, &EditorPropertyWhiteBalance::onValueChanged);
    // A getter that returns null here is skipped and its button stays unconnected, so this loop
    // has to follow the add calls above.
    for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyWhiteBalance::onButtonClicked);
    }
}

EditorPropertyWhiteBalance::~EditorPropertyWhiteBalance()
{
    // A run still in flight writes into the worker.
    stopRuns();
    delete m_worker;
}

void EditorPropertyWhiteBalance::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyWhiteBalance::deactivate()
{
    // Drops this page's hold on the pixels; previewResultImage returns a null image until the next
    // load.
    m_resultImage = QImage();
    hideColorMagnifier();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyWhiteBalance::buildActionProperty(bool)
{
    // Named after the action, as every page's property is (the base fills the rest when it commits).
    ActionProperty property(QStringLiteral("WhiteBalance"), QVariantMap());
    property.setText(tr("filter/whitebalance"));
    property[QStringLiteral("color")] = uint(m_color);
    property[QStringLiteral("preserve_luminosity")] = m_preserveBox->isChecked();
    return property;
}

void EditorPropertyWhiteBalance::refreshPreview()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPropertyWhiteBalance::loadActionProperty()
{
    setViewPanEnabled(false);
    setViewCursor(pickerCursor());
    setObjectLayerVisible(false);
    // Until a run succeeds, the result is the unchanged photo, so previewResultImage has something
    // to return.
    m_resultImage = sourceImage();
    m_color = 0;
    // Setting the check box would otherwise reach onValueChanged and could start a run halfway
    // through loading. The one run that is needed is started explicitly below, once both values
    // are in place.
    blockChildSignals(this, true);
    m_preserveBox->setChecked(true);
    if (resetButton())
        resetButton()->setEnabled(false);
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        // Stored as an unsigned ARGB value; JSON brings it back as a number of any kind.
        bool ok = false;
        // An opaque grey such as 0xFF808080 is 4286611584, more than a signed 32-bit int can hold,
        // so it is read as 64 bits and then narrowed. A value that does not convert becomes 0,
        // which counts as no pick.
        const qlonglong colour = stored.value(QStringLiteral("color")).toLongLong(&ok);
        m_color = ok ? quint32(colour) : 0;
        m_preserveBox->setChecked(stored.value(QStringLiteral("preserve_luminosity")).toBool());
        if (resetButton())
            resetButton()->setEnabled(m_color != 0);
        if (m_color != 0)
            refreshPreview();
    } else {
        setPreviewImage(sourceImage());
    }
    blockChildSignals(this, false);
}

void EditorPropertyWhiteBalance::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

// Any filterResult other than 0 leaves the earlier result, preview and button states as they were.
// The task is finished in both cases, so a failed run does not keep the page processing.
void EditorPropertyWhiteBalance::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    if (filterResult == 0) {
        m_resultImage = result;
        setPreviewImage(result);
        for (CoIconButton* button : {compareButton(), resetButton(), applyButton()}) {
            if (button)
                button->setEnabled(true);
        }
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertyWhiteBalance::onButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!button)
        return;
    if (button == cancelButton()) {
        // copy() detaches the pixels, so what apply receives does not share data with
        // m_resultImage.
        closePage();
    } else if (button == applyButton()) {
        // Under the keep-redo flag the base re-runs the full photo with the final property.
        apply(historyFlag() ? QImage() : m_resultImage.copy());
    } else if (button == resetButton()) {
        // With the colour back at 0, toggling the check box starts no run until another spot is
        // picked. The check box itself keeps its state.
        m_color = 0;
        m_resultImage = sourceImage();
        setPreviewImage(m_resultImage);
        if (compareButton())
            compareButton()->setEnabled(false);
        resetButton()->setEnabled(false);
        if (applyButton())
            applyButton()->setEnabled(historyFlag());
    }
}

void EditorPropertyWhiteBalance::onValueChanged()
{
    if (m_color != 0)
        refreshPreview();
}

void EditorPropertyWhiteBalance::onViewLeaveEvent(QEvent*)
{
    hideColorMagnifier();
}

void EditorPropertyWhiteBalance::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    quint32 color = 0;
    // When no colour comes back, the earlier pick and its preview stay.
    if (!pickSourceColor(event, &color))
        return;
    m_color = color;
    refreshPreview();
}
