#include "tools/collage/CollageTemplateImageFilter.h"

#include "tools/collage/CollageTemplate.h"

CollageTemplateImageFilter::CollageTemplateImageFilter(QObject* parent)
    : QObject(parent)
{
}

CollageTemplateImageFilter::~CollageTemplateImageFilter() = default;

void CollageTemplateImageFilter::setCollageTemplate(CollageTemplate* collageTemplate)
{
    m_template = collageTemplate;
}

CollageTemplate* CollageTemplateImageFilter::collageTemplate() const
{
    return m_template.data();
}
