#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Vignette" page.
class EditorPropertyVignette : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyVignette(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyVignette() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
