#pragma once

#include <QLayout>

// The layout with no margins and no spacing: for rows and columns whose children sit edge to edge.
template <typename Layout>
Layout* bareLayout(Layout* layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}
