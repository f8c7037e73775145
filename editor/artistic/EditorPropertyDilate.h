#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Dilate" page.
class EditorPropertyDilate : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyDilate(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyDilate() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
