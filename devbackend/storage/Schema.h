#pragma once
// The development backend's schema as numbered migrations. A new change is a
// new entry at the end; an applied entry is never edited, so every data
// folder reaches the same schema by the same steps.

#include <vector>

#include "devbackend/storage/Database.h"

namespace Quillmoor::DevBackend {

const std::vector<Database::Migration>& SchemaMigrations();

}  // namespace Quillmoor::DevBackend
