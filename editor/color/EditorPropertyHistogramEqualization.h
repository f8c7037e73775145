#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Histogram Equalization" page.
class EditorPropertyHistogramEqualization : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyHistogramEqualization(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyHistogramEqualization() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
