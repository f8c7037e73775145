#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Gradient Fill" page.
class EditorPropertyGradientFill : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyGradientFill(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyGradientFill() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
