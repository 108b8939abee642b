#pragma once
// The base every definition (data asset) builds on, and the short names the
// definitions and their managers use for it. Definitions are authored as
// JSON under content/ and owned by the content layer; the subsystems that
// use them add their other fields beside the ones declared in core/data.

#include "platform/content/AssetTypes.h"
#include "platform/engine/AssetRef.h"

namespace Quillmoor {

using loom::AssetRef;
using loom::Fields;
using loom::content::DataAsset;

}  // namespace Quillmoor
