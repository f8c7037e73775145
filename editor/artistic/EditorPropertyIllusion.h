#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Illusion" page.
class EditorPropertyIllusion : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyIllusion(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyIllusion() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
