#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Despeckle" page.
class EditorPropertyDespeckle : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyDespeckle(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyDespeckle() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
