#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Auto Level" page.
class EditorPropertyAutoLevel : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyAutoLevel(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyAutoLevel() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
