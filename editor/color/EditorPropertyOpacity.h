#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Opacity" page.
class EditorPropertyOpacity : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyOpacity(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyOpacity() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
