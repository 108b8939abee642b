#pragma once
// The registration of the definition types with the content layer.

namespace Quillmoor {

// Makes every definition type of core/data, and those of the maps and
// scenes, known to the content layer. Safe to call more than once.
void RegisterDataAssetTypes();

}  // namespace Quillmoor
