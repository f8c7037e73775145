#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Erode" page.
class EditorPropertyErode : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyErode(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyErode() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
