#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Sharpen" page.
class EditorPropertySharpen : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertySharpen(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertySharpen() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
