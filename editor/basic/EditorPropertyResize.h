#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Resize" page.
class EditorPropertyResize : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyResize(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyResize() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
