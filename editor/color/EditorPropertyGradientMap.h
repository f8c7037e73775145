#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Gradient Map" page.
class EditorPropertyGradientMap : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyGradientMap(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyGradientMap() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
