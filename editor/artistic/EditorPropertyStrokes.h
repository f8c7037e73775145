#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Brush Strokes" page.
class EditorPropertyStrokes : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyStrokes(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyStrokes() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
