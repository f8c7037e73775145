#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Smart Blur" page.
class EditorPropertySmartBlur : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertySmartBlur(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertySmartBlur() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
