#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Remove Color Cast" page.
class EditorPropertyRemoveColorCast : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyRemoveColorCast(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyRemoveColorCast() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
