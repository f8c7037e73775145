#include "editor/pagebase/EditorSliderPresetPage.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/pagebase/FilterPresetActions.h"

#include <QAction>

void EditorSliderPresetPage::refreshPreview()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

CoSliderBox* EditorSliderPresetPage::makeBox(bool decimal, const QString& label, QWidget* parent)
{
    auto* box = new CoSliderBox(decimal, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setTracking(false);
    return box;
}

void EditorSliderPresetPage::addPageButtons()
{
    addCompareButton(1);
    addPresetsButton();
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {presetsButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorSliderPresetPage::onButtonClicked);
    }
}

void EditorSliderPresetPage::onButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!button)
        return;
    if (button == presetsButton())
        execPresetsMenu([this](QObject* parent) { return presetMenuActions(parent); },
                        [this](const QAction* action) { choosePreset(action); });
    else if (button == cancelButton())
        closePage();
    else if (button == applyButton())
        apply(m_resultImage);
}

QList<QAction*> EditorSliderPresetPage::levelActions(FilterWorker* worker, QObject* parent,
                                                    const KeyedBoxes& boxes) const
{
    const QList<QAction*> actions = presetActions(worker, parent, QString(), QString(), false);
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const ActionProperty level = actionPropertyFromAction(action);
        bool matches = true;
        for (const auto& box : boxes)
            matches = matches && level.value(box.first).toInt() == int(box.second->value());
        action->setCheckable(true);
        action->setChecked(matches);
    }
    return actions;
}

void EditorSliderPresetPage::takeLevel(const QAction* action, const KeyedBoxes& boxes)
{
    if (!action)
        return;
    const ActionProperty level = actionPropertyFromAction(action);
    for (const auto& box : boxes) {
        if (!level.contains(box.first))
            continue;
        const bool wasBlocked = box.second->blockSignals(true);
        box.second->setValue(level.value(box.first).toInt());
        box.second->blockSignals(wasBlocked);
    }
    refreshPreview();
}

void EditorSliderPresetPage::keepHeldResult(WidgetStateHolder* holder, const QImage& result, int filterResult,
                                            int loadCaptures)
{
    if (filterResult == 0) {
        holder->capture();
        m_resultImage = result;
        setPreviewImage(result);
    } else if (filterResult == 1) {
        if (holder->captureCount() <= loadCaptures)
            closePage();
        holder->restore();
    }
    if (isProcessing())
        finishTask();
}
