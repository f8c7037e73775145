#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Wave" page.
class EditorPropertyWave : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyWave(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyWave() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
