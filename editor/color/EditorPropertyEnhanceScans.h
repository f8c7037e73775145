#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Enhance Scans" page.
class EditorPropertyEnhanceScans : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyEnhanceScans(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyEnhanceScans() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
