#pragma once

#include "common/widgets/CoDialog.h"

#include <QObject>

class CoIconButton;

// Asks how objects reaching past the photo are merged into it: clipped to the photo, or with
// the canvas enlarged to take them in whole. Either choice accepts the dialog.
class EditorObjectMergeDialog : public CoDialog {
    Q_OBJECT
public:
    explicit EditorObjectMergeDialog(QWidget* parent = nullptr);

    // Read after an accepted dialog: true to enlarge the canvas, false to clip to the photo.
    bool isExpand() const { return m_expand; }
    CoIconButton* clipButton() const { return m_clipButton; }
    CoIconButton* expandButton() const { return m_expandButton; }

private slots:
    void onButtonClicked();

private:
    CoIconButton* m_clipButton = nullptr;
    CoIconButton* m_expandButton = nullptr;
    bool m_expand = true;
};
