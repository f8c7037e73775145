#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Colorize" page.
class EditorPropertyColorize : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyColorize(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyColorize() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
