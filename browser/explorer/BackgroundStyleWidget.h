/*
 * Declares a picker whose signal follows button clicks; a choice set from code through
 * setCurrentStyle moves the check mark and stays silent.
 */
#pragma once

#include "browser/explorer/StyleResource.h"

#include <QWidget>

class QButtonGroup;

// One button per background style, five to a row.
class BackgroundStyleWidget : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundStyleWidget(QWidget* parent = nullptr);
    void setCurrentStyle(const QString& name);
    QButtonGroup* buttonGroup() const { return m_group; }

signals:
    void backgroundStyleChanged(StyleResource::BackgroundStyle style);

private slots:
    void onButtonClicked();

private:
    QButtonGroup* m_group;
};
