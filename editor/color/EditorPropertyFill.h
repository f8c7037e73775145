#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Color Fill" page.
class EditorPropertyFill : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyFill(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyFill() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
