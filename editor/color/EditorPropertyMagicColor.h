#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "MagicColor" page.
class EditorPropertyMagicColor : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyMagicColor(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMagicColor() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
