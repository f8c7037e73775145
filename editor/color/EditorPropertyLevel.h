#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Levels" page.
class EditorPropertyLevel : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLevel(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLevel() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
