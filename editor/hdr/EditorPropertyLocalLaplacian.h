#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Surrealistic" page.
class EditorPropertyLocalLaplacian : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLocalLaplacian(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLocalLaplacian() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
