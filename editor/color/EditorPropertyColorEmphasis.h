#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Color Emphasis" page.
class EditorPropertyColorEmphasis : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyColorEmphasis(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyColorEmphasis() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
