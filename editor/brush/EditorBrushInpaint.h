#pragma once

#include "editor/brush/EditorBrush.h"

#include <atomic>

class FilterInpaintWorker;

// Spot healing: everything under a finished stroke is replaced by content synthesised from its
// surroundings. The method choices are offered only in testing mode.
class EditorBrushInpaint : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushInpaint();
    ~EditorBrushInpaint() override;

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    QString toolIconName() const override;
    QWidget* createOptionsWidget(QWidget* parent) override;
    QVariantMap parameters() const override;
    QImage process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int progressFrom,
                   int progressTo) override;
    bool joinsAppliedStrokes() const override { return true; }

    // The engine scale for a stored scale choice; anything but 1..3 means automatic.
    static int scaleForChoice(int choice);
    int scaleChoice() const { return m_scaleChoice; }
    int inpaintType() const { return m_type; }
    int iteration() const { return m_iteration; }
    bool antialias() const { return m_antialias; }
    QWidget* exemplarPanel() const { return m_exemplarPanel; }

public slots:
    void onTypeChanged(int index);
    void onIterationChanged(int index);
    void onAntialias(bool checked);
    void onButtonClicked(int id);

private:
    FilterInpaintWorker* m_worker = nullptr;
    QWidget* m_exemplarPanel = nullptr;
    int m_scaleChoice = 0;
    // Written on the GUI thread, read by process() on the controller's thread in testing mode.
    std::atomic<int> m_type{2};
    std::atomic<int> m_iteration{3};
    std::atomic<bool> m_antialias{true};
};
