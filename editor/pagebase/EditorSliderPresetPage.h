#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QList>

class CoSliderBox;
class QAction;

// A page of slider boxes over one worker with preset levels: compare, presets, cancel and
// apply under the controls, and a preview of the whole source on every change.
class EditorSliderPresetPage : public EditorPropertyWidget {
    Q_OBJECT
public:
    using EditorPropertyWidget::EditorPropertyWidget;

    void refreshPreview() override;

    // The preset levels as checkable actions owned by parent, checked where the controls match.
    virtual QList<QAction*> presetMenuActions(QObject* parent) = 0;
    // Sets the controls from a chosen level and previews once.
    virtual void choosePreset(const QAction* action) = 0;

protected:
    // A bar slider box that reports only where the user lets go.
    static CoSliderBox* makeBox(bool decimal, const QString& label, QWidget* parent);
    void addPageButtons();

    QImage m_resultImage;

private slots:
    void onButtonClicked();
};
