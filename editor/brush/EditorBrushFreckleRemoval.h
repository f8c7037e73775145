/*
 * Declares a brush whose process() returns an image for the given rectangle of the source, with
 * its settings carried in a QVariantMap from parameters(). The options page offers two check boxes
 * and a group of numbered buttons, whose clicks arrive in onButtonClicked().
 */
#pragma once

#include "editor/brush/EditorBrush.h"

class FilterFreckleRemovalWorker;
class QCheckBox;

// Replaces only the dark freckles found under a finished stroke with the skin around them.
class EditorBrushFreckleRemoval : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushFreckleRemoval();
    ~EditorBrushFreckleRemoval() override;

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    QString toolIconName() const override;
    QWidget* createOptionsWidget(QWidget* parent) override;
    bool setBrushSize(int size) override;
    QVariantMap parameters() const override;
    QImage process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int progressFrom,
                   int progressTo) override;

    int detail() const { return m_detail; }
    int brushSize() const { return m_brushSize; }
    // Null as long as no check box has been stored in m_threshold, so callers test it first.
    QCheckBox* thresholdBox() const { return m_threshold; }
    QCheckBox* erodeBox() const { return m_erode; }

public slots:
    void onButtonClicked(int id);

private:
    FilterFreckleRemovalWorker* m_worker = nullptr;
    int m_detail = 1;
    QCheckBox* m_threshold = nullptr;
    QCheckBox* m_erode = nullptr;
    int m_brushSize = 0;
};
