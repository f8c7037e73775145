#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Miniature" page.
class EditorPropertyMiniature : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyMiniature(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMiniature() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
