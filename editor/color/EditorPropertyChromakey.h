#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Chroma Key" page.
class EditorPropertyChromakey : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyChromakey(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyChromakey() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
