#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Cellophane" page.
class EditorPropertyCellophane : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyCellophane(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyCellophane() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
