#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Matte" page.
class EditorPropertyMatte : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyMatte(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMatte() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
