#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Light Emboss" page.
class EditorPropertyLightEmboss : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLightEmboss(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLightEmboss() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
