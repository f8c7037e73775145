#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Radial Blur" page.
class EditorPropertyRadialBlur : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyRadialBlur(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyRadialBlur() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
