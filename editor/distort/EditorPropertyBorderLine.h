#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Border Line" page.
class EditorPropertyBorderLine : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyBorderLine(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyBorderLine() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
