#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

class CoSliderBox;
class FilterWorker;
class QAction;
class WidgetStateHolder;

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

    // Boxes with the parameter keys their values are stored under.
    using KeyedBoxes = QList<QPair<QString, CoSliderBox*>>;
    // The worker's preset levels, each checked where every box shows the level's value under
    // its key (as whole numbers).
    QList<QAction*> levelActions(FilterWorker* worker, QObject* parent, const KeyedBoxes& boxes) const;
    // Sets the boxes whose keys the chosen level holds, quietly, then previews once.
    void takeLevel(const QAction* action, const KeyedBoxes& boxes);
    // A run's result on a page that keeps its controls' state: a preview is shown and its state
    // captured; a cancelled run puts the controls back, and closes the page when no more than
    // loadCaptures states were captured (nothing changed since the page opened).
    void keepHeldResult(WidgetStateHolder* holder, const QImage& result, int filterResult, int loadCaptures);

    QImage m_resultImage;

private slots:
    void onButtonClicked();
};
