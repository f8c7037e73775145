#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Blur" page.
class EditorPropertyBlur : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyBlur(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyBlur() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
