#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Motion Blur" page.
class EditorPropertyMotionBlur : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyMotionBlur(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMotionBlur() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
