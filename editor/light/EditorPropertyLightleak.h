#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Light Leak" page.
class EditorPropertyLightleak : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLightleak(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLightleak() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
