#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Auto Contrast" page.
class EditorPropertyAutoContrast : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyAutoContrast(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyAutoContrast() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
