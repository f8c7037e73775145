#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Radial Speed Lines" page.
class EditorPropertyRadialSpeedLines : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyRadialSpeedLines(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyRadialSpeedLines() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
