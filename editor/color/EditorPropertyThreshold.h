#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Threshold" page.
class EditorPropertyThreshold : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyThreshold(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyThreshold() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
