#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Perspective" page.
class EditorPropertyPerspective : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyPerspective(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyPerspective() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
