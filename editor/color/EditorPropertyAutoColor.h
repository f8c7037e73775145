#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Auto Color" page.
class EditorPropertyAutoColor : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyAutoColor(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyAutoColor() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
