#include "editor/color/EditorPropertyChannelMixer.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyChannelMixer::EditorPropertyChannelMixer(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyChannelMixer::~EditorPropertyChannelMixer() = default;

ActionProperty EditorPropertyChannelMixer::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("ChannelMixer"), QVariantMap());
}
