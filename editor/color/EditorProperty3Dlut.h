#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "3D LUT" page.
class EditorProperty3Dlut : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorProperty3Dlut(EditorArea* area, QWidget* parent = nullptr);
    ~EditorProperty3Dlut() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
