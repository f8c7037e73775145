#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Kaleidoscope" page.
class EditorPropertyKaleidoscope : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyKaleidoscope(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyKaleidoscope() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
