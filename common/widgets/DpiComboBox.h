#pragma once

#include <QComboBox>

// Resolution chooser: the usual resolutions in dots per inch as item data, optionally with a
// leading "none" entry of resolution 0.
class DpiComboBox : public QComboBox {
    Q_OBJECT
public:
    // hints: the 72 and 300 entries name the monitor and printer resolutions.
    explicit DpiComboBox(bool hints = false, QWidget* parent = nullptr);

    int dpi() const;
    // Selects the nearest entry; a tie goes to the larger resolution.
    void setDpi(int dpi);
    bool noneEnabled() const { return m_noneEnabled; }
    void setNoneEnabled(bool enabled);

signals:
    void dpiChanged(int dpi);

private:
    bool m_noneEnabled = false;
};
