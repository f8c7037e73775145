#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Add Noise" page.
class EditorPropertyNoise : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyNoise(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyNoise() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
