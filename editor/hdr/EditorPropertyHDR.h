#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "HDR Tone Mapping" page.
class EditorPropertyHDR : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyHDR(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyHDR() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
