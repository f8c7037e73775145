#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Local Level Enhancement" page.
class EditorPropertyLocalLevelEnhancement : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLocalLevelEnhancement(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLocalLevelEnhancement() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
