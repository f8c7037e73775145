#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Bloom" page.
class EditorPropertyBloom : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyBloom(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyBloom() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
