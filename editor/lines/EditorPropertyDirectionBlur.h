#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Directional Blur" page.
class EditorPropertyDirectionBlur : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyDirectionBlur(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyDirectionBlur() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
