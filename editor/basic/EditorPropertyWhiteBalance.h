#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "White Balance" page.
class EditorPropertyWhiteBalance : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyWhiteBalance(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyWhiteBalance() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
