#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Adaptive Contrast (CLAHE)" page.
class EditorPropertyCLAHE : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyCLAHE(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyCLAHE() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
