#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Tiny Planet" page.
class EditorPropertyTinyPlanet : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyTinyPlanet(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyTinyPlanet() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
