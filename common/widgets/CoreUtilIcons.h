#pragma once

// Makes sure the compiled-in toolkit icons (":/res/themes/coreutil") are registered, even
// when the linker would otherwise drop their object file from the static library.
void ensureCoreUtilIcons();
