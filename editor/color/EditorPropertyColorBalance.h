#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Color Balance" page.
class EditorPropertyColorBalance : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyColorBalance(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyColorBalance() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
