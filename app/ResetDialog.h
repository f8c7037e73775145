#pragma once

#include "common/widgets/CoDialog.h"

#include <QObject>

// The preferences' confirmation before settings, favourites and the thumbnail cache are
// reset. Yes accepts. The option value selects the kind of reset; it is always 0 here.
class ResetDialog : public CoDialog {
    Q_OBJECT
public:
    explicit ResetDialog(QWidget* parent = nullptr);

    int option() const { return m_option; }

public slots:
    void onButtonGroupClicked();

private:
    int m_option;
};
