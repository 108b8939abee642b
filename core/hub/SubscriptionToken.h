#pragma once
// The handle of one hub subscription: a random 128-bit identifier, the only way
// to remove the subscription again.

#include <vector>

#include "platform/engine/Guid.h"

namespace Quillmoor {

using SubscriptionToken = loom::Guid;
// The tokens an object keeps so that it can drop all its subscriptions at once.
using TokenList = std::vector<SubscriptionToken>;

}  // namespace Quillmoor
