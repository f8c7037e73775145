#pragma once

#include <QObject>
#include <QPointer>

class CollageTemplate;

// Turns each region's photo and filter settings into the photo the region shows. For now it only
// keeps the template it is attached to; the filter chain comes with the region controls.
class CollageTemplateImageFilter : public QObject {
    Q_OBJECT
public:
    explicit CollageTemplateImageFilter(QObject* parent = nullptr);
    ~CollageTemplateImageFilter() override;

    // Called by CollageTemplate::setImageFilter.
    void setCollageTemplate(CollageTemplate* collageTemplate);
    CollageTemplate* collageTemplate() const;

signals:
    // A region's photo is being recomputed; the page covers itself meanwhile.
    void filterStarted(int regionIndex);
    void filterFinished(int regionIndex);
    void filterProgressChanged(int progress);

private:
    QPointer<CollageTemplate> m_template;
};
