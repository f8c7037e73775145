#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "BWAdjust" page.
class EditorPropertyBWAdjust : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyBWAdjust(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyBWAdjust() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
