#pragma once

#include "common/widgets/CoPopup.h"

class QLabel;

namespace EditorObjectStickerListPopupPrivate {
class CategoryWidget;
class ListWidget;
class WrapperFrame;
} // namespace EditorObjectStickerListPopupPrivate

class CoScrollArea;

// The picker of a sticker for a new image object: categories on the left, their stickers as a
// grid on the right, the chosen one's name below. It creates nothing; the caller reads sticker()
// after closed().
class EditorObjectStickerListPopup : public CoPopup {
    Q_OBJECT
public:
    explicit EditorObjectStickerListPopup(QWidget* parent = nullptr);

    void clearSticker();
    QString sticker() const { return m_sticker; }

    EditorObjectStickerListPopupPrivate::CategoryWidget* categoryWidget() const { return m_categories; }
    EditorObjectStickerListPopupPrivate::ListWidget* listWidget() const { return m_list; }
    EditorObjectStickerListPopupPrivate::WrapperFrame* wrapperFrame() const { return m_wrapper; }
    QLabel* nameLabel() const { return m_name; }

public slots:
    void onCategoryChanged(QString category, QString background);
    void onStickerChanged(QString sticker);
    void onStickerSelected(QString sticker);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void updateStickerName(const QString& sticker);

    EditorObjectStickerListPopupPrivate::CategoryWidget* m_categories = nullptr;
    CoScrollArea* m_listArea = nullptr;
    EditorObjectStickerListPopupPrivate::ListWidget* m_list = nullptr;
    QLabel* m_name = nullptr;
    EditorObjectStickerListPopupPrivate::WrapperFrame* m_wrapper = nullptr;
    QString m_sticker;
    bool m_loaded = false;
};
