#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Chromatic Aberration" page.
class EditorPropertyChromaticAberration : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyChromaticAberration(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyChromaticAberration() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
