#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Bilateral Smoothing" page.
class EditorPropertyBilateral : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyBilateral(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyBilateral() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
