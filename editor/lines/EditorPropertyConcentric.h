#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Concentric Lines" page.
class EditorPropertyConcentric : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyConcentric(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyConcentric() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
