#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Spotlight" page.
class EditorPropertyLightbeam : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLightbeam(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLightbeam() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
