#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Gradient Opacity" page.
class EditorPropertyGradientOpacity : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyGradientOpacity(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyGradientOpacity() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
