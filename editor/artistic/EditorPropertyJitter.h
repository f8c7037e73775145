#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Jitter" page.
class EditorPropertyJitter : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyJitter(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyJitter() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
