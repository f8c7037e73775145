#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Pattern Fill" page.
class EditorPropertyFillPattern : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyFillPattern(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyFillPattern() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
