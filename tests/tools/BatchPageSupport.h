#pragma once

#include "browser/strip/HIconListView.h"
#include "browser/strip/TnListModel.h"
#include "common/widgets/CoSliderBox.h"
#include "tools/batch/BatchControlFrame.h"
#include "tools/batch/BatchWidget.h"
#include "tools/batch/BatchWidgetPrivate.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QtTest>

#include <memory>

namespace BatchPage {

// A photo whose left and right halves differ, so crops and turns show in its pixels.
inline QString writePhoto(const QString& path, const QSize& size, const QColor& left, const QColor& right,
                          const char* format = nullptr)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, size.width() / 2, size.height(), left);
    p.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    p.end();
    return image.save(path, format, 100) ? path : QString();
}

// Waits until the pipeline rests with a photo shown.
inline bool waitIdle(BatchWidget* page, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (page->pipeline()->stage() == BatchWidgetPrivate::Idle && page->pipeline()->hasImage()
            && !page->resultImage().isNull())
            return true;
        QTest::qWait(5);
    }
    return false;
}

inline QStringList stepNames(const QList<BatchFilterStep>& steps)
{
    QStringList names;
    for (const BatchFilterStep& s : steps)
        names << s.filterName;
    return names;
}

// Changes a generated control the way a user does: the slider box commits its value, the
// combo takes an item, the check box is clicked.
inline void setFilterControl(BatchControlFrame* panel, const QString& filter, const QString& key, int value)
{
    QWidget* w = panel->filterWidget(filter, key);
    QVERIFY2(w, qPrintable(filter + "/" + key));
    if (auto* box = qobject_cast<CoSliderBox*>(w))
        box->setValue(value);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setCurrentIndex(value);
    else if (auto* check = qobject_cast<QCheckBox*>(w)) {
        if (check->isChecked() != bool(value))
            check->click();
    }
}

} // namespace BatchPage
