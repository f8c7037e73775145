#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Color" page.
class EditorPropertyColor : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyColor(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyColor() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
