/*
 * Keeps the choice of a key colour, the filter result and the enabled state of the controls in
 * step. A pick on the photo stores the colour and calls colorPicked, where the derived page takes
 * over; a finished run comes back through processFinished, which shows the picture and unlocks the
 * options. Reset returns to the idle state, and opening the mask locks the key and starts a run of
 * its own. The derived page must fill the mode group, with a button of id 0, and set m_keyFrame
 * before these paths run.
 */
#include "editor/color/EditorKeyColorPage.h"

#include "common/widgets/CoIconButton.h"
#include "editor/area/EditorArea.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QGraphicsSceneMouseEvent>

namespace {

void enableButton(CoIconButton* button, bool on)
{
    if (button)
        button->setEnabled(on);
}

} // namespace

EditorKeyColorPage::EditorKeyColorPage(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_modeGroup(new QButtonGroup(this))
{
    // The page sets the view's cursor itself.
    setViewOption(ViewPressCompare, false);
}

void EditorKeyColorPage::addPageButtons()
{
    addCompareButton(0);
    addResetButton();
    addCancelButton();
    addApplyButton();
    // Standalone (a macro step opened for editing) the page has no buttons.
    for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorKeyColorPage::onButtonClicked);
}

void EditorKeyColorPage::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorKeyColorPage::onViewLeaveEvent(QEvent*)
{
    hideColorMagnifier();
}

void EditorKeyColorPage::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    quint32 color = 0;
    // A failed pick leaves the earlier key and mode untouched.
    if (!pickSourceColor(event, &color))
        return;
    // The key is stored before the button is checked, so slots on the button's signals and
    // colorPicked already see the new colour.
    m_mode = 0;
    m_picked = true;
    m_pickedColor = color;
    m_modeGroup->button(0)->setChecked(true);
    colorPicked();
}

void EditorKeyColorPage::setIdleControls()
{
    m_modeGroup->button(0)->setChecked(true);
    m_mode = 0;
    m_picked = false;
    enableButton(compareButton(), false);
    enableButton(resetButton(), false);
    // With no key chosen there is no result yet, so apply is offered only when it can work without
    // a picture, from the history.
    enableButton(applyButton(), m_appliesFromHistory && historyFlag());
    for (QWidget* widget : m_optionWidgets)
        widget->setEnabled(false);
    setMaskFrameEnabled(false);
}

void EditorKeyColorPage::onButtonClicked()
{
    if (sender() == resetButton()) {
        m_result = sourceImage();
        setPreviewImage(m_result);
        setIdleControls();
        // Called last, so the derived page resets its options with m_mode at 0 and m_picked
        // already false.
        resetOptions();
    } else if (sender() == cancelButton()) {
        closePage();
    } else if (sender() == applyButton()) {
        apply(m_appliesFromHistory && historyFlag() ? QImage() : m_result);
    }
}

void EditorKeyColorPage::processFinished(const QImage& image, const ActionProperty& property, int filterResult)
{
    // The property is the one the history will record: the mask run's request is not part of it.
    if (!m_recordsMaskRequest)
        const_cast<ActionProperty&>(property).remove(QStringLiteral("makeMaskBitmapImage"));
    // Any other result code keeps the previous picture and leaves the controls as they were; the
    // task is still finished below.
    if (filterResult == 0) {
        m_result = image;
        setPreviewImage(image);
        enableButton(compareButton(), true);
        enableButton(applyButton(), true);
        // Reset stays off while the mask is shown, as maskStateChanged left it, even when a run
        // ends in the meantime.
        enableButton(resetButton(), !isMaskItemVisible());
        for (QWidget* widget : m_optionWidgets)
            widget->setEnabled(true);
        setMaskFrameEnabled(true);
    }
    if (isProcessing())
        finishTask();
}

void EditorKeyColorPage::maskStateChanged(bool activated)
{
    if (activated) {
        enableButton(resetButton(), false);
        m_keyFrame->setEnabled(false);
        ActionProperty property = buildActionProperty(false);
        property[QStringLiteral("makeMaskBitmapImage")] = true;
        // The mask run starts from the source and not from m_result, so the filter is not applied
        // on top of its own output.
        processImage(sourceImage(), property);
    } else {
        enableButton(resetButton(), m_picked);
        m_keyFrame->setEnabled(true);
        maskClosed();
    }
}
