#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Margin" page.
class EditorPropertyMargin : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyMargin(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMargin() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
