#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Swirl" page.
class EditorPropertySwirl : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertySwirl(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertySwirl() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
