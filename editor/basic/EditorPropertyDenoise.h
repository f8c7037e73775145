#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Reduce Noise" page.
class EditorPropertyDenoise : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyDenoise(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyDenoise() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
