#pragma once

#include "common/graphics/GraphicsEvent.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/pagebase/EditorPanel.h"

#include <QList>
#include <QVariant>

class CoIconButton;
class CoScrollArea;
class DropHintLabel;
class EditorObjectControlItem;
class EditorPropertyWidget;
class HistoryAction;
class QCheckBox;
class QGroupBox;
class QMessageBox;

// Plays a macro on the photo: a checkable row per step and for the recorded decoration and
// objects, per-step editing through the step's page, a weighted progress over the run, and a
// preview with compare. On OK the mode hands the result to the editor, one entry per step.
class EditorMacroPanel : public EditorPanel, public GraphicsEvent {
    Q_OBJECT
public:
    struct StepResult {
        HistoryAction* handler = nullptr;
        ActionProperty action;
        QImage image;
        qint64 processingTime = 0;
        int flag = 1;
    };

    EditorMacroPanel(QWidget* host, const QMargins& margins);
    ~EditorMacroPanel() override;

    void applyToEditor();

    // ---- inspection ----
    QList<ActionProperty> steps() const { return m_steps; }
    QList<StepResult> results() const { return m_results; }
    // The steps the last run left out, each "Left out: title (why)"; the run's end shows them.
    QStringList leftOutSteps() const { return m_leftOut; }
    QImage resultImage() const { return m_currentImage; }
    QCheckBox* checkBox(const QString& key) const;
    bool isDone() const { return m_done; }
    bool isPreviewMode() const { return m_previewMode; }
    CoIconButton* previewButton() const { return m_previewButton; }
    WeightedStepPlan& plan() { return m_plan; }
    EditorPropertyWidget* openPage() const { return m_openPage; }
    GraphicsView* view() const { return m_view; }
    EditorImageItem* previewItem() const { return m_imageItem; }
    EditorObjectControlItem* objectLayer() const { return m_objectLayer; }

    // Step maps from a file carry no addresses: a number read there must never become a pointer.
    static QVariantMap safeParameters(const QVariantMap& parameters);

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();
    void onComparePress();
    void onCompareRelease();
    void onReset();
    void onApply();
    void onHelpButtonClicked();
    void onTitleButtonClicked();
    void onPropertyVisibilityChanged(bool visible);
    void onObjectStateChanged();
    void onPropertyCancel();
    void onPropertyApply();

protected:
    void preparePanel() override;
    void adjustContentSize(const QSize& maximum) override;
    void process() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVariantMap macro() const;
    bool isChecked(const QString& key) const;
    void buildSteps();
    void runMacro();
    bool processNextStep();
    void showLeftOut();
    QMessageBox* leftOutBox() const;
    void closeLeftOutBox();
    void leaveOut(const ActionProperty& step, const QString& why);
    void endRun();
    void updateButtons();
    void setPreviewImage(const QImage& image);
    void fitPreviewZoom();
    void showObjects(bool on);
    void showDecoration(bool on);
    QPointF objectScale() const;
    double resultScale() const;

    QWidget* m_controls = nullptr;
    QGroupBox* m_stepsGroup = nullptr;
    CoScrollArea* m_scrollArea = nullptr;
    QFrame* m_stepList = nullptr;
    QFrame* m_includeFrame = nullptr;
    QFrame* m_includeList = nullptr;
    QFrame* m_editButtonFrame = nullptr;
    CoIconButton* m_editCancel = nullptr;
    CoIconButton* m_editApply = nullptr;
    QImage m_startImage;
    QImage m_currentImage;
    ActionProperty m_currentStep;
    QList<ActionProperty> m_steps;
    QList<ActionProperty> m_queue;
    // The number in the macro (from 1) of each queued step and of the one playing: the left-out
    // box names a step by it.
    QList<int> m_queueNumbers;
    int m_currentNumber = 0;
    QVariantMap m_checkBoxes;
    CoIconButton* m_previewButton = nullptr;
    WeightedStepPlan m_plan{0, 100};
    bool m_maskPassPending = false;
    int m_stepCounter = 0;
    int m_baseObjectState = 0;
    GraphicsView* m_view = nullptr;
    EditorImageItem* m_imageItem = nullptr;
    EditorObjectControlItem* m_objectLayer = nullptr;
    QVariant m_baseDecoration;
    QList<StepResult> m_results;
    QStringList m_leftOut;
    // Why the macro's decoration is left out (a file of it not here or not of its kind); its
    // row is then unchecked and disabled.
    QString m_decorationLeftOut;
    HistoryAction* m_currentHandler = nullptr;
    bool m_done = false;
    bool m_previewMode = false;
    EditorPropertyWidget* m_openPage = nullptr;
    DropHintLabel* m_emptyHint = nullptr;
};
