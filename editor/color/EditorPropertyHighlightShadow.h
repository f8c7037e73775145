#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Highlights and Shadows" page.
class EditorPropertyHighlightShadow : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyHighlightShadow(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyHighlightShadow() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
