#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Triangles" page.
class EditorPropertyTriangles : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyTriangles(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyTriangles() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
