#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Fisheye" page.
class EditorPropertyFisheye : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyFisheye(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyFisheye() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
