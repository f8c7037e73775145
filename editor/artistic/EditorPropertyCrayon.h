#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Crayon" page.
class EditorPropertyCrayon : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyCrayon(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyCrayon() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
