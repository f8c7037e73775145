#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Light" page. Also edits the steps of the basic mode's light panel.
class EditorPropertyLights : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLights(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLights() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
