#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Crystallize" page.
class EditorPropertyCrystallize : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyCrystallize(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyCrystallize() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
