#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Bokeh Blur" page.
class EditorPropertyBokeh : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyBokeh(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyBokeh() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
