#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "ColorReplacement" page.
class EditorPropertyColorReplacement : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyColorReplacement(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyColorReplacement() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
