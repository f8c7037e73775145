#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Paper" page.
class EditorPropertyPaper : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyPaper(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyPaper() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
