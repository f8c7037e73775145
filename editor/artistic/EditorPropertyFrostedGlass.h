#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Frosted Glass" page.
class EditorPropertyFrostedGlass : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyFrostedGlass(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyFrostedGlass() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
