/*
 * Compares two records of time stamps field by field, through pointers to members: the fetched one
 * and the one kept in the account's file. The Is... queries go through Current(), and the
 * Update...LastUpdateTime methods go through TakeOver(), which also writes the file. Username
 * picks the folder, so it must be set before loading or saving.
 */
#include "backend/player/GameDataLastUpdate.h"

#include "backend/player/UserDataFiles.h"

namespace Quillmoor {

void GameDataLastUpdate::SetNewAPIGameDataLastUpdate(const APIGameDataLastUpdateResponse& stamps) {
    NewAPIGameDataLastUpdate = stamps;
    fetched_ = true;
}

// When nothing can be loaded the stored stamps fall back to defaults, so a file that is gone never
// leaves the previous values standing.
void GameDataLastUpdate::LoadOldAPIGameDataLastUpdate() {
    auto loaded = UserDataFiles::LoadJson<APIGameDataLastUpdateResponse>(FileName, Username.Get());
    CurrentAPIGameDataLastUpdate = loaded ? *loaded : APIGameDataLastUpdateResponse{};
}

void GameDataLastUpdate::SaveCurrentAPIGameDataLastUpdate() {
    UserDataFiles::SaveJson(FileName, CurrentAPIGameDataLastUpdate.Get(), Username.Get());
}

// Tests equality, not order: stored 100 against fetched 100 is current, but 100 against 90 is
// stale just as 100 against 110 is.
bool GameDataLastUpdate::Current(int64_t APIGameDataLastUpdateResponse::*stamp) {
    return fetched_ && CurrentAPIGameDataLastUpdate.Get().*stamp == NewAPIGameDataLastUpdate.Get().*stamp;
}

// Copies one stamp and leaves the other kinds as stale as they were, though the whole record is
// written. Call it after that kind's cache file was saved, or the stamp would vouch for old
// content.
void GameDataLastUpdate::TakeOver(int64_t APIGameDataLastUpdateResponse::*stamp) {
    CurrentAPIGameDataLastUpdate.Get().*stamp = NewAPIGameDataLastUpdate.Get().*stamp;
    SaveCurrentAPIGameDataLastUpdate();
}

using R = APIGameDataLastUpdateResponse;
bool GameDataLastUpdate::IsGameConfigUpdated() {
    return Current(&R::configs_updated_at);
}
bool GameDataLastUpdate::IsMapDropUpdated() {
    return Current(&R::map_details_updated_at);
}
bool GameDataLastUpdate::IsCharacterUpdated() {
    return Current(&R::character_updated_at);
}
bool GameDataLastUpdate::IsGearUpdated() {
    return Current(&R::gear_updated_at);
}
bool GameDataLastUpdate::IsResourceInventoriesUpdated() {
    return Current(&R::resource_inventories_updated_at);
}
bool GameDataLastUpdate::IsEssenceUpdated() {
    return Current(&R::essence_updated_at);
}
bool GameDataLastUpdate::IsFragmentUpdated() {
    return Current(&R::fragment_updated_at);
}

void GameDataLastUpdate::UpdateGameConfigLastUpdateTime() {
    TakeOver(&R::configs_updated_at);
}
void GameDataLastUpdate::UpdateMapDropLastUpdateTime() {
    TakeOver(&R::map_details_updated_at);
}
void GameDataLastUpdate::UpdateCharacterLastUpdateTime() {
    TakeOver(&R::character_updated_at);
}
void GameDataLastUpdate::UpdateGearLastUpdateTime() {
    TakeOver(&R::gear_updated_at);
}
void GameDataLastUpdate::UpdateResourceInventoriesLastUpdateTime() {
    TakeOver(&R::resource_inventories_updated_at);
}

void GameDataLastUpdate::Reset() {
    NewAPIGameDataLastUpdate = APIGameDataLastUpdateResponse{};
    CurrentAPIGameDataLastUpdate = APIGameDataLastUpdateResponse{};
    Username.reset();
    fetched_ = false;
}

}  // namespace Quillmoor
