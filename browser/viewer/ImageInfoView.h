#pragma once

#include "image/ImageInfo.h"

#include <QFrame>
#include <QList>

#include <atomic>
#include <memory>

class CoElidedLabel;
class CoIconButton;
class ImageInfoDialog;
class QLabel;

// The two-line strip under a file list: name, small facts and six shooting values of the
// current file, or the count and size of a selection. It owns the floating information dialog.
class ImageInfoView : public QFrame {
    Q_OBJECT
public:
    explicit ImageInfoView(QWidget* parent = nullptr);

    void setImageInfo(const IMG::ImageInfo& info);
    void setFiles(int count, quint64 totalBytes);
    void reset();
    void setCaption(const QString& caption);
    void setDialogAnchor(QWidget* anchor, const QPoint& offset);
    void setNavigationVisible(bool visible);
    void clear();
    void setRating(int stars);
    // Shows why the current file's picture could not be read in place of its shooting values;
    // an empty text shows the values again.
    void setRefusal(const QString& text);
    // Asks the reader, on a pool thread, why the picture of path (the file shown) could not be
    // read, and shows its answer while that file is still shown. Showing another file stops it.
    void explainRefusal(const QString& path);

    QString caption() const { return m_caption; }
    bool isBusy() const { return m_busy; }
    ImageInfoDialog* dialog() const { return m_dialog; }
    CoElidedLabel* nameLabel() const { return m_name; }
    QFrame* factsFrame() const { return m_facts; }
    QFrame* summaryFrame() const { return m_summary; }
    QLabel* ratingLabel() const { return m_rating; }
    // Dimensions, duration, file size, date.
    QList<QLabel*> factLabels() const { return {m_dimensions, m_duration, m_size, m_date}; }
    QList<QFrame*> factLines() const { return m_lines; }
    QList<CoIconButton*> summaryButtons() const { return m_buttons; }
    QLabel* refusalLabel() const { return m_refusal; }

signals:
    void navigate(int direction);
    void editMetaRequested(QString filePath);
    void metaMenuRequested(QPoint globalPos);

public slots:
    void setDialogEnabled(bool enabled);
    void setDialogVisible(bool visible);
    void toggleDialog();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_caption;
    bool m_busy = false;
    CoElidedLabel* m_name = nullptr;
    QFrame* m_facts = nullptr;
    QLabel* m_rating = nullptr;
    QLabel* m_dimensions = nullptr;
    QLabel* m_duration = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_date = nullptr;
    QList<QFrame*> m_lines; // the line before each of the five labels
    QFrame* m_summary = nullptr;
    QList<CoIconButton*> m_buttons;
    QLabel* m_refusal = nullptr;
    QString m_shownPath;
    // The cancel of the reader's answer being made.
    std::shared_ptr<std::atomic<bool>> m_explaining;
    ImageInfoDialog* m_dialog = nullptr;
};
