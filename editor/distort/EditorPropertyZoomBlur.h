#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Zoom Blur" page.
class EditorPropertyZoomBlur : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyZoomBlur(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyZoomBlur() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
