#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Posterize" page.
class EditorPropertyPosterization : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyPosterization(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyPosterization() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
