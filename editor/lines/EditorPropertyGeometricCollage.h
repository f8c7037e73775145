#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Geometric Collage" page.
class EditorPropertyGeometricCollage : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyGeometricCollage(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyGeometricCollage() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
