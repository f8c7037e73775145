#pragma once

class EditorPropertyWidget;

// The body every page starts from before it has controls of its own: the page's frame with a
// cancel button that closes it.
namespace EditorPropertyPlainBody {

void setUp(EditorPropertyWidget* page);

} // namespace EditorPropertyPlainBody
