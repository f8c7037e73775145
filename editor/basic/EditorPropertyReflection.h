#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Reflection" page.
class EditorPropertyReflection : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyReflection(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyReflection() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
